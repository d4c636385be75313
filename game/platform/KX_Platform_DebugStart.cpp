// The console half of the boot-time level start: the level comes from the boot options.
#include "game/core/KX_DebugStart.h"

#include <cstdio>

#include "console/boot.h"
#include "console/os.h"
#include "engine/menu/Tavik_MenuSystem.h"
#include "engine/platform/Tavik_GX.h"
#include "game/core/KX_Connection.h"
#include "game/core/KX_Core.h"
#include "game/menus/KX_Menus.h"

namespace {

bool g_bStarted = false;
bool g_bGameEnded = false;
bool g_bSawInGame = false;
bool g_bReachedPlaying = false;
bool g_bQuitRequested = false;
uint32_t g_uPlayedPasses = 0;
uint32_t g_uFrontEndPasses = 0;
bool g_bFinalCheckSet = false;
// Why the run failed at what it was asked to do, for the last line of standard error (empty: it did not).
char g_szFailure[512] = {};

// The log's text is UTF-16; the level paths and reasons in it are ASCII, anything else is shown as '?'.
void SetFailure(const char* prefix, const char16_t* reason) {
    size_t length = static_cast<size_t>(std::snprintf(g_szFailure, sizeof g_szFailure, "%s", prefix));
    for (; reason != nullptr && *reason != 0 && length + 1 < sizeof g_szFailure; ++reason) {
        g_szFailure[length++] = *reason < 0x80 ? static_cast<char>(*reason) : '?';
    }
    g_szFailure[length < sizeof g_szFailure ? length : sizeof g_szFailure - 1] = '\0';
}

// Run as the process ends, whichever way it ends (the quit after play, the power button, a console
// exit): a run that did not do what it was asked ends with status 1 and its reason as the last line
// on standard error, so that neither a script nor a user reading the end of the output takes it for
// a success.
void ReportRunOutcome() {
    const uint32_t playFrames = console::GetBootOptions().playFrames;
    if (g_szFailure[0] == '\0' && playFrames != 0 && !g_bReachedPlaying) {
        const bool inGame = KX_Core::s_eGameState != KX_Core::GAME_STATE_FRONTEND;
        std::snprintf(g_szFailure, sizeof g_szFailure,
                      "Play never started: --play-frames %u asks for passes of play, but %s before the run ended "
                      "after %llu passes",
                      playFrames,
                      inGame ? "the game did not reach play" : "no game was started from the front end",
                      static_cast<unsigned long long>(console::os::GetMainLoopPassCount()));
        console::os::Report("%s\n", g_szFailure);
    }
    if (g_szFailure[0] != '\0') {
        console::os::SetExitStatus(console::kExitFailed);
        std::fprintf(stderr, "%s\n", g_szFailure);
    }
}

// Passes the front end is given to reach its main menu (a front end that stops short of it, on a page
// that waits for a player, is not waited for longer).
constexpr uint32_t kFrontEndPasses = 1200;

bool IsActiveTopPage(int32_t pageId) {
    const Tavik_MenuLayer* page = KX_Menus::GetPage(pageId);
    return page != nullptr && Tavik_MenuSystem::GetIsTopLayer(page) && page->m_ePhase == TAVIK_MENULAYER_ACTIVE;
}

// The front end runs its start-up sequence to the main menu before the level starts and again before
// the run quits, so a run shows the front end's pages in order. The start-up profile page waits for a
// player to choose or make a profile; nobody is there to, so the level starts from it. A front end
// without pages (no page group requested, as in a bare test) is not waited for.
bool FrontEndReached() {
    if (KX_Menus::s_uCurrentMenus == 0 || ++g_uFrontEndPasses > kFrontEndPasses ||
        IsActiveTopPage(KX_MENUPAGE_MAIN) || IsActiveTopPage(KX_MENUPAGE_PROFILE)) {
        g_uFrontEndPasses = 0;
        return true;
    }
    return false;
}

// Quits from the front end; a run whose level could not be played ends with a failing status after
// the program's ordinary shutdown.
void Quit(bool bLevelFailed) {
    g_bGameEnded = true;
    if (bLevelFailed) {
        if (g_szFailure[0] == '\0') {
            const char16_t* const reason = KX_Core::GetLastLevelLoadFailure();
            if (reason != nullptr && reason[0] != 0) {
                SetFailure("Level load failed: ", reason);
            } else {
                std::snprintf(g_szFailure, sizeof g_szFailure, "The level %s could not be played",
                              console::GetBootOptions().startLevel.c_str());
            }
        }
        console::os::SetExitStatus(console::kExitFailed);
    }
    KX_Menus::SendMenuAction(KX_MENUACTION_QUIT_NOW);
}

// Ends the game after the boot option's number of passes of play, then quits from the front end.
void FollowPlayLength() {
    const uint32_t playFrames = console::GetBootOptions().playFrames;
    if (playFrames == 0) {
        return;
    }
    if (!g_bGameEnded) {
        if (KX_Connection::s_eGameflowState == KX_GAMEFLOW_PLAYING && ++g_uPlayedPasses >= playFrames) {
            KX_Connection::Log(2, u"Ending the game after %u passes of play", g_uPlayedPasses);
            KX_Connection::Shutdown(KX_Connection::TERMINATION_NONE);
            g_bGameEnded = true;
        }
        return;
    }
    if (KX_Core::s_eGameState == KX_Core::GAME_STATE_FRONTEND && !g_bQuitRequested && FrontEndReached()) {
        KX_Connection::Log(2, u"Back at the front end: quitting");
        g_bQuitRequested = true;
        KX_Menus::SendMenuAction(KX_MENUACTION_QUIT);
    }
}

// A game that comes back to the front end without ever playing did not load its level (the log says
// why). Nobody is there to choose another one, so the run ends instead of waiting at the front end.
bool LevelFailed() {
    if (KX_Core::s_eGameState == KX_Core::GAME_STATE_INGAME) {
        g_bSawInGame = true;
    }
    if (KX_Connection::s_eGameflowState == KX_GAMEFLOW_PLAYING) {
        g_bReachedPlaying = true;
    }
    return g_bSawInGame && !g_bReachedPlaying && KX_Core::s_eGameState == KX_Core::GAME_STATE_FRONTEND;
}

}  // namespace

void KX_DebugStart::Platform_Update() {
    if (!g_bFinalCheckSet) {
        g_bFinalCheckSet = true;
        console::os::SetFinalCheck(ReportRunOutcome);
    }
    if (KX_Connection::s_eGameflowState == KX_GAMEFLOW_PLAYING) {
        g_bReachedPlaying = true;
    }
    const std::string& level = console::GetBootOptions().startLevel;
    if (level.empty()) {
        // A game the player started through the front end (a scripted run) keeps the play length too.
        FollowPlayLength();
        return;
    }
    if (g_bStarted) {
        if (!g_bGameEnded && LevelFailed()) {
            KX_Connection::Log(2, u"The level %S could not be played: quitting", level.c_str());
            Quit(true);
            return;
        }
        FollowPlayLength();
        return;
    }
    // The start-up screens hold the controllers unread until they end; a game started under them would
    // see no controller and pause on its first frame of play, as no front end would let it.
    if (Tavik_GX::IsInitialised() && !Tavik_GX::ReadyToDraw()) {
        return;
    }
    if (!FrontEndReached()) {
        return;
    }
    g_bStarted = true;
    if (level.size() >= sizeof g_szLevelFilePathForDbgLevelSelect) {
        // Cut to the level select's buffer it would name another file.
        KX_Connection::Log(2, u"Level load failed: %S: the path is longer than %u characters", level.c_str(),
                           static_cast<uint32_t>(sizeof g_szLevelFilePathForDbgLevelSelect - 1));
        std::snprintf(g_szFailure, sizeof g_szFailure, "Level load failed: %s: the path is longer than %u characters",
                      level.c_str(), static_cast<unsigned>(sizeof g_szLevelFilePathForDbgLevelSelect - 1));
        Quit(true);
        return;
    }
    KX_Connection::Log(2, u"Starting level %S", level.c_str());
    KX_Core::ForceNextLevelForDbgLevelSelect(level.c_str());
    // Started as the front end starts any game: its pages close and the game starts once they have.
    KX_Menus::SendMenuAction(KX_MENUACTION_START_GAME);
}

void KX_DebugStart::Reset() {
    g_bStarted = false;
    g_bGameEnded = false;
    g_bSawInGame = false;
    g_bReachedPlaying = false;
    g_bQuitRequested = false;
    g_uPlayedPasses = 0;
    g_uFrontEndPasses = 0;
    g_szFailure[0] = '\0';
}
