/*
 * Runs the end-of-game sequence from the page's first Update and draws the timed caption over the
 * closing video. That Update plays both videos, shuts the connection down and queues the request
 * that leads back to the front end, with m_bPlayed keeping it to one run per activation.
 * RenderCaptionByTime is the drawing half: given the playing time, it shows subtitles up to the
 * caption's start and from then on only the caption.
 */
#include "game/menus/KX_MiniCredits_Menu.h"

#include "engine/core/Tavik_FileAccess.h"
#include "engine/core/Tavik_Round.h"
#include "engine/resource/Tavik_ChunkLoading_System.h"
#include "engine/text/Tavik_FMVSubtitles.h"
#include "engine/text/Tavik_Font_System.h"
#include "engine/text/Tavik_LocalisedText.h"
#include "game/core/KX_Connection.h"
#include "game/menus/KX_Credits_Menu.h"
#include "game/menus/KX_Menus.h"

const KX_Caption g_axCaptions[1] = {{942, 208.1f, 211.1f}};

namespace {
constexpr int32_t kShutdownReasonQuit = 107;
constexpr uint32_t kLogFlags = 2;
constexpr float kCaptionX = 0.5f;
constexpr float kCaptionY = 0.3515625f;
constexpr uint32_t kCaptionFormat = 5;
}  // namespace

bool KX_MiniCredits_Menu::s_bCaptionShown = false;

KX_MiniCredits_Menu::KX_MiniCredits_Menu() : KX_StdMenuBase(KX_MENUPAGE_MINI_CREDITS, nullptr, true) {}

KX_MiniCredits_Menu::~KX_MiniCredits_Menu() = default;

bool KX_MiniCredits_Menu::OnActivate() {
    m_bPlayed = false;
    return KX_StdMenuBase::OnActivate();
}

bool KX_MiniCredits_Menu::Update() {
    if (!m_bPlayed) {
        PlayGameOutroFMV();
        m_bPlayed = true;
        KX_Menus::PlayFMV(kSecondVideo, "cutscene", true, false);
        KX_Menus::ClearAll();
        KX_Connection::Shutdown(kShutdownReasonQuit);
        KX_Menus::s_bLoadingCreditsEnvironment = true;
        KX_Credits_Menu::s_bCameFromExtrasMenu = false;
        // The request is queued before the close-all action, so it is already in place when the
        // layers start to close.
        KX_Menus::SetDelayedRequest(KX_Menus::kRequestUnloadToFrontEnd);
        KX_Menus::SendMenuAction(TAVIK_MENUACTION_CLOSE_ALL, this);
    }
    return KX_StdMenuBase::Update();
}

void KX_MiniCredits_Menu::PlayGameOutroFMV() {
    Tavik_FMVSubtitles::Initialise();
    if (Tavik_FileAccess::Platform_FileExists(kSubtitleFile)) {
        Tavik_ChunkLoading_System::LoadTavikFile(kSubtitleFile, nullptr);
    }
    s_bCaptionShown = false;
    Platform_PlayGameOutroFMV();
    // Subtitles are shut down straight after the platform call, so that call must not return
    // before the video has ended.
    Tavik_FMVSubtitles::Shutdown();
}

int32_t KX_MiniCredits_Menu::GetCaptionAlpha(float time) {
    const KX_Caption& caption = g_axCaptions[0];
    // Both ends are exclusive: at exactly 208.1 or 211.1 the caption is not shown.
    if (!(time > caption.m_fStart && time < caption.m_fEnd)) {
        return -1;
    }
    const float nearer = time - caption.m_fStart < caption.m_fEnd - time ? time - caption.m_fStart
                                                                          : caption.m_fEnd - time;
    // The distance to the nearer end drives both fades. At 208.15 it is 0.05, so the fade is 0.25
    // and the alpha 64; at 209.6 it is 1.5, which is capped to 1 and gives 255.
    const float fade = nearer / kCaptionFade;
    const float alpha = fade < 1.0f ? fade : 1.0f;
    return Tavik_RoundHalfAwayFromZero(255.0f * alpha);
}

void KX_MiniCredits_Menu::RenderCaptionByTime(float time) {
    if (time < g_axCaptions[0].m_fStart) {
        Tavik_FMVSubtitles::RenderSubtitleByTime(time);
        return;
    }
    const int32_t alpha = GetCaptionAlpha(time);
    if (alpha < 0) {
        return;
    }
    const char16_t* const text = Tavik_LocalisedText::GetString(g_axCaptions[0].m_iString);
    const uint32_t colour = static_cast<uint32_t>(alpha > 255 ? 255 : alpha) << 24 | 0xFFFFFFu;
    Tavik_Font_System::SetFont(KX_Menus::GetFontHandle(KX_FONT_MAIN));
    Tavik_Font_System::PrintLongString(text != nullptr ? text : u"", nullptr, kCaptionX, kCaptionY, 1.0f,
                                       KX_Menus::s_fFontScale, colour, kCaptionFormat);
    if (!s_bCaptionShown) {
        s_bCaptionShown = true;
        KX_Connection::Log(kLogFlags, u"Closing video: caption \"%s\" shown at %.2f s", text != nullptr ? text : u"",
                           static_cast<double>(time));
    }
}
