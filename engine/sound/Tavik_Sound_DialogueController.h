// The engine's dialogue playback.
// Not built yet: a shell with its real name, so the in-game frame runs in its order.
#pragma once

#include "engine/core/Tavik_Base.h"

class Tavik_Sound_DialogueController {
public:
    static void Update();
    static void DestroyAllDialogue();
};
