// The full-screen glow: the tint and level the level's weather chunk gives it, and the pass that lays a
// blurred copy of the picture's bright parts back over it.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_RGBA.h"

class Tavik_Glow_System {
public:
    static constexpr uint32_t NUM_CAMERAS = 4;
    // Below this level the pass is skipped.
    static constexpr float kMinimumGlowLevel = 0.0001f;

    // Make (Initialise) and free (Shutdown) the console pass's buffers.
    static void Initialise();
    static void Shutdown();
    // Every camera's level back to 1.0.
    static void Reset();
    // The console pass, when the level is at least kMinimumGlowLevel.
    static void Render();
    // Red, green and blue, each kept as a whole number of 255ths (rounded half away from zero).
    static void SetGlowTint(const Tavik_RGBA& xTint);
    static void SetGlowLevel(float fLevel);

    // The console half: the pass's buffers and the pass itself (it is handed the colour parameters).
    static void Platform_Initialise();
    static void Platform_Shutdown();
    static void Platform_Render(const float afColorParams[4]);

    // Tint red, green, blue and the glow level.
    static float s_afColorParams[4];
    static float s_afCameraLevel[NUM_CAMERAS];
};
