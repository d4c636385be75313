#include "game/core/KX_PlayerProfile.h"

KX_PlayerProfile::KX_PlayerProfile(uint32_t slot, bool /*loaded*/) : m_uSlot(slot) {}

void KX_PlayerProfile::RestoreSettings(uint32_t /*slot*/, bool /*applyGlobalSettings*/) {}
