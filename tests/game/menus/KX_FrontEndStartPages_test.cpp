// The pages of the start-up sequence through the front-end driver: the logo page with its picture and
// two videos, the press-start page's choice of the next page, and the main menu's options.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/Tavik_UserInput.h"
#include "engine/render/Tavik_Camera.h"
#include "game/menus/KX_InitialMenu.h"
#include "game/menus/KX_LogoLayer.h"
#include "game/menus/KX_Menu_Main.h"
#include "game/menus/KX_WarningMenu.h"
#include "tests/game/menus/MenusTestSupport.h"
#include "tests/game/menus/WidgetTestSupport.h"

namespace {
namespace KX_FrontEndStartPages_test_scope {

using menus_test::MenusTest;

// One call of the playback hook. The last field is the state of KX_Menus::s_bDisplayingLogoFMVs
// during that call, which can't be read afterwards because the sequence has cleared it by the time
// a test looks.
struct Video {
    std::string name;
    std::string folder;
    bool storyVideo;
    bool skippable;
    bool logoVideosFlag;
    // The defaulted comparison goes field by field, so a whole recorded sequence can be checked
    // against an expected vector at once, including its count and order.
    bool operator==(const Video&) const = default;
};

// A global, since the hook is a plain function pointer and has no object to write to. SetUp
// empties it, or a test would see the videos of the one before.
std::vector<Video> g_axVideos;

// Takes the place of KX_Menus::PlayFMV and returns at once, so a video costs no playing time in
// the frame counts below. The argument order must match what the logo page passes through
// s_pfnPlayVideo.
void RecordVideo(const char* name, const char* folder, bool storyVideo, bool skippable) {
    g_axVideos.push_back({name, folder, storyVideo, skippable, KX_Menus::s_bDisplayingLogoFMVs});
}

class FrontEndStartPagesTest : public MenusTest {
protected:
    // The hook goes in after the base set-up and before the test body starts the sequence, so the
    // logo page finds it at its first video.
    void SetUp() override {
        MenusTest::SetUp();
        g_axVideos.clear();
        KX_LogoLayer::s_pfnPlayVideo = &RecordVideo;
    }
    // Runs even when an ASSERT has left the test early. The key flags, the hook and the game flow
    // state are statics that outlive the fixture, so a held key or the recorder would otherwise
    // carry over into later tests.
    void TearDown() override {
        PressAnyKey(false);
        KX_LogoLayer::s_pfnPlayVideo = KX_Menus::PlayFMV;
        KX_Connection::s_eGameflowState = KX_GAMEFLOW_IDLE;
        MenusTest::TearDown();
    }

    // Fakes the key through the two debounce flags, without a device. Nothing here lets the key go
    // by itself: a test that passes true holds it until it passes false or TearDown does.
    static void PressAnyKey(bool pressed) {
        Tavik_UserInput::s_bDebouncedAnyKeyPressedHasBeenEvaluated = pressed;
        Tavik_UserInput::s_bDebouncedAnyKeyHasBeenPressed = pressed;
    }
    // Static, so the lambdas without captures given to FramesUntil can call it. The cast is
    // unchecked and holds only while the page under KX_MENUPAGE_LOGO is a KX_LogoLayer.
    static KX_LogoLayer* Logo() { return static_cast<KX_LogoLayer*>(KX_Menus::GetPage(KX_MENUPAGE_LOGO)); }
};

// ---- Logo page ---------------------------------------------------------------------------------------

TEST_F(FrontEndStartPagesTest, ThePictureFadesInAndOutOverSixSeconds) {
    // Three seconds up and three down: 1.5 / 3 = 0.5 on the way in, (6 - 4.5) / 3 = 0.5 on the way
    // out. At 7 s the falling line would give -1/3, so the row checks that the fade stops at 0.
    struct Case {
        float timer;
        float fade;
    } const cases[] = {{0.0f, 0.0f}, {1.5f, 0.5f}, {3.0f, 1.0f}, {4.5f, 0.5f}, {6.0f, 0.0f}, {7.0f, 0.0f}};
    for (const Case& c : cases) {
        EXPECT_NEAR(KX_LogoLayer::GetFadeForTime(c.timer), c.fade, 1e-6f) << c.timer;
    }
}

TEST_F(FrontEndStartPagesTest, WithoutInputThePictureThenTheTwoVideosPlay) {
    KX_Menus::HandleFrontendLoadSequence(KX_MENUPAGE_NONE);
    ASSERT_EQ(TopPage(), KX_MENUPAGE_LOGO);
    EXPECT_FALSE(Tavik_MenuSystem::s_bRenderInputDevices) << "no pointer over the logos";
    // The frames are counted from the active phase, so the page's opening transition doesn't eat
    // into the 23 below.
    ASSERT_TRUE(FramesUntil([] { return Logo()->m_ePhase == TAVIK_MENULAYER_ACTIVE; }));
    // The picture's six seconds (24 frames) pass before the first video.
    Frames(23);
    // At 0.25 s a frame, 23 frames make 5.75 s, one frame short of the picture's end.
    EXPECT_TRUE(g_axVideos.empty());
    EXPECT_EQ(Logo()->m_uLogoIndex, 0u);
    // Ten frames cover the picture's last frame, both videos and the change of page, as the
    // recorder takes no time.
    ASSERT_TRUE(FramesUntil([] { return TopPage() != KX_MENUPAGE_LOGO; }, 10));
    // The final true in both rows says that the logo video flag was up while the hook ran; the
    // check after the sequence then finds it down again.
    const std::vector<Video> expected = {
        {"kodar", "splash", false, true, true},
        {"prologue", "cutscene", true, true, true},
    };
    EXPECT_EQ(g_axVideos, expected);
    EXPECT_EQ(TopPage(), KX_MENUPAGE_INITIAL);
    EXPECT_FALSE(KX_Menus::s_bDisplayingLogos);
    EXPECT_FALSE(KX_Menus::s_bDisplayingLogoFMVs);
    EXPECT_TRUE(Tavik_MenuSystem::s_bRenderInputDevices);
}

TEST_F(FrontEndStartPagesTest, AKeySkipsThePictureOnlyAfterHalfASecond) {
    KX_Menus::HandleFrontendLoadSequence(KX_MENUPAGE_NONE);
    ASSERT_TRUE(FramesUntil([] { return Logo()->m_ePhase == TAVIK_MENULAYER_ACTIVE; }));
    // The key goes down before the picture's time has run and stays down, so what delays the skip
    // is the half second and not a missing press.
    PressAnyKey(true);
    // Held from the start: the picture stays up to half a second, and goes in the first frame after.
    while (Logo()->m_fTimer < 0.5f) {
        // The frame that brings the timer to exactly 0.5 still passes through this check with
        // index 0, so reaching the limit isn't enough to skip.
        Frame();
        EXPECT_EQ(Logo()->m_uLogoIndex, 0u) << Logo()->m_fTimer;
    }
    // Exact comparison is sound here: steps of 0.25 have no rounding error in binary, and two of
    // them give 0.5.
    EXPECT_EQ(Logo()->m_fTimer, 0.5f);
    EXPECT_TRUE(g_axVideos.empty());
    Frame();
    EXPECT_EQ(Logo()->m_uLogoIndex, 1u);
    // Released before going on, so the held key has no part in how the videos and the next page
    // follow.
    PressAnyKey(false);
    ASSERT_TRUE(FramesUntil([] { return TopPage() == KX_MENUPAGE_INITIAL; }, 3));
    EXPECT_EQ(g_axVideos.size(), 2u) << "the videos still play";
}

TEST_F(FrontEndStartPagesTest, ThePictureIsDrawnFadedInTheRectangleOfTheScreenShape) {
    KX_Menus::HandleFrontendLoadSequence(KX_MENUPAGE_NONE);
    KX_LogoLayer* logo = Logo();
    ASSERT_NE(logo, nullptr);
    // The aspect ratio is a static shared with other rendering code, so the test puts the old
    // value back at its end.
    const float savedAspect = Tavik_Camera::s_fPhysicalScreenXOverYAspectRatio;
    // Corners are written as origin plus size: the wide screen gives 43 + 554 = 597 for the right
    // edge, the 4:3 screen 53 + 534 = 587.
    struct Case {
        float aspect;
        float left, top, right, bottom;
    } const cases[] = {{16.0f / 9.0f, 43, 50, 43 + 554, 50 + 380}, {4.0f / 3.0f, 53, 57, 53 + 534, 57 + 366}};
    for (const Case& c : cases) {
        Tavik_Camera::s_fPhysicalScreenXOverYAspectRatio = c.aspect;
        // Set by hand and drawn without a frame update in between, so the timer can't replace the
        // fade before Render uses it.
        logo->m_fFade = 0.5f;
        // Made anew for each shape, so the last quad in it comes from this Render call.
        const widget_test::QuadLog log;
        logo->Render();
        ASSERT_FALSE(log.m_axQuads.empty());
        // The picture is the last quad drawn; others may come before it, so the count isn't
        // checked.
        const widget_test::Drawn& picture = log.m_axQuads.back();
        EXPECT_EQ(picture.left, c.left);
        EXPECT_EQ(picture.top, c.top);
        EXPECT_EQ(picture.right, c.right);
        EXPECT_EQ(picture.bottom, c.bottom);
        // 127.5 becomes 128, which is 0x80 in the top byte over plain white; cutting off the
        // fraction would give 0x7F.
        EXPECT_EQ(picture.colour, 0x80FFFFFFu) << "alpha 255 x 0.5 rounds up";
    }
    Tavik_Camera::s_fPhysicalScreenXOverYAspectRatio = savedAspect;
}

// ---- Press-start page ---------------------------------------------------------------------------------------

// Back in the front end after a game, the sequence runs from the menu background through the
// press-start page, which picks the page to open.
TEST_F(FrontEndStartPagesTest, ThePressStartPagePicksThePageAfterAGame) {
    // Several rows differ in one input, which shows what decides. Level 5 against 12 turns the
    // debriefing into the mini credits, Connected against Idle turns it into the main menu, and
    // creditsLoading turns the mini credits into the credits page.
    struct Case {
        const char* name;
        int32_t gameType;
        int32_t levelStatus;
        uint32_t level;
        bool creditsLoading;
        KX_GAMEFLOW_STATE flow;
        int32_t page;
    } const cases[] = {
        // A completed story level leaves the flow in Connected (Unloading leads there), between levels.
        {"story level 5 completed: the debriefing", 0, 1, 5, false, KX_GAMEFLOW_CONNECTED, KX_MENUPAGE_DEBRIEF_BASE},
        {"level 0 completed: the debriefing", 0, 1, 0, false, KX_GAMEFLOW_CONNECTED, KX_MENUPAGE_DEBRIEF_BASE},
        {"the last level completed: the mini credits", 0, 1, 12, false, KX_GAMEFLOW_CONNECTED,
         KX_MENUPAGE_MINI_CREDITS},
        {"completed, but the game was shut down to idle: the main menu", 0, 1, 5, false, KX_GAMEFLOW_IDLE,
         KX_MENUPAGE_MAIN},
        {"story game quit: the main menu", 0, 0, 5, false, KX_GAMEFLOW_IDLE, KX_MENUPAGE_MAIN},
        {"the credits environment is loading", 0, 1, 12, true, KX_GAMEFLOW_CONNECTED, KX_MENUPAGE_CREDITS},
        {"multiplayer game without a reason: the main menu", 1, 1, 3, false, KX_GAMEFLOW_CONNECTED, KX_MENUPAGE_MAIN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share the driver's static state, so it is reset before the row's own values go
        // in.
        ResetDriver();
        KX_Settings::DeleteAllPlayerProfiles();
        KX_Settings::SetPlayerProfile(new KX_PlayerProfile(0, true), 0);
        KX_Settings::s_eGameType = c.gameType;
        KX_Settings::s_uLevel = c.level;
        KX_Game_Core::s_eLevelStatus = c.levelStatus;
        KX_Menus::s_bLoadingCreditsEnvironment = c.creditsLoading;
        KX_Connection::s_eGameflowState = c.flow;
        KX_Menus::RequestMenuGroups(KX_Menus::kMenuGroupsFrontEnd);
        // Must be set before the call below, which reads it to choose its step. Without it the
        // sequence would start at the logo page, as in the logo tests.
        KX_Menus::s_uNextMenuInSequence = KX_Menus::kSeqLoadBackground;
        KX_Menus::HandleFrontendLoadSequence(KX_MENUPAGE_NONE);
        EXPECT_EQ(TopPage(), KX_MENUPAGE_INITIAL);
        // No key is pressed here: after a game the page moves on by itself.
        ASSERT_TRUE(FramesUntil([] { return TopPage() != KX_MENUPAGE_INITIAL; }));
        EXPECT_EQ(TopPage(), c.page);
        EXPECT_EQ(KX_InitialMenu::s_eNextPage, KX_MENUPAGE_MAIN) << "the choice is used once";
        // Pages, groups, the credits flag and the level status are put back for the next row. Game
        // type, level and flow need no reset, since every row sets them.
        menu_test::CloseEverything();
        KX_Menus::RequestMenuGroups(0);
        KX_Menus::s_bLoadingCreditsEnvironment = false;
        KX_Game_Core::s_eLevelStatus = 0;
    }
}

TEST_F(FrontEndStartPagesTest, AMultiplayerGameThatEndedWithAReasonShowsItsMessageFirst) {
    // The dialog depends on the reason and not on whether there is text: three rows expect a
    // dialog with an empty message, while 107 goes straight to the main menu.
    struct Case {
        const char* name;
        int32_t reason;
        bool dialog;
    } const cases[] = {
        {"server full", 8, true},
        {"server shut down", 2, true},
        {"join without data", 105, true},
        {"level failed to load", 102, true},
        // This console has no text for a time-out or a pulled cable, but still shows their dialog.
        {"timed out: an empty text", 11, true},
        {"timed out while joining: an empty text", 103, true},
        {"network cable pulled: an empty text", 114, true},
        {"a reason without a message", 107, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetDriver();
        KX_Settings::DeleteAllPlayerProfiles();
        KX_Settings::SetPlayerProfile(new KX_PlayerProfile(0, true), 0);
        KX_Settings::s_eGameType = 1;
        KX_Connection::s_iTerminationReason = c.reason;
        KX_Menus::RequestMenuGroups(KX_Menus::kMenuGroupsFrontEnd);
        KX_Menus::s_uNextMenuInSequence = KX_Menus::kSeqLoadBackground;
        KX_Menus::HandleFrontendLoadSequence(KX_MENUPAGE_NONE);
        ASSERT_TRUE(FramesUntil([] { return TopPage() != KX_MENUPAGE_INITIAL; }));
        if (c.dialog) {
            EXPECT_EQ(TopPage(), KX_MENUPAGE_WARNING);
            EXPECT_EQ(KX_WarningMenu::s_eDialogType, KX_DIALOG_OK);
            // The press-start page is the caller, so it is the one that carries on to the main
            // menu once the dialog is answered.
            EXPECT_EQ(KX_WarningMenu::s_pxCallingMenu, KX_Menus::GetPage(KX_MENUPAGE_INITIAL));
            // Has to be an ASSERT, because building a u16string from a null pointer is undefined.
            ASSERT_NE(KX_WarningMenu::s_wszMessage, nullptr);
            EXPECT_EQ(std::u16string(KX_WarningMenu::s_wszMessage),
                      std::u16string(KX_InitialMenu::GetMultiplayerMessage(c.reason)));
            Frames(2);
            EXPECT_EQ(TopPage(), KX_MENUPAGE_WARNING) << "waits for the answer";
            ASSERT_TRUE(FramesUntil([] { return KX_Menus::GetPage(KX_MENUPAGE_WARNING)->m_ePhase ==
                                                TAVIK_MENULAYER_ACTIVE; }));
            // Calls the item's action directly on the page, without input, after the dialog has
            // finished opening.
            ASSERT_TRUE(KX_Menus::GetPage(KX_MENUPAGE_WARNING)->DoItemAction(KX_WarningMenu::kItemAccept));
            ASSERT_TRUE(FramesUntil([] { return TopPage() == KX_MENUPAGE_MAIN; }));
        } else {
            EXPECT_EQ(TopPage(), KX_MENUPAGE_MAIN);
        }
        // The press-start page, closed at once, leaves the stack in the next update.
        EXPECT_TRUE(FramesUntil([] { return Stack() == std::vector<int32_t>({KX_MENUPAGE_MENU_BACK, KX_MENUPAGE_MAIN}); },
                                2));
        menu_test::CloseEverything();
        KX_Menus::RequestMenuGroups(0);
        // Back to no reason, or a later multiplayer case would open a dialog it doesn't expect.
        KX_Connection::s_iTerminationReason = 0;
    }
}

TEST_F(FrontEndStartPagesTest, BackFromTheAttractVideoTheGameIsAStoryGameAgain) {
    KX_Settings::SetPlayerProfile(new KX_PlayerProfile(0, true), 0);
    // Multiplayer is set first so the change back to 0 can be seen. A message dialog would wait
    // for an answer and keep the main menu from reaching the top, so the wait below also shows
    // that none opens.
    KX_Settings::s_eGameType = 1;
    KX_Connection::s_iTerminationReason = KX_Connection::TERMINATION_ATTRACT_VIDEO;
    KX_Menus::RequestMenuGroups(KX_Menus::kMenuGroupsFrontEnd);
    KX_Menus::s_uNextMenuInSequence = KX_Menus::kSeqLoadBackground;
    KX_Menus::HandleFrontendLoadSequence(KX_MENUPAGE_NONE);
    ASSERT_TRUE(FramesUntil([] { return TopPage() == KX_MENUPAGE_MAIN; }));
    EXPECT_EQ(KX_Settings::s_eGameType, 0);
}

// ---- Main menu ----------------------------------------------------------------------------------------------

TEST_F(FrontEndStartPagesTest, TheMainMenuOffersProfilesOnlyWhenTheyAreStored) {
    // With saving off, string 68 drops out and 535 moves from fifth to fourth place, so the list
    // closes up without a gap.
    struct Case {
        bool loadSaveDisabled;
        std::vector<int32_t> strings;
    } const cases[] = {
        {false, {56, 57, 58, 68, 535}},
        {true, {56, 57, 58, 535}},
    };
    KX_Menus::RequestMenuGroups(KX_Menus::kMenuGroupsFrontEnd);
    auto* mainMenu = static_cast<KX_Menu_Main*>(KX_Menus::GetPage(KX_MENUPAGE_MAIN));
    ASSERT_NE(mainMenu, nullptr);
    for (const Case& c : cases) {
        // Set before LoadPage, as the options are built while the page loads; a change afterwards
        // wouldn't be seen by this check.
        KX_ProfileSystem::s_bLoadSaveDisabled = c.loadSaveDisabled;
        ASSERT_TRUE(KX_Menus::LoadPage(KX_MENUPAGE_MAIN));
        std::vector<int32_t> strings;
        // Reads up to m_uNumOptions and no further: the second pass has four options where the
        // first had five.
        for (uint32_t i = 0; i < mainMenu->m_uNumOptions; ++i) {
            strings.push_back(mainMenu->m_axOptions[i].m_iStringId);
        }
        EXPECT_EQ(strings, c.strings) << (c.loadSaveDisabled ? "saving off" : "saving on");
        EXPECT_EQ(mainMenu->m_iTitleId, 593);
        EXPECT_EQ(mainMenu->m_pxBackAction, &mainMenu->m_xDoNothingAction) << "never goes back";
        menu_test::CloseEverything();
    }
    KX_ProfileSystem::s_bLoadSaveDisabled = true;
}

TEST_F(FrontEndStartPagesTest, MainMenuItemsSetUpTheGameAndOpenTheirPages) {
    ReachMainMenu();
    Tavik_MenuLayer* mainMenu = KX_Menus::GetPage(KX_MENUPAGE_MAIN);
    // Both settings start at the opposite of what single player needs, so the checks can't pass on
    // leftover values.
    KX_Settings::s_eGameType = 1;
    KX_Settings::s_bIsServer = false;
    ASSERT_TRUE(mainMenu->DoItemAction(KX_Menu_Main::MAIN_ITEM_SINGLE_PLAYER));
    EXPECT_EQ(KX_Settings::s_eGameType, 0);
    EXPECT_TRUE(KX_Settings::s_bIsServer);
    ASSERT_TRUE(FramesUntil([] { return TopPage() == KX_MENUPAGE_SINGLE_PLAYER; }));

    // Leaving the main menu stops the attract timer.
    KX_Menus::s_bEnableAttractMode = true;
    // Called directly to test the hook alone; the flag is raised first so that its clearing shows.
    mainMenu->OnDeactivate();
    EXPECT_FALSE(KX_Menus::s_bEnableAttractMode);
}

}  // namespace KX_FrontEndStartPages_test_scope
}  // namespace
