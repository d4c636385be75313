#include "game/menus/KX_Menus.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "console/flash.h"
#include "engine/render/Tavik_Viewport.h"
#include "engine/sound/Tavik_MetaMusic_System.h"
#include "engine/sound/Tavik_Phonon_System.h"
#include "game/core/KX_ProfileSystem.h"
#include "game/menus/KX_CheatMenu.h"
#include "game/menus/KX_GameOverScreen.h"
#include "game/menus/KX_MessageBoxMenu.h"
#include "game/menus/KX_MenuBackLayer.h"
#include "game/menus/KX_PauseMenu.h"
#include "game/menus/KX_StdMenu.h"
#include "game/menus/KX_WarningMenu.h"
#include "tests/engine/text/TextTestSupport.h"
#include "tests/game/menus/MenusTestSupport.h"
#include "tools/lib/ScratchDisc.h"

namespace {
namespace KX_Menus_test_scope {

using menus_test::MenusTest;

std::set<int32_t> Pages(std::initializer_list<std::initializer_list<int32_t>> groups) {
    std::set<int32_t> pages;
    for (const auto& group : groups) {
        pages.insert(group.begin(), group.end());
    }
    return pages;
}

const std::initializer_list<int32_t> kStatic = {25};
const std::initializer_list<int32_t> kCommon = {3, 9, 12, 14, 15, 18, 19, 20, 22, 24};
const std::initializer_list<int32_t> kFrontEnd = {2,  4,  5,  6,  7,  8,  10, 11, 16, 17, 23, 30, 31, 35,
                                                   45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 87, 88, 89};
const std::initializer_list<int32_t> kInGame = {27, 28, 29, 57, 58, 59, 60};
const std::initializer_list<int32_t> kMultiplayer = {33, 34, 37, 38, 39, 40, 41, 42};

// The pages of the groups (the level-select page, made once for the whole run, is left out).
std::set<int32_t> PresentPages() {
    std::set<int32_t> pages;
    for (int32_t id = KX_MENUPAGE_DBG_LEVEL_SELECT + 1; id < KX_MENUPAGE_COUNT; ++id) {
        if (KX_Menus::s_apxPages[id] != nullptr) {
            pages.insert(id);
            EXPECT_EQ(KX_Menus::GetPageID(KX_Menus::s_apxPages[id]), id);
        }
    }
    return pages;
}

// ---- Page groups -------------------------------------------------------------------------------------------

TEST_F(MenusTest, MenuGroupsCreateAndDeleteExactlyTheirPages) {
    struct Step {
        int32_t gameType;
        uint32_t flags;
        bool changed;
        std::set<int32_t> pages;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"front end", {{0, 3, true, Pages({kStatic, kCommon, kFrontEnd})}}},
        {"front end, online", {{0, 11, true, Pages({kStatic, kCommon, kFrontEnd})}}},
        {"front end to play",
         {{0, 3, true, Pages({kStatic, kCommon, kFrontEnd})}, {0, 5, true, Pages({kStatic, kCommon, kInGame})}}},
        {"play back to the front end",
         {{0, 5, true, Pages({kStatic, kCommon, kInGame})}, {0, 3, true, Pages({kStatic, kCommon, kFrontEnd})}}},
        {"the same groups twice", {{0, 3, true, Pages({kStatic, kCommon, kFrontEnd})},
                                   {0, 3, false, Pages({kStatic, kCommon, kFrontEnd})}}},
        {"multiplayer pages follow the game type even when the groups stay",
         {{1, 3, true, Pages({kStatic, kCommon, kFrontEnd, kMultiplayer})},
          {0, 3, false, Pages({kStatic, kCommon, kFrontEnd})}}},
        {"shutdown", {{1, 5, true, Pages({kStatic, kCommon, kInGame, kMultiplayer})}, {0, 0, true, Pages({kStatic})}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const Step& step : c.steps) {
            KX_Settings::s_eGameType = step.gameType;
            EXPECT_EQ(KX_Menus::RequestMenuGroups(step.flags), step.changed);
            EXPECT_EQ(PresentPages(), step.pages);
        }
        KX_Settings::s_eGameType = 0;
        KX_Menus::RequestMenuGroups(0);
    }
}

TEST_F(MenusTest, RequestingTheSameGroupsKeepsThePages) {
    KX_Menus::RequestMenuGroups(3);
    Tavik_MenuLayer* mainMenu = KX_Menus::GetPage(KX_MENUPAGE_MAIN);
    KX_Menus::RequestMenuGroups(11);
    EXPECT_EQ(KX_Menus::GetPage(KX_MENUPAGE_MAIN), mainMenu);
}

TEST_F(MenusTest, EachGroupMakesThePageClassOfEveryId) {
    KX_Menus::RequestMenuGroups(3);
    for (int32_t id : {KX_MENUPAGE_LOAD_GAME, KX_MENUPAGE_OPTIONS, KX_MENUPAGE_AUDIO, KX_MENUPAGE_VIDEO_SETTINGS,
                       KX_MENUPAGE_CONFIRM, KX_MENUPAGE_PLAYER_SETTINGS, KX_MENUPAGE_TEXT_ENTRY, KX_MENUPAGE_WARNING}) {
        Tavik_MenuLayer* page = KX_Menus::GetPage(id);
        ASSERT_NE(page, nullptr) << id;
        EXPECT_NE(dynamic_cast<KX_StdMenuBase*>(page), nullptr) << id;
    }
    EXPECT_EQ(KX_Menus::GetPage(KX_MENUPAGE_MESSAGE_BOX), &KX_Menus::s_xMessageBoxMenu);
    KX_Menus::RequestMenuGroups(5);
    const struct {
        int32_t id;
        bool (*isItsClass)(Tavik_MenuLayer*);
    } inGame[] = {
        {KX_MENUPAGE_MENU_BACK, [](Tavik_MenuLayer* page) { return dynamic_cast<KX_MenuBackLayer*>(page) != nullptr; }},
        {KX_MENUPAGE_PAUSE, [](Tavik_MenuLayer* page) { return dynamic_cast<KX_PauseMenu*>(page) != nullptr; }},
        {KX_MENUPAGE_CAMPAIGN_DEATH,
         [](Tavik_MenuLayer* page) { return dynamic_cast<KX_GameOverScreen*>(page) != nullptr; }},
        {KX_MENUPAGE_CAMPAIGN_FAILED,
         [](Tavik_MenuLayer* page) { return dynamic_cast<KX_GameOverScreen*>(page) != nullptr; }},
        {KX_MENUPAGE_CHEATS, [](Tavik_MenuLayer* page) { return dynamic_cast<KX_CheatMenu*>(page) != nullptr; }},
    };
    for (const auto& row : inGame) {
        Tavik_MenuLayer* page = KX_Menus::GetPage(row.id);
        ASSERT_NE(page, nullptr) << row.id;
        EXPECT_TRUE(row.isItsClass(page)) << row.id;
    }
}

TEST_F(MenusTest, DeletingAGroupTakesItsPagesOffTheLayerStack) {
    // The pause pages' group, in play (where the bottom layer loads no menu world).
    KX_Core::s_eGameState = KX_Core::GAME_STATE_INGAME;
    KX_Core::s_ePendingGameState = KX_Core::GAME_STATE_INGAME;
    KX_Menus::RequestMenuGroups(5);
    ASSERT_TRUE(KX_Menus::LoadPage(KX_MENUPAGE_MENU_BACK));
    ASSERT_TRUE(KX_Menus::LoadPage(KX_MENUPAGE_PAUSE));
    KX_Menus::RequestMenuGroups(3);
    EXPECT_EQ(Stack(), std::vector<int32_t>({KX_MENUPAGE_MENU_BACK}));
    Frames(2);
    EXPECT_EQ(Stack(), std::vector<int32_t>({KX_MENUPAGE_MENU_BACK}));
}

// ---- Start-up sequence ------------------------------------------------------------------------------------

TEST_F(MenusTest, StartUpSequenceRunsFromTheLogoToItsTargetPage) {
    struct Case {
        const char* name;
        bool profile;
        bool loadSaveDisabled;
        int32_t finalPage;
        bool defaultProfileMade;
    };
    const Case cases[] = {
        {"profile in slot 0", true, false, KX_MENUPAGE_MAIN, false},
        {"no profile, saving off: a default profile", false, true, KX_MENUPAGE_MAIN, true},
        // The page puts an unnamed profile in the slot and waits for the player to name it.
        {"no profile: the profile page waits for a name", false, false, KX_MENUPAGE_PROFILE, true},
    };
    // The profile page stores what it makes in a folder of the test's own.
    const tools::ScratchDisc saveFolder;
    console::flash::SetFolder(saveFolder.Path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetDriver();
        KX_ProfileSystem::Reset();
        KX_Settings::DeleteAllPlayerProfiles();
        KX_PlayerProfile* profile = c.profile ? new KX_PlayerProfile(0, true) : nullptr;
        if (profile != nullptr) {
            KX_Settings::SetPlayerProfile(profile, 0);
        }
        KX_ProfileSystem::s_bLoadSaveDisabled = c.loadSaveDisabled;

        using State = std::pair<uint32_t, int32_t>;  // sequence state, top page
        std::vector<State> states;
        bool logosUpWhileLogoShown = true;
        KX_Menus::HandleFrontendLoadSequence(KX_MENUPAGE_NONE);
        for (int frame = 0; frame < 60; ++frame) {
            const State state{KX_Menus::s_uNextMenuInSequence, TopPage()};
            if (states.empty() || states.back() != state) {
                states.push_back(state);
            }
            if (TopPage() == KX_MENUPAGE_LOGO && !KX_Menus::s_bDisplayingLogos) {
                logosUpWhileLogoShown = false;
            }
            Frame();
        }
        const std::vector<State> expected = {{4, KX_MENUPAGE_LOGO}, {7, KX_MENUPAGE_INITIAL}, {7, c.finalPage}};
        EXPECT_EQ(states, expected);
        EXPECT_TRUE(logosUpWhileLogoShown);
        EXPECT_FALSE(KX_Menus::s_bDisplayingLogos);
        EXPECT_EQ(Stack(), std::vector<int32_t>({KX_MENUPAGE_MENU_BACK, c.finalPage}));

        KX_PlayerProfile* slot0 = KX_Settings::GetPlayerProfile(0);
        if (c.profile) {
            EXPECT_EQ(slot0, profile);
        } else {
            EXPECT_EQ(slot0 != nullptr, c.defaultProfileMade);
        }
        if (!c.profile && !c.loadSaveDisabled) {
            EXPECT_EQ(KX_ProfilePage::s_iNextTitle, 99);
            ASSERT_NE(KX_ProfilePage::s_pxReturnAction, nullptr);
            EXPECT_EQ(KX_ProfilePage::s_pxReturnAction->m_uType, KX_MENUACTION_GOTO_PAGE);
            EXPECT_EQ(KX_ProfilePage::s_pxReturnAction->m_uParameter, static_cast<uint32_t>(KX_MENUPAGE_MAIN));
            EXPECT_EQ(KX_ProfileSystem::s_uNumProfiles, 0u) << "nothing is stored before it has a name";
        }
        menu_test::CloseEverything();
        KX_Menus::RequestMenuGroups(0);
    }
    KX_ProfileSystem::Reset();
    console::flash::ResetForTests();
}

// The start-up profile step, run three times as runs of the game would: the first names and stores a
// profile, the second chooses it from the list, and a damaged file waits under its error page for the
// player's choice.
TEST_F(MenusTest, TheStartUpProfileIsStoredThenLoaded) {
    const tools::ScratchDisc saveFolder;
    console::flash::SetFolder(saveFolder.Path());
    KX_ProfileSystem::s_bLoadSaveDisabled = false;
    auto startUp = [] {
        // Each run of the game builds its pages afresh.
        menu_test::CloseEverything();
        KX_Menus::RequestMenuGroups(0);
        ResetDriver();
        KX_Settings::DeleteAllPlayerProfiles();
        KX_ProfileSystem::Reset();
        KX_ProfilePage::ResetStatics();
        KX_Menus::HandleFrontendLoadSequence(KX_MENUPAGE_NONE);
        return FramesUntil([] {
            return TopPage() == KX_MENUPAGE_WII_ERROR_A ||
                   (TopPage() == KX_MENUPAGE_PROFILE && KX_ProfilePage::s_ePhase == KX_ProfilePage::PHASE_LIST_SHOWN);
        });
    };
    auto page = [] { return static_cast<KX_ProfilePage*>(KX_Menus::GetPage(KX_MENUPAGE_PROFILE)); };

    // The first run: the keyboard's name goes to the create entry, which makes and stores the profile.
    ASSERT_TRUE(startUp());
    ASSERT_EQ(page()->m_uNumEntries, 1u);
    std::char_traits<char16_t>::copy(KX_ProfilePage::s_wszTempName, u"Ann", 4);
    Tavik_MenuSystem::HandleMessage(&page()->m_axEntries[0].m_xAction, page());
    ASSERT_TRUE(FramesUntil([] { return TopPage() == KX_MENUPAGE_MAIN; }));
    ASSERT_NE(KX_Settings::GetPlayerProfile(0), nullptr);
    EXPECT_EQ(std::u16string(KX_Settings::GetPlayerProfile(0)->GetName()), u"Ann");
    EXPECT_FALSE(KX_Settings::GetPlayerProfile(0)->m_bChanged);
    const std::string file = saveFolder.Path() + "/profiles.bin";
    ASSERT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(std::filesystem::file_size(file), KX_ProfileSystem::kFileSize);
    menu_test::CloseEverything();

    // The second run: the stored profile, with a setting changed since, is chosen from the list.
    ASSERT_TRUE(KX_ProfileSystem::Platform_LoadProfile(0, 0));
    KX_Settings::GetPlayerProfile(0)->m_iDifficulty = 2;
    ASSERT_TRUE(KX_ProfileSystem::Platform_SaveProfile(0, false));
    ASSERT_TRUE(startUp());
    EXPECT_EQ(KX_ProfileSystem::s_uNumProfiles, 1u);
    ASSERT_EQ(page()->m_uNumEntries, 2u) << "the stored profile and the create entry";
    page()->DoItemAction(0);
    ASSERT_TRUE(FramesUntil([] { return TopPage() == KX_MENUPAGE_MAIN; }));
    ASSERT_NE(KX_Settings::GetPlayerProfile(0), nullptr);
    EXPECT_EQ(KX_Settings::GetPlayerProfile(0)->m_iDifficulty, 2);
    EXPECT_FALSE(KX_Settings::GetPlayerProfile(0)->m_bChanged);
    menu_test::CloseEverything();

    // A damaged file: the error page comes up over the profile page, which waits for the choice; deleting
    // the old file leaves the list with only its create entry.
    std::filesystem::resize_file(file, KX_ProfileSystem::kFileSize - 1);
    ASSERT_TRUE(startUp());
    EXPECT_EQ(TopPage(), KX_MENUPAGE_WII_ERROR_A);
    Frames(3);
    EXPECT_EQ(TopPage(), KX_MENUPAGE_WII_ERROR_A);
    ASSERT_TRUE(KX_Menus::GetPage(KX_MENUPAGE_WII_ERROR_A)->DoItemAction(0));  // delete the profiles
    ASSERT_TRUE(FramesUntil([] {
        return TopPage() == KX_MENUPAGE_PROFILE && KX_ProfilePage::s_ePhase == KX_ProfilePage::PHASE_LIST_SHOWN;
    }));
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(page()->m_uNumEntries, 1u);

    KX_ProfilePage::ResetStatics();
    KX_ProfileSystem::Reset();
    KX_ProfileSystem::s_bLoadSaveDisabled = true;
    console::flash::ResetForTests();
}

TEST_F(MenusTest, AKeyPressSkipsTheLogoOnlyAfterHalfASecond) {
    KX_Menus::HandleFrontendLoadSequence(KX_MENUPAGE_NONE);
    ASSERT_TRUE(FramesUntil([] { return Tavik_MenuSystem::GetLayer(0)->m_ePhase == TAVIK_MENULAYER_ACTIVE; }));
    // Pressed while the picture has been up half a second or less: ignored.
    Tavik_UserInput::s_bDebouncedAnyKeyPressedHasBeenEvaluated = true;
    Tavik_UserInput::s_bDebouncedAnyKeyHasBeenPressed = true;
    Frame();
    EXPECT_EQ(TopPage(), KX_MENUPAGE_LOGO);
    // Skipped three quarters of a second in, well before its time is up; the two videos take a frame each.
    Frames(4);
    EXPECT_EQ(TopPage(), KX_MENUPAGE_INITIAL);
    Tavik_UserInput::s_bDebouncedAnyKeyPressedHasBeenEvaluated = false;
    Tavik_UserInput::s_bDebouncedAnyKeyHasBeenPressed = false;
}

// ---- Delayed requests ---------------------------------------------------------------------------------------

TEST_F(MenusTest, QuitWaitsForThePagesToClose) {
    ReachMainMenu();
    RunAction(KX_MENUACTION_QUIT, KX_Menus::GetPage(KX_MENUPAGE_MAIN));
    EXPECT_EQ(KX_Menus::s_uDelayedRequest, KX_Menus::kRequestQuit);
    Frame();
    EXPECT_FALSE(KX_Menus::ShouldQuit());
    ASSERT_TRUE(FramesUntil([] { return KX_Menus::ShouldQuit(); }));
    EXPECT_FALSE(Tavik_MenuSystem::IsAnyCurrentLayers());
    EXPECT_EQ(KX_Menus::s_uDelayedRequest, KX_Menus::kRequestNone);
}

TEST_F(MenusTest, StartGameClosesThePagesThenAsksTheCoreToStart) {
    ReachMainMenu();
    Tavik_MenuLayer* mainMenu = KX_Menus::GetPage(KX_MENUPAGE_MAIN);
    RunAction(KX_MENUACTION_START_GAME, mainMenu);
    Frame();
    // Going back while the game is starting does nothing.
    EXPECT_TRUE(RunAction(TAVIK_MENUACTION_BACK, mainMenu));
    EXPECT_EQ(mainMenu->m_pxNextLayer, nullptr);
    EXPECT_EQ(mainMenu->m_ePhase, TAVIK_MENULAYER_TRANSITION_OUT);
    EXPECT_FALSE(KX_Menus::s_bShouldStartGame);
    ASSERT_TRUE(FramesUntil([] { return KX_Menus::s_bShouldStartGame; }));
    EXPECT_FALSE(Tavik_MenuSystem::IsAnyCurrentLayers());
    EXPECT_EQ(KX_Menus::s_uDelayedRequest, KX_Menus::kRequestNone);
    EXPECT_EQ(KX_Menus::s_uNextMenuInSequence, KX_Menus::kSeqLoadBackground);
    // Back in the front end the sequence picks up at the menu background.
    KX_Menus::HandleFrontendLoadSequence(KX_MENUPAGE_NONE);
    EXPECT_FALSE(KX_Menus::s_bShouldStartGame);
    EXPECT_EQ(Stack(), std::vector<int32_t>({KX_MENUPAGE_MENU_BACK, KX_MENUPAGE_INITIAL}));
}

TEST_F(MenusTest, TheScreenFadesToBlackAsTheLastPageLeavesAfterStartGame) {
    Tavik_Viewport::Width = 640;
    Tavik_Viewport::Height = 480;
    ReachMainMenu();
    RunAction(KX_MENUACTION_START_GAME, KX_Menus::GetPage(KX_MENUPAGE_MAIN));
    uint32_t lastAlpha = 0;
    int fadingFrames = 0;
    while (Tavik_MenuSystem::IsAnyCurrentLayers() && fadingFrames < 100) {
        Frame();
        if (KX_Menus::s_uDelayedRequest != KX_Menus::kRequestStartGame) {
            break;
        }
        text_test::QuadRecorder recorder;
        KX_Menus::Render();
        ASSERT_FALSE(recorder.m_axQuads.empty());
        // The black screen is drawn over every page, as dark as the top page is faint.
        const text_test::Quad& black = recorder.m_axQuads.back();
        const Tavik_MenuLayer* top = Tavik_MenuSystem::GetLayer(0);
        const float expectedShade = top != nullptr ? 1.0f - top->m_fAlpha : 1.0f;
        EXPECT_EQ(black.m_uColour, Tavik_MultiplyAlphaValue(0xFF000000u, expectedShade));
        EXPECT_EQ(black.m_iTexture, -1);
        EXPECT_GE(black.m_uColour >> 24, lastAlpha);
        lastAlpha = black.m_uColour >> 24;
        ++fadingFrames;
    }
    EXPECT_GT(fadingFrames, 1);
    EXPECT_GE(lastAlpha, 128u);
    // Once the game is asked to start, the request is gone and no black screen is laid over the next frame.
    ASSERT_TRUE(FramesUntil([] { return KX_Menus::s_bShouldStartGame; }));
    text_test::QuadRecorder recorder;
    KX_Menus::Render();
    EXPECT_TRUE(recorder.m_axQuads.empty());
}

// What the game's menu actions do to the positioned sound and the music: leaving the menus for the game or
// the front end, quitting and the attract video silence them (one music pause level each, released), a
// restart gives one level back, and resuming or closing the menus leaves both alone.
TEST_F(MenusTest, GameActionsSilenceOrRestoreTheMusicOneLevelAtATime) {
    struct Case {
        const char* m_pszName;
        uint32_t m_uAction;
        int m_iPhononsDisabledAfter;  // 1 off, 0 on, -1 unchanged
        int32_t m_iPauseLevels;
    };
    const Case cases[] = {
        {"start game", KX_MENUACTION_START_GAME, 1, 1},
        {"quit to front end", KX_MENUACTION_QUIT_TO_FRONTEND, 1, 1},
        {"end level", KX_MENUACTION_END_LEVEL, 1, 1},
        {"quit", KX_MENUACTION_QUIT, 1, 1},
        {"quit now", KX_MENUACTION_QUIT_NOW, 1, 1},
        {"attract", KX_MENUACTION_ATTRACT, 1, 1},
        {"restart level", KX_MENUACTION_RESTART_LEVEL, 0, -1},
        {"resume", KX_MENUACTION_RESUME, -1, 0},
        {"close menus", KX_MENUACTION_CLOSE_MENUS, -1, 0},
    };
    const int32_t savedPauses = Tavik_MetaMusic_System::s_iPauseCount;
    const bool savedPhonons = Tavik_Phonon_System::s_bDisablePhonons;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_pszName);
        // Paused levels stay above 0 throughout, so no music starts in the test.
        Tavik_MetaMusic_System::s_iPauseCount = 5;
        const bool before = c.m_iPhononsDisabledAfter != 1;
        Tavik_Phonon_System::s_bDisablePhonons = before;
        ASSERT_TRUE(RunAction(c.m_uAction));
        EXPECT_EQ(Tavik_MetaMusic_System::s_iPauseCount, 5 + c.m_iPauseLevels);
        EXPECT_EQ(Tavik_Phonon_System::s_bDisablePhonons,
                  c.m_iPhononsDisabledAfter < 0 ? before : c.m_iPhononsDisabledAfter == 1);
        menu_test::CloseEverything();
        ResetDriver();
    }
    Tavik_MetaMusic_System::s_iPauseCount = savedPauses;
    Tavik_Phonon_System::s_bDisablePhonons = savedPhonons;
}

TEST_F(MenusTest, BackOutsideAStartingGameGoesBack) {
    ReachMainMenu();
    Tavik_MenuLayer* mainMenu = KX_Menus::GetPage(KX_MENUPAGE_MAIN);
    ASSERT_TRUE(RunAction(KX_MENUACTION_GOTO_PAGE, mainMenu, KX_MENUPAGE_OPTIONS));
    ASSERT_TRUE(FramesUntil([] { return TopPage() == KX_MENUPAGE_OPTIONS && Stack().size() == 2; }));
    Tavik_MenuLayer* options = KX_Menus::GetPage(KX_MENUPAGE_OPTIONS);
    ASSERT_TRUE(RunAction(TAVIK_MENUACTION_BACK, options));
    ASSERT_TRUE(FramesUntil([] { return TopPage() == KX_MENUPAGE_MAIN && Stack().size() == 2; }));
}

TEST_F(MenusTest, AttractVideoAfterAMinuteWithoutInputReturnsToTheMainMenu) {
    ReachMainMenu();
    // With the pointer on the screen the timer does not run.
    Frames(static_cast<int>(70.0f / menus_test::kFrameTime));
    EXPECT_EQ(Stack(), std::vector<int32_t>({KX_MENUPAGE_MENU_BACK, KX_MENUPAGE_MAIN}));

    Tavik_Cursor::SetCursorOffscreen(true);
    ASSERT_TRUE(FramesUntil([] { return KX_Menus::s_uDelayedRequest == KX_Menus::kRequestAttract; }, 300));
    EXPECT_GE(KX_Menus::s_fAttractTimer, 0.0f);
    // Every page above the background closes; the video plays once the background is on top, and the
    // sequence brings the main menu back in.
    const Tavik_MenuLayer* mainMenu = KX_Menus::GetPage(KX_MENUPAGE_MAIN);
    bool mainMenuClosed = false;
    ASSERT_TRUE(FramesUntil([&] {
        mainMenuClosed = mainMenuClosed || mainMenu->m_ePhase == TAVIK_MENULAYER_TRANSITION_OUT;
        return KX_Menus::s_uDelayedRequest == KX_Menus::kRequestNone;
    }));
    EXPECT_TRUE(mainMenuClosed);
    EXPECT_EQ(Stack(), std::vector<int32_t>({KX_MENUPAGE_MENU_BACK, KX_MENUPAGE_MAIN}));
    EXPECT_EQ(mainMenu->m_ePhase, TAVIK_MENULAYER_TRANSITION_IN);
    EXPECT_EQ(KX_Menus::s_uNextMenuInSequence, KX_Menus::kSeqPressStartShown);
}

TEST_F(MenusTest, StoryLevelEndKeepsTheClosingVideoForTheFrontEnd) {
    KX_Core::s_eGameState = KX_Core::GAME_STATE_INGAME;
    KX_Menus::RequestMenuGroups(5);
    KX_Menus::LoadPage(KX_MENUPAGE_MENU_BACK);
    KX_Menus::LoadPage(KX_MENUPAGE_PAUSE);
    RunAction(KX_MENUACTION_END_LEVEL, KX_Menus::GetPage(KX_MENUPAGE_PAUSE));
    ASSERT_TRUE(FramesUntil([] { return KX_Game_Core::s_bExitGameRequested; }));
    // The game takes some passes to leave; the closing video stays asked for meanwhile.
    Frames(10);
    EXPECT_EQ(KX_Menus::s_uDelayedRequest, KX_Menus::kRequestClosingVideo);
    KX_Core::s_eGameState = KX_Core::GAME_STATE_FRONTEND;
    KX_Menus::s_uNextMenuInSequence = KX_Menus::kSeqLoadBackground;
    KX_Menus::HandleFrontendLoadSequence(KX_MENUPAGE_NONE);
    EXPECT_EQ(KX_Menus::s_uDelayedRequest, KX_Menus::kRequestNone);
    EXPECT_EQ(Stack(), std::vector<int32_t>({KX_MENUPAGE_MENU_BACK, KX_MENUPAGE_INITIAL}));
}

TEST_F(MenusTest, UnpauseResumesUnlessRefused) {
    KX_Core::s_eGameState = KX_Core::GAME_STATE_INGAME;
    KX_Menus::RequestMenuGroups(5);
    KX_Menus::LoadPage(KX_MENUPAGE_MENU_BACK);
    KX_Menus::LoadPage(KX_MENUPAGE_PAUSE);
    KX_Menus::s_uPlayerInControl = 2;

    KX_Menus::s_bNoUnpauseOrObjectives = true;
    EXPECT_TRUE(KX_Menus::RequestUnpause());
    Frames(8);
    EXPECT_EQ(Stack(), std::vector<int32_t>({KX_MENUPAGE_MENU_BACK, KX_MENUPAGE_PAUSE}));

    KX_Menus::s_bNoUnpauseOrObjectives = false;
    EXPECT_TRUE(KX_Menus::RequestUnpause());
    EXPECT_EQ(KX_Menus::s_uPlayerInControl, 9999u);
    EXPECT_EQ(KX_Menus::s_uDelayedRequest, KX_Menus::kRequestResume);
    ASSERT_TRUE(FramesUntil([] { return !Tavik_MenuSystem::IsAnyCurrentLayers(); }));
    Frame();
    EXPECT_EQ(KX_Menus::s_uDelayedRequest, KX_Menus::kRequestNone);
}

TEST_F(MenusTest, APointerNavigatesFromTheMainMenuToAStartedGame) {
    // Text buttons are measured with a font: the small test font.
    Tavik_Font_System::Shutdown();
    ASSERT_TRUE(Tavik_Font_System::StoreFontDetails(text_test::MakeTestFont()));
    menu_test::ScriptedDevice pointer(true);
    Tavik_MenuInputDevice* const devices[] = {&pointer};
    Tavik_MenuSystem::SetInputDevices(devices, 1);
    // The test's own device and font go again however the test ends.
    struct Restore {
        ~Restore() {
            Tavik_MenuSystem::SetInputDevices(nullptr, 0);
            Tavik_Font_System::Shutdown();
        }
    } const restore;
    ReachMainMenu();

    // Clicks the first row of a list page where the page placed it.
    auto clickFirstRow = [&pointer](int32_t pageId) {
        ASSERT_TRUE(FramesUntil([pageId] {
            return TopPage() == pageId && Tavik_MenuSystem::GetLayer(0)->m_ePhase == TAVIK_MENULAYER_ACTIVE;
        }));
        const auto* page = static_cast<KX_StdMenu*>(KX_Menus::GetPage(pageId));
        KX_StdMenuElement_TextButton* const row = page->GetRowButton(0);
        ASSERT_NE(row, nullptr);
        pointer.m_xVector = *row->GetCentrePos();
        Frame();  // the button under the pointer is selected
        pointer.m_bPrimary = true;
        Frame();
        pointer.m_bPrimary = false;
    };
    // The main menu's first option, single player; a new game; the first difficulty starts the game.
    clickFirstRow(KX_MENUPAGE_MAIN);
    ASSERT_TRUE(FramesUntil([] { return TopPage() == KX_MENUPAGE_SINGLE_PLAYER; }));
    EXPECT_EQ(KX_Settings::s_eGameType, 0);
    clickFirstRow(KX_MENUPAGE_SINGLE_PLAYER);
    // The profile made at start-up may hold a campaign; a new game over it asks first: yes.
    ASSERT_TRUE(FramesUntil([] { return TopPage() == KX_MENUPAGE_DIFFICULTY || TopPage() == KX_MENUPAGE_WARNING; }));
    if (TopPage() == KX_MENUPAGE_WARNING) {
        ASSERT_TRUE(FramesUntil([] { return Tavik_MenuSystem::GetLayer(0)->m_ePhase == TAVIK_MENULAYER_ACTIVE; }));
        KX_Menus::GetPage(KX_MENUPAGE_WARNING)->DoItemAction(KX_WarningMenu::kItemAccept);
    }
    clickFirstRow(KX_MENUPAGE_DIFFICULTY);
    EXPECT_EQ(KX_Menus::s_uDelayedRequest, KX_Menus::kRequestStartGame);
    EXPECT_TRUE(FramesUntil([] { return KX_Menus::s_bShouldStartGame; }));
}

// ---- Game actions -------------------------------------------------------------------------------------------

TEST_F(MenusTest, PageIdsOfActionsAndLoadPageAreChecked) {
    KX_Menus::RequestMenuGroups(3);
    struct Case {
        const char* name;
        uint32_t page;
        bool valid;
    };
    const Case cases[] = {
        {"a page of the table", KX_MENUPAGE_OPTIONS, true},
        {"an empty slot", 13, false},
        {"just past the table", 90, false},
        {"far past the table", 0x80000000u, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tavik_MenuLayer* page = KX_Menus::GetPage(KX_MENUPAGE_MAIN);
        page->m_pxPrevLayer = nullptr;
        EXPECT_EQ(RunAction(KX_MENUACTION_SET_BACK_PAGE, nullptr, c.page, page), c.valid);
        EXPECT_EQ(page->m_pxPrevLayer, c.valid ? KX_Menus::GetPage(static_cast<int32_t>(c.page)) : nullptr);

        EXPECT_EQ(RunAction(KX_MENUACTION_GOTO_PAGE, nullptr, c.page), c.valid);
        EXPECT_EQ(KX_Menus::LoadPage(static_cast<int32_t>(c.page)), false);  // already pushed, or no page
        EXPECT_EQ(Tavik_MenuSystem::GetNumCurrentLayers(), c.valid ? 1u : 0u);
        menu_test::CloseEverything();
    }
    EXPECT_FALSE(KX_Menus::LoadPage(KX_MENUPAGE_NONE));
    EXPECT_FALSE(Tavik_MenuSystem::IsAnyCurrentLayers());
}

TEST_F(MenusTest, CloseAboveLeavesTheTargetAndWhatIsBelowIt) {
    KX_Menus::RequestMenuGroups(3);
    KX_Menus::LoadPage(KX_MENUPAGE_MENU_BACK);
    KX_Menus::LoadPage(KX_MENUPAGE_MAIN);
    KX_Menus::LoadPage(KX_MENUPAGE_OPTIONS);
    RunAction(KX_MENUACTION_CLOSE_ABOVE, nullptr, 0, KX_Menus::GetPage(KX_MENUPAGE_MAIN));
    ASSERT_TRUE(FramesUntil([] { return Stack().size() == 2; }));
    EXPECT_EQ(Stack(), std::vector<int32_t>({KX_MENUPAGE_MENU_BACK, KX_MENUPAGE_MAIN}));
}

// ---- Missing controllers ----------------------------------------------------------------------------------------

TEST_F(MenusTest, MissingRemoteBringsUpTheMessageBoxWhichClosesItselfWhenItIsBack) {
    ReachMainMenu();
    SetRemote(false, true);
    Frame();  // 0.25 s: past the grace time
    Frame();  // the box comes in above the main menu
    EXPECT_EQ(TopPage(), KX_MENUPAGE_MESSAGE_BOX);
    EXPECT_TRUE(KX_Menus::s_xMessageBoxMenu.IsShown());

    // A page put above the box: once it has come in, the box is raised over it again.
    KX_Menus::LoadPage(KX_MENUPAGE_OPTIONS);
    Frame();
    EXPECT_EQ(TopPage(), KX_MENUPAGE_OPTIONS);
    ASSERT_TRUE(FramesUntil([] { return TopPage() == KX_MENUPAGE_MESSAGE_BOX; }, 6));
    EXPECT_EQ(Stack(), std::vector<int32_t>({KX_MENUPAGE_MENU_BACK, KX_MENUPAGE_MAIN, KX_MENUPAGE_OPTIONS,
                                             KX_MENUPAGE_MESSAGE_BOX}));

    // Back again: the text lingers for two seconds, then the box closes.
    SetRemote(true, true);
    Frames(7);
    EXPECT_TRUE(KX_Menus::s_xMessageBoxMenu.IsShown());
    ASSERT_TRUE(FramesUntil([] { return !KX_Menus::s_xMessageBoxMenu.IsShown(); }, 4));
    ASSERT_TRUE(FramesUntil([] { return TopPage() == KX_MENUPAGE_OPTIONS; }));
}

TEST_F(MenusTest, NoMessageBoxWhileTheLogosAreUp) {
    KX_Menus::HandleFrontendLoadSequence(KX_MENUPAGE_NONE);
    SetRemote(false, true);
    Frames(6);
    EXPECT_EQ(TopPage(), KX_MENUPAGE_LOGO);
    EXPECT_FALSE(KX_Menus::s_xMessageBoxMenu.IsShown());
}

}  // namespace KX_Menus_test_scope
}  // namespace
