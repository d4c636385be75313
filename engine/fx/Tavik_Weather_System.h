// The level's weather: the sun's flags, position and colour and the horizon glare's sizes, as the
// level's weather chunk gives them. It also starts, resets and stops the fog settings. The glare
// passes are console hooks that draw nothing on this console; the settings are still kept.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Vector_3.h"

class Tavik_Weather_System {
public:
    static constexpr uint32_t SUN_FLAG_SUN_GLARE = 0x1;
    static constexpr uint32_t SUN_FLAG_LENS_FLARE = 0x2;
    static constexpr uint32_t SUN_FLAG_HORIZON_GLARE = 0x4;

    // Registers the weather chunk's reader, clears the sun flags and starts the fog settings.
    static void Initialise();
    static void Reset();
    static void Shutdown();
    static void Update();
    // Horizon glare, then sun glare, then lens flare, each while its flag is set.
    static void Render();

    // The console half; empty on this console.
    static void Platform_Initialise() {}
    static void Platform_Reset() {}
    static void Platform_Shutdown() {}
    static void Platform_RenderHorizonGlare() {}
    static void Platform_RenderSunGlare() {}
    static void Platform_RenderLensFlare() {}

    static uint32_t s_uSunFlags;
    static Tavik_Vector_3 s_xSunPos;
    static float s_fSunColourR;
    static float s_fSunColourG;
    static float s_fSunColourB;
    static float s_fHorizonGlareSizeDown;
    static float s_fHorizonGlareSizeUp;
};
