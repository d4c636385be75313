// The console half of the boot-time level start: the level comes from the boot options.
#include "game/core/KX_DebugStart.h"

#include "console/boot.h"
#include "game/core/KX_Connection.h"
#include "game/core/KX_Core.h"
#include "game/menus/KX_Menus.h"

namespace {
bool g_bStarted = false;
}  // namespace

void KX_DebugStart::Platform_Update() {
    if (g_bStarted) {
        return;
    }
    g_bStarted = true;
    const std::string& level = console::GetBootOptions().startLevel;
    if (level.empty()) {
        return;
    }
    KX_Connection::Log(2, u"Starting level %S", level.c_str());
    KX_Core::ForceNextLevelForDbgLevelSelect(level.c_str());
    KX_Menus::s_bShouldStartGame = true;
}

void KX_DebugStart::Reset() { g_bStarted = false; }
