// The game's dialogue memories and ducking.
// Not built yet: a shell with its real name, so the in-game frame runs in its order.
#pragma once

#include "engine/core/Tavik_Base.h"

class KX_Sound_DialogueController {
public:
    static void Initialise();
    static void Shutdown();
    static void RenderDialogueStats();
};
