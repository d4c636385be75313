// The platform-neutral face of the renderer: the frame bracket, the shared overlay quad and render-wide
// flags. Not built yet beyond the frame bracket: a shell with its real name.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/render/Tavik_Overlay_Quad.h"

class Tavik_Render {
public:
    static void Initialise();
    static void EarlyShutdown();
    static void LateShutdown();
    static void Reset();
    static void BeginFrame();
    static void EndFrame();
    static void Platform_FlushDisplay();

    static Tavik_Overlay_Quad Overlay;
    static int32_t s_eRenderStyle;
    static bool s_bEnableScreenClear;
};
