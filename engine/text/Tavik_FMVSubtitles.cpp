#include "engine/text/Tavik_FMVSubtitles.h"

#include <new>

#include "engine/core/Tavik_Round.h"
#include "engine/render/Tavik_Render.h"
#include "engine/resource/Tavik_ChunkLoading_System.h"
#include "engine/text/Tavik_Chunk_FMVSubtitles.h"
#include "engine/text/Tavik_Font_System.h"
#include "engine/text/Tavik_HashedLocalisedText.h"

int32_t Tavik_FMVSubtitles::s_iNumSubtitles = 0;
Tavik_FMVSubtitle* Tavik_FMVSubtitles::s_pxSubtitles = nullptr;

// The table is filled by the subtitle chunk's reader, which is registered here. The engine's early
// start-up calls this with the other text systems, so a video's subtitle file loads whenever it is
// played; calling it again before a video changes nothing.
void Tavik_FMVSubtitles::Initialise() {
    Tavik_ChunkLoading_System::SetChunkReader(TAVIK_CHUNK_ID("SUBT"), &Tavik_RunChunkReader<Tavik_Chunk_FMVSubtitles>);
}

void Tavik_FMVSubtitles::Shutdown() {
    delete[] s_pxSubtitles;
    s_pxSubtitles = nullptr;
    s_iNumSubtitles = 0;
}

Tavik_FMVSubtitle* Tavik_FMVSubtitles::AllocateTable(int32_t iCount) {
    Shutdown();
    if (iCount <= 0) {
        return nullptr;
    }
    s_pxSubtitles = new (std::nothrow) Tavik_FMVSubtitle[static_cast<uint32_t>(iCount)];
    s_iNumSubtitles = s_pxSubtitles != nullptr ? iCount : 0;
    return s_pxSubtitles;
}

const char16_t* Tavik_FMVSubtitles::GetSubtitleByTime(float fTime, float* pfAlpha) {
    if (s_pxSubtitles == nullptr) {
        return nullptr;
    }
    for (int32_t i = 0; i < s_iNumSubtitles; ++i) {
        const Tavik_FMVSubtitle& xLine = s_pxSubtitles[i];
        // Written so that times that do not compare (NaN) never match.
        if (!(xLine.m_fStart <= fTime && fTime < xLine.m_fEnd)) {
            continue;
        }
        const float fSinceStart = fTime - xLine.m_fStart;
        const float fUntilEnd = xLine.m_fEnd - fTime;
        const float fAlpha = (fSinceStart < fUntilEnd ? fSinceStart : fUntilEnd) / kFadeTime;
        if (pfAlpha != nullptr) {
            *pfAlpha = fAlpha > 1.0f ? 1.0f : fAlpha;
        }
        if (xLine.m_uTextHash == 0) {
            return nullptr;
        }
        return Tavik_HashedLocalisedText::GetString(xLine.m_uTextHash);
    }
    return nullptr;
}

void Tavik_FMVSubtitles::RenderSubtitleByTime(float fTime) {
    float fAlpha = 1.0f;
    const char16_t* pwszText = GetSubtitleByTime(fTime, &fAlpha);
    if (pwszText != nullptr) {
        RenderSubtitle(pwszText, fAlpha);
    }
}

void Tavik_FMVSubtitles::RenderSubtitle(const char16_t* pwszText, float fAlpha) {
    if (pwszText == nullptr) {
        return;
    }
    const char16_t wcMarker = (pwszText[0] == u'{' || pwszText[0] == u'}') ? pwszText[0] : 0;
    if (wcMarker != 0) {
        ++pwszText;
    } else if (!Project_ShouldDisplaySubtitles()) {
        return;
    }

    Tavik_Bounding_Rectangle xRect;
    PlatformProject_GetBoundingRect(&xRect, wcMarker == u'{');
    Tavik_Font_System::SetFont(PlatformProject_GetFontHandleForSubtitles());
    const uint32_t uFormat = kSubtitleFormat | (wcMarker == u'{' ? 0u : kCentreFormat);

    const uint32_t uColour = Project_GetTextARGB();
    int32_t iAlpha = Tavik_RoundHalfAwayFromZero(static_cast<float>(uColour >> 24) * fAlpha);
    iAlpha = iAlpha < 0 ? 0 : (iAlpha > 255 ? 255 : iAlpha);
    const uint32_t uFadedColour = (static_cast<uint32_t>(iAlpha) << 24) | (uColour & 0x00FFFFFFu);

    Tavik_Font_System::PrintLongString(pwszText, &xRect, 0.0f, 0.0f, 1.0f, PlatformProject_GetFontScale(),
                                       uFadedColour, uFormat);
    // The text must reach the frame the video player is about to show.
    Tavik_Render::Platform_FlushDisplay();
}
