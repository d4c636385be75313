/*
 * Keeps one on/off flag per cheat and a fixed table of those permitted in multiplayer. The two are
 * independent: IsCheatActive does not consult the table, so a caller that cares about multiplayer
 * must also ask IsCheatAllowed.
 */
#include "game/core/KX_CheatSystem.h"

#include "game/core/KX_Settings.h"

bool KX_CheatSystem::s_abCheatStatus[NUM_CHEATS] = {};

const bool KX_CheatSystem::s_abCheatAllowedInMultiplayer[NUM_CHEATS] = {
    false, false, false, false, false, false, false, false,  // 0 to 7
    true,  true,  true,  false, true,  true,  true,  true,   // 8 to 15
    false, true,  true,  true,  true,  false,                // 16 to 21
};

namespace {
bool IsValidCheat(int32_t cheat) { return cheat >= 0 && cheat < KX_CheatSystem::NUM_CHEATS; }
}  // namespace

bool KX_CheatSystem::IsCheatActive(int32_t cheat) { return IsValidCheat(cheat) && s_abCheatStatus[cheat]; }

bool KX_CheatSystem::IsCheatAllowed(int32_t cheat) {
    // Outside multiplayer the number is not range-checked, so cheat 99 counts as allowed, though
    // IsCheatActive still answers false for it.
    if (!KX_Settings::IsMultiplayerGameType()) {
        return true;
    }
    return IsValidCheat(cheat) && s_abCheatAllowedInMultiplayer[cheat];
}

void KX_CheatSystem::Reset(bool all) {
    const int32_t count = all ? NUM_CHEATS : 8;
    for (int32_t cheat = 0; cheat < count; ++cheat) {
        s_abCheatStatus[cheat] = false;
    }
}
