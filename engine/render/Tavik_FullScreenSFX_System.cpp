/*
 * Runs one timed colour fade over the whole screen and switches the glow pass on or off. BeginFade
 * sets up the fade state shared by the methods, Update counts it down and rewrites the colour's
 * alpha, and Render_Late draws the result, so Update has to come before Render_Late for the
 * picture to show the current step. The kind doubles as the running flag: at FADE_NONE both do
 * nothing, and the other fade values stay as they were.
 */
#include "engine/render/Tavik_FullScreenSFX_System.h"

#include "engine/core/Tavik_Round.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/render/Tavik_Glow_System.h"

namespace {

Tavik_FullScreenSFX_System::FADE s_eFadeKind = Tavik_FullScreenSFX_System::FADE_NONE;
float s_fFadeDuration = 0.0f;
float s_fFadeTimeRemaining = 0.0f;
// The full alpha given to BeginFade, 0 to 255, kept apart because Update overwrites the alpha
// inside s_uCurrentFadeColour.
float s_fFadeAlpha = 0.0f;
uint32_t s_uCurrentFadeColour = 0;
bool s_bGlowEnabled = false;

}  // namespace

void Tavik_FullScreenSFX_System::Initialise() {
    s_eFadeKind = FADE_NONE;
    Tavik_Glow_System::Reset();
    Tavik_Glow_System::Initialise();
    Platform_InitialiseMotionBlur();
}

void Tavik_FullScreenSFX_System::Reset() {
    s_eFadeKind = FADE_NONE;
    Tavik_Glow_System::Reset();
}

void Tavik_FullScreenSFX_System::Shutdown() {
    s_eFadeKind = FADE_NONE;
    Tavik_Glow_System::Reset();
    Tavik_Glow_System::Shutdown();
}

void Tavik_FullScreenSFX_System::Update() {
    if (s_eFadeKind == FADE_NONE) {
        return;
    }
    s_fFadeTimeRemaining -= Tavik_Timers::s_fGameTime;
    if (s_fFadeTimeRemaining <= 0.0f) {
        if (s_eFadeKind == FADE_FROM_COLOUR) {
            s_eFadeKind = FADE_NONE;
            return;
        }
        // A fade to the colour holds it fully on until it is cancelled.
        s_fFadeTimeRemaining = 0.0f;
    }
    float fFraction = 0.0f;
    // A fade to the colour with no duration would divide 0 by 0 below; it goes to full strength on
    // its first step instead.
    if (s_fFadeDuration == 0.0f) {
        fFraction = s_eFadeKind == FADE_FROM_COLOUR ? 0.0f : 1.0f;
    } else if (s_eFadeKind == FADE_FROM_COLOUR) {
        fFraction = s_fFadeTimeRemaining / s_fFadeDuration;
    } else {
        fFraction = 1.0f - s_fFadeTimeRemaining / s_fFadeDuration;
    }
    // A fade to 0x80000000 over 2 seconds has 1.5 seconds left after 0.5: the fraction is 0.25,
    // the alpha 0.25 x 128 = 32 and the colour 0x20000000.
    const int32_t iAlpha = Tavik_RoundHalfAwayFromZero(fFraction * s_fFadeAlpha);
    const uint32_t uAlpha = static_cast<uint32_t>(iAlpha < 0 ? 0 : (iAlpha > 255 ? 255 : iAlpha));
    s_uCurrentFadeColour = (s_uCurrentFadeColour & 0x00FFFFFFu) | (uAlpha << 24);
}

void Tavik_FullScreenSFX_System::Render_Early() {
    if (s_bGlowEnabled) {
        Tavik_Glow_System::Render();
    }
}

void Tavik_FullScreenSFX_System::Render_Late() {
    if (s_eFadeKind != FADE_NONE) {
        Platform_RenderFade(s_uCurrentFadeColour);
    }
}

void Tavik_FullScreenSFX_System::BeginFade(FADE eKind, float fDuration, uint32_t uARGB) {
    s_eFadeKind = eKind;
    s_fFadeDuration = fDuration;
    s_fFadeTimeRemaining = fDuration;
    s_fFadeAlpha = static_cast<float>(uARGB >> 24);
    s_uCurrentFadeColour = uARGB;
    if (eKind == FADE_TO_COLOUR) {
        // Fading in: nothing shows before the first step.
        s_uCurrentFadeColour &= 0x00FFFFFFu;
    }
}

void Tavik_FullScreenSFX_System::CancelFade() { s_eFadeKind = FADE_NONE; }
void Tavik_FullScreenSFX_System::EnableGlow(bool bEnable) { s_bGlowEnabled = bEnable; }
bool Tavik_FullScreenSFX_System::IsGlowEnabled() { return s_bGlowEnabled; }
Tavik_FullScreenSFX_System::FADE Tavik_FullScreenSFX_System::GetFadeKind() { return s_eFadeKind; }
float Tavik_FullScreenSFX_System::GetRemainingFadeTime() { return s_fFadeTimeRemaining; }
uint32_t Tavik_FullScreenSFX_System::GetCurrentFadeColour() { return s_uCurrentFadeColour; }
