/*
 * Runs KX_Core's main loop, start-up and level helpers, and checks them through two things: the
 * list of calls recorded by the call trace and the static state left behind. A main-loop case puts
 * a game state in place, runs one pass through TracePass and, in most cases, compares the list
 * with the state's own calls followed by the shared kPassTail. That state is static and outlives a
 * test, so the fixture resets it before and after each case. The start-up and level cases do
 * without the fixture and set the statics they depend on themselves.
 */
#include "game/core/KX_Core.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Tavik_CallTrace.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/resource/Tavik_ChunkLoading_System.h"
#include "engine/text/Tavik_Font_System.h"
#include "game/core/KX_ChunkParser.h"
#include "game/core/KX_CheatSystem.h"
#include "game/core/KX_Connection.h"
#include "game/core/KX_Settings.h"
#include "game/menus/KX_Menus.h"
#include "game/vehicles/KX_ClientEntity_WaveNPC_SandR.h"
#include "tests/engine/menu/MenuTestSupport.h"

namespace {
namespace KX_Core_test_scope {

// Clearing before enabling keeps earlier calls out of the list, and tracing stops before the list
// is read. MainLoop's result is appended as a last string, so one comparison covers both the order
// of calls and whether the loop goes on. Entering the front end, for example, gives one load call,
// the five of kPassTail and "<again>": seven strings.
std::vector<std::string> TracePass() {
    Tavik_CallTrace::Clear();
    Tavik_CallTrace::Enable(true);
    const bool again = KX_Core::MainLoop();
    Tavik_CallTrace::Enable(false);
    std::vector<std::string> calls;
    for (uint32_t index = 0; index < Tavik_CallTrace::GetCount(); ++index) {
        calls.emplace_back(Tavik_CallTrace::Get(index));
    }
    calls.push_back(again ? "<again>" : "<stop>");
    return calls;
}

// These five calls follow the state's own work, in this order. The quit case relies on there being
// five of them when it cuts the tail out of the list, so its offsets must change together with
// this table.
const std::vector<std::string> kPassTail = {
    "KX_Core::Platform_Update()",   "Tavik_Timers::HandlePrimaryTimer()", "Tavik_Rumble_System::Update()",
    "KX_Rumble_System::Update()",   "KX_Connection::Update()",
};

// The head is taken by value, so it can be extended in place without touching the caller's list.
std::vector<std::string> Concat(std::vector<std::string> head, const std::vector<std::string>& tail,
                                const char* last) {
    head.insert(head.end(), tail.begin(), tail.end());
    head.emplace_back(last);
    return head;
}

class KXCoreMainLoop : public testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    static void Reset() {
        // Void is the state from which a pass enters the front end. A case that wants another
        // state sets it after this reset has run.
        KX_Core::s_eGameState = KX_Core::GAME_STATE_VOID;
        KX_Core::s_ePendingGameState = KX_Core::GAME_STATE_VOID;
        KX_Core::s_bReadyToQuit = false;
        // With this off, Tavik_Sound_System::Update() drops out of the trace and the full lists
        // below no longer match.
        KX_Core::s_bSoundSystemUpdatesEnabled = true;
        KX_Menus::s_bShouldStartGame = false;
        KX_Menus::s_bDisplayingLogoFMVs = false;
        KX_Menus::s_bReadyToQuit = false;
        // A request another test left waiting (a quit among them) would be carried out in the pass.
        KX_Menus::s_uDelayedRequest = 0;
        // A front end another test walked part-way would load its background level in the pass.
        KX_Menus::s_uNextMenuInSequence = KX_Menus::kSeqStart;
        // A pass that enters the front end opens its first page (the logo) and asks for the front end's
        // page groups: both go, or a later test's frame draws that page over its own picture.
        menu_test::CloseEverything();
        KX_Menus::RequestMenuGroups(0);
        // The title-safe border cheat that one case turns on would add four overlay calls to any
        // later front-end frame.
        KX_CheatSystem::Reset(true);
        // The game flow rests idle without a network between cases.
        KX_Connection::s_eGameflowState = KX_GAMEFLOW_IDLE;
        KX_Connection::s_eGameFlowRequestedState = KX_GAMEFLOW_IDLE;
        // The start-game case leaves a network behind. Since this also runs from SetUp, it is
        // reached when no network has been made as well.
        KX_Core::ShutdownNetwork();
    }
};

// Entering the front end takes a pass of its own: the state changes and the load sequence is
// called, but no frame is drawn until a later pass.
TEST_F(KXCoreMainLoop, FirstPassEntersTheFrontEnd) {
    const std::vector<std::string> expected =
        Concat({"KX_Menus::HandleFrontendLoadSequence(-1)"}, kPassTail, "<again>");
    EXPECT_EQ(TracePass(), expected);
    EXPECT_EQ(KX_Core::s_eGameState, KX_Core::GAME_STATE_FRONTEND);
}

// Input and sound are updated before the menus, and the menus are drawn between BeginFrame and
// EndFrame. The timers belong to the tail, so they move on only after the picture is finished.
TEST_F(KXCoreMainLoop, FrontEndPassDrawsAFrame) {
    KX_Core::s_eGameState = KX_Core::GAME_STATE_FRONTEND;
    const std::vector<std::string> expected = Concat(
        {"KX_Core::ExecuteState_FrontEnd()", "Tavik_UserInput::Update()", "Tavik_Sound_System::Update()",
         "KX_Menus::Update()", "Tavik_Render::BeginFrame()", "KX_Menus::Render()", "Tavik_Render::EndFrame()"},
        kPassTail, "<again>");
    EXPECT_EQ(TracePass(), expected);
}

// Two changes against the plain front-end pass: the sound update is gone, and four overlay calls
// come after the menus but before EndFrame, so the border lies over the picture. The head
// therefore has 7 - 1 + 4 = 10 calls.
TEST_F(KXCoreMainLoop, TitleSafeBorderAddsFourQuadsAndSoundCanBeOff) {
    KX_Core::s_eGameState = KX_Core::GAME_STATE_FRONTEND;
    KX_Core::s_bSoundSystemUpdatesEnabled = false;
    KX_CheatSystem::s_abCheatStatus[KX_CheatSystem::CHEAT_TITLE_SAFE_BORDER] = true;
    const std::vector<std::string> expected = Concat(
        {"KX_Core::ExecuteState_FrontEnd()", "Tavik_UserInput::Update()", "KX_Menus::Update()",
         "Tavik_Render::BeginFrame()", "KX_Menus::Render()", "Tavik_Render::Overlay.Render(true)",
         "Tavik_Render::Overlay.Render(true)", "Tavik_Render::Overlay.Render(true)",
         "Tavik_Render::Overlay.Render(true)", "Tavik_Render::EndFrame()"},
        kPassTail, "<again>");
    EXPECT_EQ(TracePass(), expected);
}

TEST_F(KXCoreMainLoop, StartGameFlagEntersInGameWithoutAPicture) {
    KX_Core::s_eGameState = KX_Core::GAME_STATE_FRONTEND;
    KX_Menus::s_bShouldStartGame = true;
    // The last slot is overwritten below with the first call after the tail, so the expected
    // prefix has 6 + 5 + 1 = 12 entries.
    std::vector<std::string> expected =
        Concat({"KX_Core::ExecuteState_FrontEnd()", "Tavik_UserInput::Update()", "Tavik_Sound_System::Update()",
                "KX_Menus::Update()", "KX_Menus::RequestMenuGroups(5)", "KX_Connection::Initialise(false)"},
               kPassTail, "");
    // The game flow's Initialising request takes effect at the end of the same pass: the network is made.
    expected.back() = "Tavik_NetMsg_System::AllowLODUpdates(false)";
    const std::vector<std::string> calls = TracePass();
    // The pass goes on after the prefix, so at least one more call and the "<again>" marker must
    // follow: 12 + 2 = 14 entries. An assert is used because the range built next would run past
    // the end of a shorter list.
    ASSERT_GE(calls.size(), expected.size() + 2);
    EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + static_cast<long>(expected.size())), expected);
    EXPECT_EQ(calls.back(), "<again>");
    EXPECT_EQ(KX_Connection::s_eGameflowState, KX_GAMEFLOW_CONNECTING);
    EXPECT_EQ(KX_Core::s_eGameState, KX_Core::GAME_STATE_INGAME);
}

// Reset has left the game flow idle, and being in game with an idle flow means the game is over.
// The pass then makes the same calls as the one that first enters the front end.
TEST_F(KXCoreMainLoop, StoppedGameFlowReturnsToTheFrontEnd) {
    KX_Core::s_eGameState = KX_Core::GAME_STATE_INGAME;
    const std::vector<std::string> expected =
        Concat({"KX_Menus::HandleFrontendLoadSequence(-1)"}, kPassTail, "<again>");
    EXPECT_EQ(TracePass(), expected);
    EXPECT_EQ(KX_Core::s_eGameState, KX_Core::GAME_STATE_FRONTEND);
}

TEST_F(KXCoreMainLoop, QuitEndsTheLoopAfterTheRestOfItsPass) {
    KX_Core::s_eGameState = KX_Core::GAME_STATE_FRONTEND;
    KX_Menus::s_bReadyToQuit = true;
    const std::vector<std::string> calls = TracePass();
    EXPECT_EQ(calls.back(), "<stop>");
    // The list ends with the five tail calls and the marker, so end() - 6 up to end() - 1 is
    // exactly the tail.
    const std::vector<std::string> tail(calls.end() - 6, calls.end() - 1);
    EXPECT_EQ(tail, kPassTail);
    // The flag is never cleared.
    KX_Menus::s_bReadyToQuit = false;
    // The menus' flag is down again here, so the stop comes from what the first pass remembered.
    EXPECT_EQ(TracePass().back(), "<stop>");
}

TEST_F(KXCoreMainLoop, LogoVideosSuppressTheFrontEndPicture) {
    KX_Core::s_eGameState = KX_Core::GAME_STATE_FRONTEND;
    KX_Menus::s_bDisplayingLogoFMVs = true;
    const std::vector<std::string> calls = TracePass();
    // Searching for the prefix covers BeginFrame, EndFrame and the overlay at once, without fixing
    // the other calls of the pass.
    for (const std::string& call : calls) {
        EXPECT_EQ(call.find("Tavik_Render::"), std::string::npos) << call;
    }
}

TEST(KXCoreStartUp, EarlyInitialiseInstallsTheParserAndDrawsOneLoadingFrame) {
    // The parser pointer and the scale flag start at the opposite of what is expected, so the
    // checks at the end show that EarlyInitialise changed them.
    Tavik_ChunkLoading_System::s_pfnProjectChunkParser = nullptr;
    Tavik_Font_System::s_bUsePlatformYScaleFactor = true;
    Tavik_CallTrace::Clear();
    Tavik_CallTrace::Enable(true);
    KX_Core::EarlyInitialise();
    Tavik_CallTrace::Enable(false);
    std::vector<std::string> calls;
    for (uint32_t index = 0; index < Tavik_CallTrace::GetCount(); ++index) {
        calls.emplace_back(Tavik_CallTrace::Get(index));
    }
    // The parser is installed before any file is loaded, and the three graphics files are in
    // before the frame begins. The other languages are loaded after EndFrame, so the loading frame
    // does not wait for them.
    const std::vector<std::string> expected = {
        "SetProjectSpecificChunkParser(KX_ChunkParser)",
        "KX_Menus::Initialise()",
        "KX_Core::Platform_EarlyInitialise()",
        "KX_OptionsMenu::ChangeLanguage(language)",
        "Tavik_Texture_Management::LoadTavikFileUsingResetGroup(\"graphics\\\\gfx.tvkBE\", kStartupResetGroup)",
        "Tavik_Texture_Management::LoadTavikFileUsingResetGroup(\"graphics\\\\buttons.tvkBE\", kStartupResetGroup)",
        "Tavik_Texture_Management::LoadTavikFileUsingResetGroup(\"graphics\\\\tools_fonts.tvkBE\", "
        "kStartupResetGroup)",
        "Tavik_Render::BeginFrame()",
        "Tavik_Render::Platform_FlushDisplay()",
        "Tavik_Render::EndFrame()",
        "KX_OptionsMenu::LoadOtherLanguageFiles()",
    };
    EXPECT_EQ(calls, expected);
    EXPECT_EQ(Tavik_ChunkLoading_System::s_pfnProjectChunkParser, &KX_ChunkParser);
    EXPECT_FALSE(Tavik_Font_System::s_bUsePlatformYScaleFactor);
}

// s_uLevel counts from 0 and the file names from 1, with two digits: level 12 gives level_13. Game
// type 1 switches the prefix to mp_.
TEST(KXCoreLevels, LevelFileNamesNumberFromOne) {
    struct Case {
        int32_t gameType;
        uint32_t level;
        const char16_t* expected;
    };
    const Case cases[] = {
        {0, 0, u"envs\\level_01.wii"},
        {0, 12, u"envs\\level_13.wii"},
        {1, 2, u"envs\\mp_03.wii"},
    };
    for (const Case& c : cases) {
        KX_Settings::s_eGameType = c.gameType;
        KX_Settings::s_uLevel = c.level;
        // Both sides become strings so that the text is compared and not the pointers.
        EXPECT_EQ(std::u16string(KX_Core::PlatformGetLevelFileName()), std::u16string(c.expected));
    }
    KX_Settings::s_eGameType = 0;
    KX_Settings::s_uLevel = 0;
}

// Leaving a level puts the clock back at 0: the wave SandRs' shared shout times must go with it.
TEST(KXCoreLevels, LeavingALevelForgetsTheSAndRsShoutTimes) {
    // Both times lie just ahead of the clock at 149. If they outlived the reset to 0, the next
    // battle cry would be due 150 later instead of 1.
    KX_ClientEntity_WaveNPC_SandR::s_fNextBattleCryTime = 150.0f;
    KX_ClientEntity_WaveNPC_SandR::s_fNextGruntTime = 151.0f;
    Tavik_Timers::s_fLocalScaledTime = 149.0f;
    EXPECT_TRUE(KX_Core::UnloadLevel());
    EXPECT_EQ(Tavik_Timers::s_fLocalScaledTime, 0.0f);
    EXPECT_EQ(KX_ClientEntity_WaveNPC_SandR::s_fNextBattleCryTime, 0.0f);
    EXPECT_EQ(KX_ClientEntity_WaveNPC_SandR::s_fNextGruntTime, 0.0f);
}

TEST(KXCoreLevels, DebugLevelSelectSetsOnlyStoryLevelsOneToThirteen) {
    struct Case {
        const char* path;
        uint32_t expectedLevel;
    };
    const Case cases[] = {
        {"envs\\level_01.wii", 0},
        {"ENVS\\LEVEL_08.WII", 7},  // decimal, and case-folded
        {"envs\\level_09.wii", 8},
        {"envs\\level_13.wii", 12},
        {"envs\\level_14.wii", 5},  // out of range: unchanged
        {"envs\\level_00.wii", 5},
        {"envs\\mp_02.wii", 5},
    };
    for (const Case& c : cases) {
        // None of the accepted rows gives 5 (they give 0, 7, 8 and 12), so finding 5 afterwards
        // means the path left the level alone.
        KX_Settings::s_uLevel = 5;
        KX_Core::ForceNextLevelForDbgLevelSelect(c.path);
        EXPECT_EQ(KX_Settings::s_uLevel, c.expectedLevel) << c.path;
        // This holds for the refused paths too: a multiplayer or out-of-range file is still
        // remembered, only the story level number stays as it was.
        EXPECT_NE(g_szLevelFilePathForDbgLevelSelect[0], '\0') << "the path is kept for the next load";
    }
    // The buffer is global, so it is emptied to keep the last path from steering a level load in a
    // later test.
    g_szLevelFilePathForDbgLevelSelect[0] = '\0';
    KX_Settings::s_uLevel = 0;
}

}  // namespace KX_Core_test_scope
}  // namespace
