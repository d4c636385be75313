#include "game/menus/KX_LogoLayer.h"

#include "engine/core/Tavik_Timers.h"
#include "engine/input/Tavik_UserInput.h"
#include "engine/menu/Tavik_MenuElement.h"
#include "engine/menu/Tavik_MenuSystem.h"
#include "engine/render/Tavik_Camera.h"
#include "engine/render/Tavik_Render.h"
#include "engine/render/Tavik_Texture_Management.h"
#include "game/menus/KX_MenuPageID.h"
#include "game/menus/KX_Menus.h"

const KX_LogoInfo KX_LogoLayer::axLOGO_INFO[kNumLogos] = {
    {nullptr, false},  // the picture: not a video
    {"kodar", false},
    {"prologue", true},
};

KX_LogoLayer::PlayVideoFunction KX_LogoLayer::s_pfnPlayVideo = KX_Menus::PlayFMV;

namespace {

constexpr uint32_t kLogoResetGroup = 2;
constexpr int32_t kTranslucencyBlend = 1;
// Wider screens show the picture a little larger, in pixels of the 640 x 480 frame.
constexpr float kWideAspect = 1.5f;
constexpr float kWideRect[4] = {43.0f, 50.0f, 554.0f, 380.0f};
constexpr float kNarrowRect[4] = {53.0f, 57.0f, 534.0f, 366.0f};

}  // namespace

KX_LogoLayer::KX_LogoLayer() { KX_Menus::RegisterPage(KX_MENUPAGE_LOGO, this); }

KX_LogoLayer::~KX_LogoLayer() { KX_Menus::UnregisterPage(this); }

float KX_LogoLayer::GetFadeForTime(float timer) {
    const float shown = timer / kShowTime;
    float fade = 1.0f;
    if (shown < 0.5f) {
        fade = shown / 0.5f;
    } else if (shown > 0.5f) {
        fade = (1.0f - shown) / 0.5f;
    }
    return fade < 0.0f ? 0.0f : (fade > 1.0f ? 1.0f : fade);
}

bool KX_LogoLayer::OnActivate() {
    Tavik_Texture_Management::LoadTavikFileUsingResetGroup(kLogoFile, kLogoResetGroup);
    KX_Menus::s_bDisplayingLogos = true;
    KX_Menus::s_bDisplayingLogoFMVs = false;
    // Loading the picture may have taken a while; that time must not count as shown.
    Tavik_Timers::Reset();
    // Shown again on the same page object (a test's second start-up), the sequence starts over rather
    // than sitting after its last video with nothing left to hand over.
    m_uLogoIndex = 0;
    m_fTimer = 0.0f;
    m_fFade = 0.0f;
    Tavik_MenuSystem::s_bRenderInputDevices = false;
    Platform_OnActivate();
    return Tavik_MenuLayer::OnActivate();
}

bool KX_LogoLayer::OnDeactivate() {
    m_xSplash.OnDeactivate();
    KX_Menus::s_bDisplayingLogos = false;
    KX_Menus::s_bDisplayingLogoFMVs = false;
    Tavik_MenuSystem::s_bRenderInputDevices = true;
    Platform_OnDeactivate();
    return Tavik_MenuLayer::OnDeactivate();
}

bool KX_LogoLayer::Update() {
    const bool result = Tavik_MenuLayer::Update();
    // Every logo has been shown and the sequence has moved on: nothing may hand over a second time.
    if (m_uLogoIndex >= kNumLogos) {
        return result;
    }
    if (m_ePhase != TAVIK_MENULAYER_TRANSITION_IN && Platform_IsDrawingAllowed()) {
        m_fTimer += Tavik_Timers::s_fFrameTime;
    }
    if (m_uLogoIndex > 0) {
        const KX_LogoInfo& video = axLOGO_INFO[m_uLogoIndex];
        KX_Menus::s_bDisplayingLogoFMVs = true;
        if (s_pfnPlayVideo != nullptr) {
            // Returns once the video has ended (or been skipped).
            s_pfnPlayVideo(video.m_pszName, video.m_bStoryVideo ? "cutscene" : "splash", video.m_bStoryVideo, true);
        }
        m_fTimer = kDoneTime;
    } else if (m_fTimer > kSkipAfter && Tavik_UserInput::DebouncedHasAnyKeyBeenPressed()) {
        m_fTimer = kDoneTime;
    }
    if (m_fTimer > kShowTime) {
        ++m_uLogoIndex;
        if (m_uLogoIndex < kNumLogos) {
            m_xSplash.OnDeactivate();
            m_fTimer = 0.0f;
        } else {
            // Closed at once, without a transition: the sequence's next page takes over.
            m_ePhase = TAVIK_MENULAYER_CLOSED;
            KX_Menus::HandleFrontendLoadSequence(KX_MENUPAGE_NONE);
        }
    }
    m_fFade = GetFadeForTime(m_fTimer);
    m_xSplash.ModifyAlphaValue(m_fFade);
    return result;
}

bool KX_LogoLayer::Render() {
    KX_Menus::DrawBlankBackground(1.0f);
    const bool result = Tavik_MenuLayer::Render();
    if (m_uLogoIndex == 0) {
        const float* rect =
            Tavik_Camera::s_fPhysicalScreenXOverYAspectRatio > kWideAspect ? kWideRect : kNarrowRect;
        Tavik_Overlay_Quad& quad = Tavik_Render::Overlay;
        quad.m_iTextureIndex = Tavik_Texture_Management::GetIndexFromHashID(kLogoTextureHash);
        quad.m_uColour = Tavik_MultiplyAlphaValue(0xFFFFFFFFu, m_fFade);
        quad.m_eBlendMode = kTranslucencyBlend;
        quad.SetRectUV(0.0f, 0.0f, 1.0f, 1.0f);
        quad.SetRectXY(rect[0], rect[1], rect[2], rect[3]);
        quad.Render(true);
        Tavik_Render::Platform_FlushDisplay();
    }
    return result;
}
