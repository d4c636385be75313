// The game rules.
// Not built yet: a shell with its real name, so the game flow and the in-game frame run.
#pragma once

#include "engine/core/Tavik_Base.h"

class KX_GameRules {
public:
    static void Update();
    static void Reset();
    static void Shutdown();
    static uint32_t GetCharacterSkin(int32_t character);
    static bool s_bMPMirrorWorld;
    static int32_t s_eGameFailReason;
    static uint32_t s_uLivesRemaining_Client;
};
