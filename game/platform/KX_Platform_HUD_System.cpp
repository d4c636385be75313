#include "engine/render/Tavik_Camera.h"
#include "engine/render/Tavik_Viewport.h"
#include "game/hud/KX_HUD_System.h"

void KX_HUD_System::Platform_Initialise() {
    s_xTopLeft = Tavik_Vector_2(0.0f, 0.0f);
    s_xBottomRight =
        Tavik_Vector_2(static_cast<float>(Tavik_Viewport::Width), static_cast<float>(Tavik_Viewport::Height));
    s_xGraphicScale = Tavik_Vector_2(1.0f, 1.0f);
    s_xReticleScale = Tavik_Vector_2(static_cast<float>(Tavik_Viewport::Width) / 640.0f / 1.0f,
                                     static_cast<float>(Tavik_Viewport::Height) / 480.0f / 1.0f);
    // Split screen draws every HUD smaller; reticles keep their size.
    const float factor = Tavik_Camera::s_iNumberOfCameras >= 2 ? 0.7f : 1.0f;
    s_xScale = Tavik_Vector_2(s_xReticleScale.x * factor, s_xReticleScale.y * factor);
}

// Nothing to set up or restore around the HUD on this console.
void KX_HUD_System::Platform_Shutdown() {}
void KX_HUD_System::Platform_BeginRendering() {}
void KX_HUD_System::Platform_EndRendering() {}
