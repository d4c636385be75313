// The game's side of the engine's video subtitles: where they sit, their size, font and colour, and
// when they show.
#include "engine/render/Tavik_Camera.h"
#include "engine/text/Tavik_FMVSubtitles.h"
#include "game/core/KX_PlayerProfile.h"
#include "game/core/KX_Settings.h"
#include "game/menus/KX_Menus.h"

void Tavik_FMVSubtitles::PlatformProject_GetBoundingRect(Tavik_Bounding_Rectangle* pxRect, bool bRaised) {
    if (pxRect == nullptr) {
        return;
    }
    const bool bWidescreen = Tavik_Camera::s_bIsWidescreen;
    pxRect->m_fLeft = 0.075f;
    pxRect->m_fTop = 0.0f;
    pxRect->m_fRight = 0.914f;
    pxRect->m_fBottom = bRaised ? (bWidescreen ? 0.925f : 0.8f) : 0.96f;
}

float Tavik_FMVSubtitles::PlatformProject_GetFontScale() { return 1.0f; }

// The menus' first font, so subtitles read like the menus' own text.
int32_t Tavik_FMVSubtitles::PlatformProject_GetFontHandleForSubtitles() { return KX_Menus::s_auFontHandles[0]; }

uint32_t Tavik_FMVSubtitles::Project_GetTextARGB() { return 0xFFCCCCCCu; }

// The subtitles setting of the first local player's profile (off in a new one); with no profile in that
// slot, ordinary subtitles stay off and only marked ones show.
bool Tavik_FMVSubtitles::Project_ShouldDisplaySubtitles() {
    const KX_PlayerProfile* const profile = KX_Settings::GetPlayerProfile(0);
    return profile != nullptr && profile->GetSubtitlesEnabled();
}
