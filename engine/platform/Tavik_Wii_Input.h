// The console's controller set-up: starts the controller libraries and creates one Wii controller per
// channel.
#pragma once

#include "engine/core/Tavik_Base.h"

class Tavik_Wii_Input {
public:
    static void Initialise();
    // The controller library's allocator: blocks from the second memory bank.
    static void* WPAD_Alloc(uint32_t uSize);
    static bool WPAD_Free(void* pBlock);

    static bool s_bInitialised;
    // Channels from this number up are disconnected (once the start-up grace time has passed).
    static uint32_t s_uMaxAllowedControllers;
};

// The largest pointer coordinates used for the screen position.
extern float dbg_fCursorClampX;
extern float dbg_fCursorClampY;
