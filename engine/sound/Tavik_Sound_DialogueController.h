// The engine's dialogue playback.
// Not built yet: a shell with its real name, so the in-game frame runs in its order. No dialogue ever
// plays, so every handle it is asked about has ended.
#pragma once

#include "engine/core/Tavik_Base.h"

class Tavik_Sound_DialogueController {
public:
    static void Update();
    static void DestroyAllDialogue();
    // Keeps a dialogue's handle current: -1 once its dialogue has ended (-1 stays -1).
    static void UpdateDialogueHandle(int32_t& handle);
    // Ends the dialogue of the handle and sets the handle to -1; -1 is ignored.
    static void DestroyDialogue(int32_t& handle);
};
