// The full-screen glow's settings: the tint and level the level's weather chunk gives it. Only the
// keeping of the settings is built; the glow pass comes with the renderer's full-screen effects.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_RGBA.h"

class Tavik_Glow_System {
public:
    static constexpr uint32_t NUM_CAMERAS = 4;

    static void Initialise();
    static void Shutdown();
    // Every camera's level back to 1.0.
    static void Reset();
    // Red, green and blue, each kept as a whole number of 255ths (rounded half away from zero).
    static void SetGlowTint(const Tavik_RGBA& xTint);
    static void SetGlowLevel(float fLevel);

    // Tint red, green, blue and the glow level.
    static float s_afColorParams[4];
    static float s_afCameraLevel[NUM_CAMERAS];
};
