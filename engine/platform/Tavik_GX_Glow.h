// The console half of the glow: the bright parts of the frame extracted at half resolution, blurred
// with a seven-tap filter both ways and laid back over the screen as dest + src x (1 - dest).
#pragma once

#include "engine/core/Tavik_Base.h"

#include "console/graphics.h"

class Tavik_GX_Glow {
public:
    static constexpr uint32_t kNumTaps = 7;
    static constexpr float afGLOW_OFFSETS[kNumTaps] = {-5.5f, -3.5f, -1.5f, 0.0f, 1.5f, 3.5f, 5.5f};
    static constexpr uint32_t auGLOW_SAMPLES[kNumTaps] = {1, 3, 5, 7, 5, 3, 1};
    static constexpr uint32_t kSampleTotal = 25;

    // Makes the backup (RGBA, top-left quarter) and work (8-bit intensity) buffers; without them the pass
    // draws nothing.
    static void Initialise();
    static void Shutdown();
    // The pass; the colour parameters (tint and level) are handed over but not used on this console.
    static void Render(const float afColorParams[4]);

    static uint8_t* s_pucTopLeftBackupBuffer;
    static uint32_t s_uTopLeftBackupBufferSize;
    static console::gfx::TexObj s_xTopLeftBackupTex;
    static uint8_t* s_pucWorkBuffer;
    static uint32_t s_uWorkBufferSize;
    static console::gfx::TexObj s_xWorkTex;
};
