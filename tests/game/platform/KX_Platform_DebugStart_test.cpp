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
namespace KX_Platform_DebugStart_test_scope {

void QuietReport(const char*) {}

// The debug start asks the front end as its pages would: through the front end's requests.
bool StartRequested() { return KX_Menus::s_uDelayedRequest == KX_Menus::kRequestStartGame; }
bool QuitRequested() { return KX_Menus::s_uDelayedRequest == KX_Menus::kRequestQuit; }

void ClearFrontEnd() {
    KX_Menus::s_uDelayedRequest = KX_Menus::kRequestNone;
    KX_Settings::s_eGameType = 0;
    KX_Menus::RequestMenuGroups(0);
}

TEST(KXDebugStart, ALevelNamedAtBootStartsTheGameOnceThroughTheDebugLevelPath) {
    console::os::SetReportSink(QuietReport);
    console::MutableBootOptions().startLevel = "envs\\Level_03.wii";
    KX_Settings::s_uLevel = 0;
    ClearFrontEnd();
    KX_DebugStart::Reset();

    KX_DebugStart::Platform_Update();
    EXPECT_TRUE(StartRequested());
    EXPECT_STREQ(g_szLevelFilePathForDbgLevelSelect, "envs\\level_03.wii");
    EXPECT_EQ(KX_Settings::s_uLevel, 2u);

    // The front end takes the start request; later passes never raise it again.
    KX_Menus::s_uDelayedRequest = KX_Menus::kRequestNone;
    KX_DebugStart::Platform_Update();
    EXPECT_FALSE(StartRequested());
    ClearFrontEnd();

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
    ClearFrontEnd();
    KX_DebugStart::Reset();
    KX_Core::s_eGameState = KX_Core::GAME_STATE_FRONTEND;
    KX_Connection::s_eGameflowState = KX_GAMEFLOW_IDLE;
    KX_DebugStart::Platform_Update();
    const bool bStartRequested = StartRequested();
    // The front end takes the start request when the game starts.
    if (bStartRequested) {
        KX_Menus::s_uDelayedRequest = KX_Menus::kRequestNone;
    }
    for (const Pass& pass : passes) {
        KX_Core::s_eGameState = pass.eGameState;
        KX_Connection::s_eGameflowState = pass.eGameflowState;
        KX_DebugStart::Platform_Update();
    }
    const Outcome outcome{QuitRequested(), console::os::GetExitStatus(), bStartRequested};

    console::os::SetExitStatus(0);
    ClearFrontEnd();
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
    ClearFrontEnd();
    KX_DebugStart::Reset();
    KX_DebugStart::Platform_Update();
    EXPECT_EQ(KX_Menus::s_uDelayedRequest, KX_Menus::kRequestNone);
    KX_DebugStart::Reset();
}

}  // namespace KX_Platform_DebugStart_test_scope
}  // namespace
