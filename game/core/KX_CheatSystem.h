// The game's cheat flags: switches that the cheat page turns on and game systems read.
#pragma once

#include "engine/core/Tavik_Base.h"

class KX_CheatSystem {
public:
    enum CHEAT : int32_t {
        CHEAT_MIRRORED_WORLD = 2,
        CHEAT_CAMERA_POSITION = 5,
        CHEAT_FREE_CAMERA = 10,
        CHEAT_FREE_CAMERA_SECOND_PAD = 11,
        CHEAT_NO_MODULE_LINKS = 13,
        CHEAT_WIREFRAME = 14,
        CHEAT_TITLE_SAFE_BORDER = 18,
        CHEAT_FREEZE_VISIBLE_MODULES = 20,
        NUM_CHEATS = 22,
    };

    static bool IsCheatActive(int32_t cheat);
    static bool IsCheatAllowed(int32_t cheat);
    // With all set every cheat goes off; otherwise only cheats 0 to 7.
    static void Reset(bool all);

    static bool s_abCheatStatus[NUM_CHEATS];
    static const bool s_abCheatAllowedInMultiplayer[NUM_CHEATS];
};
