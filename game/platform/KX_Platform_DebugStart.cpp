// The console half of the boot-time level start: the level comes from the boot options.
#include "game/core/KX_DebugStart.h"

#include "console/boot.h"
#include "game/core/KX_Connection.h"
#include "game/core/KX_Core.h"
#include "game/menus/KX_Menus.h"

namespace {
bool g_bStarted = false;
bool g_bGameEnded = false;
uint32_t g_uPlayedPasses = 0;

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
    if (KX_Core::s_eGameState == KX_Core::GAME_STATE_FRONTEND && !KX_Menus::s_bShouldQuit) {
        KX_Connection::Log(2, u"Back at the front end: quitting");
        KX_Menus::s_bShouldQuit = true;
    }
}

}  // namespace

void KX_DebugStart::Platform_Update() {
    const std::string& level = console::GetBootOptions().startLevel;
    if (level.empty()) {
        return;
    }
    if (g_bStarted) {
        FollowPlayLength();
        return;
    }
    g_bStarted = true;
    KX_Connection::Log(2, u"Starting level %S", level.c_str());
    KX_Core::ForceNextLevelForDbgLevelSelect(level.c_str());
    KX_Menus::s_bShouldStartGame = true;
}

void KX_DebugStart::Reset() {
    g_bStarted = false;
    g_bGameEnded = false;
    g_uPlayedPasses = 0;
}
