// The mini-credits page's console half: the closing video through the video kit.
#include "engine/core/Tavik_PrintfToBfr.h"
#include "engine/platform/Tavik_GX.h"
#include "engine/platform/Tavik_Wii_Bink.h"
#include "engine/text/Tavik_LocalisedText.h"
#include "game/core/KX_Connection.h"
#include "game/menus/KX_MiniCredits_Menu.h"

namespace {

constexpr uint32_t kPathLength = 32;

// A 4:3 screen letterboxes the video to three quarters of its height.
void ClosingVideoSize(Tavik_Wii_Bink::Movie_Render_Params& params) {
    if (params.m_bWidescreen) {
        return;
    }
    const float screenHeight = static_cast<float>(Tavik_GX::GetScreenHeight());
    params.m_fDestHeight = screenHeight * 0.75f;
    params.m_fDestY = (screenHeight - params.m_fDestHeight) / 2.0f;
}

}  // namespace

void KX_MiniCredits_Menu::Platform_PlayGameOutroFMV() {
    int32_t soundTrack = Tavik_LocalisedText::GetCurrentLanguage();
    if (soundTrack == TAVIK_LANGUAGE_AMERICAN) {
        soundTrack = TAVIK_LANGUAGE_ENGLISH;
    }
    char path[kPathLength] = {};
    Tavik_PrintfToBfr(path, "%s/cutscene/CS_13_O", kPathLength, true, "ntsc");
    if (Tavik_Wii_Bink::PlayFMV(path, soundTrack, false, ClosingVideoSize, RenderCaptionByTime) < 0) {
        KX_Connection::Log(2, u"Video %S is not on the disc", path);
    }
}
