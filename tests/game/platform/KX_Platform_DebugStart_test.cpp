#include "game/core/KX_DebugStart.h"

#include <gtest/gtest.h>

#include <cstring>

#include "console/boot.h"
#include "console/os.h"
#include "game/core/KX_Core.h"
#include "game/core/KX_Settings.h"
#include "game/menus/KX_Menus.h"

namespace {

void QuietReport(const char*) {}

TEST(KXDebugStart, ALevelNamedAtBootStartsTheGameOnceThroughTheDebugLevelPath) {
    console::os::SetReportSink(QuietReport);
    console::MutableBootOptions().startLevel = "envs\\Level_03.wii";
    KX_Settings::s_uLevel = 0;
    KX_Menus::s_bShouldStartGame = false;
    KX_DebugStart::Reset();

    KX_DebugStart::Platform_Update();
    EXPECT_TRUE(KX_Menus::s_bShouldStartGame);
    EXPECT_STREQ(g_szLevelFilePathForDbgLevelSelect, "envs\\level_03.wii");
    EXPECT_EQ(KX_Settings::s_uLevel, 2u);

    // The game takes the start request; later passes never raise it again.
    KX_Menus::RequestMenuGroups(KX_Menus::kMenuGroupsInGame);
    EXPECT_FALSE(KX_Menus::s_bShouldStartGame);
    KX_DebugStart::Platform_Update();
    EXPECT_FALSE(KX_Menus::s_bShouldStartGame);

    g_szLevelFilePathForDbgLevelSelect[0] = '\0';
    KX_Settings::s_uLevel = 0;
    console::MutableBootOptions().startLevel.clear();
    KX_DebugStart::Reset();
    console::os::SetReportSink(nullptr);
}

TEST(KXDebugStart, WithoutALevelNothingStarts) {
    console::MutableBootOptions().startLevel.clear();
    KX_Menus::s_bShouldStartGame = false;
    KX_DebugStart::Reset();
    KX_DebugStart::Platform_Update();
    EXPECT_FALSE(KX_Menus::s_bShouldStartGame);
    KX_DebugStart::Reset();
}

}  // namespace
