// The first page of the start-up sequence: a still logo that fades in and out (a key skips it once it
// has been up half a second), then two videos, then the start-up sequence moves on. While it is up the
// pointer is hidden and the menus do not look for missing controllers.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/menu/Tavik_MenuElement_Splash.h"
#include "engine/menu/Tavik_MenuLayer.h"

// A video of the start-up sequence: its name and whether it is a story video (from the cutscene folder
// with its language track and subtitles) rather than a plain one from the splash folder.
struct KX_LogoInfo {
    const char* m_pszName;
    bool m_bStoryVideo;
};

class KX_LogoLayer : public Tavik_MenuLayer {
public:
    static constexpr uint32_t kNumLogos = 3;
    // The picture shows this long (fading in for the first half, out for the second).
    static constexpr float kShowTime = 6.0f;
    // Set when a logo is done or skipped: beyond kShowTime, so the next update moves on.
    static constexpr float kDoneTime = 7.0f;
    // A key pressed earlier than this does not skip the picture.
    static constexpr float kSkipAfter = 0.5f;
    static constexpr const char* kLogoFile = "Graphics\\Quorvane.tvkBE";
    static constexpr uint32_t kLogoTextureHash = 0x3E0339F7u;

    KX_LogoLayer();
    ~KX_LogoLayer() override;

    bool Update() override;
    bool Render() override;
    bool OnActivate() override;
    bool OnDeactivate() override;

    // The picture's alpha for a time shown: up over the first half of kShowTime, down over the second.
    static float GetFadeForTime(float timer);

    // Console half: whether the console lets the game draw yet (its start-up reminder screen may still
    // be up); the picture's time does not run before.
    static bool Platform_IsDrawingAllowed();
    static bool Platform_OnActivate() { return true; }
    static bool Platform_OnDeactivate() { return true; }

    // Entry 0 stands for the picture; 1 and 2 are the videos played after it.
    static const KX_LogoInfo axLOGO_INFO[kNumLogos];

    // How the videos are played: the front end's video player unless a test watches them.
    using PlayVideoFunction = void (*)(const char* name, const char* folder, bool storyVideo, bool skippable);
    static PlayVideoFunction s_pfnPlayVideo;

    Tavik_MenuElement_Splash m_xSplash;
    uint32_t m_uLogoIndex = 0;
    float m_fTimer = 0.0f;
    float m_fFade = 1.0f;
};
