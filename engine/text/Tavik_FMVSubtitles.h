// Timed subtitles of the full-motion video that is playing: finds the line that belongs to a moment of
// the video, fades it in and out over a quarter second, and draws it over the frame with the font
// system. The lines' texts are hashed localised strings; the table holds only times and name hashes.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Bounding_Rectangle.h"

// One subtitle line: 12 bytes in the subtitle chunk.
struct Tavik_FMVSubtitle {
    float m_fStart = 0.0f;     // seconds from the video's start at which the line shows
    float m_fEnd = 0.0f;       // seconds at which it is gone
    uint32_t m_uTextHash = 0;  // name hash of its text; 0: no text
};

class Tavik_FMVSubtitles {
public:
    static constexpr float kFadeTime = 0.25f;
    static constexpr uint32_t kSubtitleFormat = 0x21A1;  // fractions, bottom, wrap, in rectangle, shadow
    static constexpr uint32_t kCentreFormat = 0x0004;

    // Registers the subtitle chunk's reader; the table stays as it is.
    static void Initialise();
    // Frees the table.
    static void Shutdown();
    // A new empty table of iCount lines (the old one goes); null, with an empty table, when iCount is
    // not above 0 or the allocation fails.
    static Tavik_FMVSubtitle* AllocateTable(int32_t iCount);

    // The text shown at the time and its opacity (left unchanged when no line matches), or null.
    static const char16_t* GetSubtitleByTime(float fTime, float* pfAlpha);
    // Draws the line of that moment, if any (the video player's per-frame callback).
    static void RenderSubtitleByTime(float fTime);
    // Draws one subtitle text at an opacity from 0 to 1. A leading '{' or '}' is a marker: the text is
    // then drawn whatever the subtitles setting ('{' left-aligned and raised).
    static void RenderSubtitle(const char16_t* pwszText, float fAlpha);

    // Game hooks.
    static void PlatformProject_GetBoundingRect(Tavik_Bounding_Rectangle* pxRect, bool bRaised);
    static float PlatformProject_GetFontScale();
    static int32_t PlatformProject_GetFontHandleForSubtitles();
    static uint32_t Project_GetTextARGB();
    static bool Project_ShouldDisplaySubtitles();

    static int32_t s_iNumSubtitles;
    static Tavik_FMVSubtitle* s_pxSubtitles;
};
