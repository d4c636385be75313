#include "game/core/KX_PlayerProfile.h"

#include "game/core/KX_Game_Core.h"

// A new profile starts with the console's default controls for the controller of its slot.
KX_PlayerProfile::KX_PlayerProfile(uint32_t slot, bool /*loaded*/) : m_uSlot(slot) {
    KX_Game_Core::Platform_FillOutDefaultKeyConfig(m_xKeyConfig, 0, slot);
}

void KX_PlayerProfile::RestoreSettings(uint32_t /*slot*/, bool /*applyGlobalSettings*/) {}

void KX_PlayerProfile::SavePlayerAttributes() {}

void KX_PlayerProfile::SetHighestCompletedDifficultyLevel(int32_t difficulty) {
    m_iHighestCompletedDifficulty = difficulty;
    m_bChanged = true;
}
