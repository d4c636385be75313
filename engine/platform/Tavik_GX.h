// The console graphics back end. Built so far: the frame bracket's end-of-frame check of the reset and
// power buttons; the rest is a shell until the renderer is built.
#pragma once

#include "engine/core/Tavik_Base.h"

class Tavik_GX {
public:
    static void BeginFrame();
    static void EndFrame();
    // Answers a pending reset or power press, unless flash memory is being read or written.
    static void CheckForRestart();
    static bool ReadyToDraw();
    static void LoadRequiredTextures();
    static void LockMutex();
    static void UnlockMutex();

    // Set to 1 by the console's reset and power callbacks.
    static volatile uint8_t s_bResetHasBeenPressed;
    static volatile uint8_t s_bPowerHasBeenPressed;
};
