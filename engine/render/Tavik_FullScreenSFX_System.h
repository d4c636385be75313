// Work on the finished picture: timed colour fades over the whole screen (cutscene fade events drive
// them) and the switch of the glow pass.
#pragma once

#include "engine/core/Tavik_Base.h"

class Tavik_FullScreenSFX_System {
public:
    enum FADE : int32_t {
        FADE_NONE = 0,
        // Fades the colour in and holds it until cancelled.
        FADE_TO_COLOUR = 1,
        // Fades the colour out and ends.
        FADE_FROM_COLOUR = 2,
    };

    static void Initialise();
    static void Reset();
    static void Shutdown();
    // Advances the running fade by the frame's game time step.
    static void Update();
    // The glow pass, when glow is on.
    static void Render_Early();
    // The fade's colour over the screen, while a fade runs.
    static void Render_Late();

    static void BeginFade(FADE eKind, float fDuration, uint32_t uARGB);
    static void CancelFade();
    static void EnableGlow(bool bEnable);

    static bool IsGlowEnabled();
    static FADE GetFadeKind();
    static float GetRemainingFadeTime();
    // The colour the fade draws this frame (ARGB).
    static uint32_t GetCurrentFadeColour();

    // Draws the whole-screen quad in the colour.
    static void Platform_RenderFade(uint32_t uARGB);
    static void Platform_InitialiseMotionBlur();
};
