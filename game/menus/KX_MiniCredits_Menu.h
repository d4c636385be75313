// After the last story level: the game's closing video with its subtitles and a timed caption, then a
// short second video; then the front end loads the credits environment and opens the credits.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "game/menus/KX_StdMenuBase.h"

struct KX_Caption {
    int32_t m_iString;
    float m_fStart;
    float m_fEnd;
};

class KX_MiniCredits_Menu : public KX_StdMenuBase {
public:
    static constexpr const char* kSubtitleFile = "subtitle\\CS_13_O.tvkBE";
    static constexpr const char* kSecondVideo = "easter";
    static constexpr float kCaptionFade = 0.2f;

    KX_MiniCredits_Menu();
    ~KX_MiniCredits_Menu() override;

    bool OnActivate() override;
    bool Update() override;

    // Plays the closing video with its subtitles (not skippable).
    static void PlayGameOutroFMV();
    // What the video shows over itself at a playing time: the subtitles, then the caption.
    static void RenderCaptionByTime(float time);
    // The caption's alpha (0-255) at a playing time, or -1 while it is not shown.
    static int32_t GetCaptionAlpha(float time);
    // Console half: plays the closing video in the current language.
    static void Platform_PlayGameOutroFMV();

    bool m_bPlayed = false;
    // Whether the caption has been drawn in the current play of the closing video (logged once).
    static bool s_bCaptionShown;
};

extern const KX_Caption g_axCaptions[1];
