#include "game/core/KX_DebugStart.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "console/boot.h"
#include "console/os.h"
#include "game/core/KX_Connection.h"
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

// The game's states pass by pass, as the debug start sees them at the end of each main-loop pass.
struct Pass {
    KX_Core::GAME_STATE eGameState;
    KX_GAMEFLOW_STATE eGameflowState;
};

// Runs the passes after the start and answers whether the run was asked to quit, and with what status.
struct Outcome {
    bool bQuit;
    int iExitStatus;
    bool bStartRequested;
};

Outcome RunPasses(const std::string& level, const std::vector<Pass>& passes) {
    console::os::SetReportSink(QuietReport);
    console::MutableBootOptions().startLevel = level;
    console::MutableBootOptions().playFrames = 0;
    KX_Menus::s_bShouldQuit = false;
    KX_DebugStart::Reset();
    KX_Core::s_eGameState = KX_Core::GAME_STATE_FRONTEND;
    KX_Connection::s_eGameflowState = KX_GAMEFLOW_IDLE;
    KX_Menus::s_bShouldStartGame = false;
    KX_DebugStart::Platform_Update();
    const bool bStartRequested = KX_Menus::s_bShouldStartGame;
    for (const Pass& pass : passes) {
        KX_Core::s_eGameState = pass.eGameState;
        KX_Connection::s_eGameflowState = pass.eGameflowState;
        KX_DebugStart::Platform_Update();
    }
    const Outcome outcome{KX_Menus::s_bShouldQuit, console::os::GetExitStatus(), bStartRequested};

    console::os::SetExitStatus(0);
    KX_Menus::s_bShouldQuit = false;
    KX_Menus::s_bShouldStartGame = false;
    KX_Core::s_eGameState = KX_Core::GAME_STATE_VOID;
    KX_Connection::s_eGameflowState = KX_GAMEFLOW_IDLE;
    g_szLevelFilePathForDbgLevelSelect[0] = '\0';
    KX_Settings::s_uLevel = 0;
    console::MutableBootOptions().startLevel.clear();
    KX_DebugStart::Reset();
    console::os::SetReportSink(nullptr);
    return outcome;
}

constexpr KX_Core::GAME_STATE kFrontEnd = KX_Core::GAME_STATE_FRONTEND;
constexpr KX_Core::GAME_STATE kInGame = KX_Core::GAME_STATE_INGAME;

TEST(KXDebugStart, ALevelThatNeverPlaysEndsTheRunWithAFailingStatus) {
    // Loading failed: the game went back to the front end without reaching Playing.
    const Outcome failed = RunPasses("envs\\level_01.wii", {{kFrontEnd, KX_GAMEFLOW_IDLE},
                                                             {kInGame, KX_GAMEFLOW_LOADING},
                                                             {kInGame, KX_GAMEFLOW_DISCONNECTING},
                                                             {kFrontEnd, KX_GAMEFLOW_IDLE}});
    EXPECT_TRUE(failed.bStartRequested);
    EXPECT_TRUE(failed.bQuit);
    EXPECT_EQ(failed.iExitStatus, 1);

    // A level that played and came back (the game's own end) is no failure, and is not quit here.
    const Outcome played = RunPasses("envs\\level_01.wii", {{kInGame, KX_GAMEFLOW_LOADING},
                                                             {kInGame, KX_GAMEFLOW_PLAYING},
                                                             {kInGame, KX_GAMEFLOW_DISCONNECTING},
                                                             {kFrontEnd, KX_GAMEFLOW_IDLE}});
    EXPECT_FALSE(played.bQuit);
    EXPECT_EQ(played.iExitStatus, 0);

    // Still on the way in: the front end before the game has started is no failure either.
    const Outcome starting = RunPasses("envs\\level_01.wii", {{kFrontEnd, KX_GAMEFLOW_IDLE}});
    EXPECT_FALSE(starting.bQuit);
}

TEST(KXDebugStart, ALevelPathTooLongForTheLevelSelectIsRefusedAtOnce) {
    const std::string level = "envs\\" + std::string(sizeof g_szLevelFilePathForDbgLevelSelect, 'x') + ".wii";
    const Outcome outcome = RunPasses(level, {});
    EXPECT_FALSE(outcome.bStartRequested) << "cut to the select's buffer it would name another file";
    EXPECT_TRUE(outcome.bQuit);
    EXPECT_EQ(outcome.iExitStatus, 1);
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
