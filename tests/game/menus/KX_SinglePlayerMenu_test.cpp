// The story entry pages: the single-player page (continue, new game over a campaign, the pending start),
// the difficulty page, the level-select page's unlocked levels, its timed start and the markers and
// arrows it draws from the front end's tiles, and the guards on games loaded from a stored profile.
#include "game/menus/KX_SinglePlayerMenu.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "console/disc.h"
#include "console/os.h"
#include "engine/core/Tavik_FileAccess.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/net/Tavik_Network.h"
#include "engine/render/Tavik_Texture_Management.h"
#include "engine/render/Tavik_TiledTextureManagement.h"
#include "engine/render/Tavik_Viewport.h"
#include "engine/resource/Tavik_StaticSaveBlock.h"
#include "game/core/KX_LoadAndSave.h"
#include "game/menus/KX_DifficultyMenu.h"
#include "game/menus/KX_Menu_DbgSkipProfile.h"
#include "game/menus/KX_SP_LevelMenu.h"
#include "game/menus/KX_WarningMenu.h"
#include "tests/game/menus/MenusTestSupport.h"
#include "tests/game/menus/WidgetTestSupport.h"
#include "engine/platform/Tavik_GX_Texture_Management.h"
#include "tools/lib/FrontEndPictureWriter.h"
#include "tools/lib/FrontEndTileWriter.h"
#include "tools/lib/ScratchDisc.h"

namespace {
namespace KX_SinglePlayerMenu_test_scope {

using menus_test::MenusTest;

// Fixture for the story pages. The flags it resets are statics that outlive a test: a dialog flag
// left set would make the single-player page ignore its items, and a leftover load request would
// colour the checkpoint tests. Both are cleared before and after each test.
class StoryPages : public MenusTest {
protected:
    void SetUp() override {
        MenusTest::SetUp();
        KX_WarningMenu::s_bActive = false;
        KX_Settings::s_bLoadGameAtLevelStart = false;
        KX_Menus::RequestMenuGroups(3);
    }
    void TearDown() override {
        KX_WarningMenu::s_bActive = false;
        KX_Settings::s_bLoadGameAtLevelStart = false;
        // Starting a level brings the network up; the next test finds it down again.
        Tavik_Network::Shutdown();
        MenusTest::TearDown();
    }

    // Puts a fresh profile in slot 0 and returns it so that a test can set its progress. The tests
    // never delete it themselves; those that loop drop it through DeleteAllPlayerProfiles, after
    // which the returned pointer must not be used.
    static KX_PlayerProfile* MakeMainProfile() {
        auto* profile = new KX_PlayerProfile(0, false);
        profile->SetName(u"Ann");
        KX_Settings::SetPlayerProfile(profile, 0);
        return profile;
    }
    // Loads the page and runs frames until layer 0 is active, so callers get a page that already
    // takes input. The cast is unchecked: Page has to be the class registered under pageId. A
    // GoogleTest ASSERT cannot be used in a function that returns a value, so a page that never
    // becomes active is reported and still returned.
    template <typename Page>
    static Page* Open(int32_t pageId) {
        KX_Menus::LoadPage(pageId);
        EXPECT_TRUE(FramesUntil([] { return Tavik_MenuSystem::GetLayer(0)->m_ePhase == TAVIK_MENULAYER_ACTIVE; }));
        return static_cast<Page*>(KX_Menus::GetPage(pageId));
    }
    // Only compares the request and does not clear it. A test that starts more than one level has
    // to zero s_uDelayedRequest itself between starts.
    static bool StartRequested() { return KX_Menus::s_uDelayedRequest == KX_Menus::kRequestStartGame; }
};

// ---- Single player ----------------------------------------------------------------------------------------

TEST_F(StoryPages, ContinueIsOfferedOnlyForACurrentLevelOfTheCampaign) {
    struct Case {
        const char* name;
        int32_t currentLevel;
        bool checkpoint;
        int32_t checkpointLevel;
        bool offered;
    };
    // This console stores no games, so a checkpoint flag alone offers nothing.
    const Case cases[] = {
        {"level 0: nothing to continue", 0, false, -1, false},
        {"level 1", 1, false, -1, true},
        {"level 12", 12, false, -1, true},
        {"level 13 is no level", 13, false, -1, false},
        {"negative level", -1, false, -1, false},
        {"a checkpoint without a stored game", 0, true, 3, false},
    };
    // One profile serves every case. Its fields are written before the page opens, and the page is
    // closed at the end of each pass, so the next case opens it against the new values.
    KX_PlayerProfile* profile = MakeMainProfile();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        profile->m_iNextLevel = c.currentLevel;
        profile->m_bLevelInProgressFlag = c.checkpoint;
        profile->m_iSavedGameLevel = c.checkpointLevel;
        auto* page = Open<KX_SinglePlayerMenu>(KX_MENUPAGE_SINGLE_PLAYER);
        EXPECT_EQ(page->m_axItems[KX_SinglePlayerMenu::ITEM_CONTINUE].IsSelectable(), c.offered);
        EXPECT_EQ(page->m_axItems[KX_SinglePlayerMenu::ITEM_CONTINUE].m_iStringId, KX_SinglePlayerMenu::kContinueString)
            << "shown either way";
        menu_test::CloseEverything();
    }
}

TEST_F(StoryPages, WithoutAProfileOnlyANewGameIsOffered) {
    auto* page = Open<KX_SinglePlayerMenu>(KX_MENUPAGE_SINGLE_PLAYER);
    EXPECT_TRUE(page->m_axItems[0].IsSelectable());
    EXPECT_FALSE(page->m_axItems[1].IsSelectable());
    EXPECT_FALSE(page->m_axItems[2].IsSelectable());
    // Without a profile there is no campaign to lose, so the choice leads to the difficulty page
    // without the question that ANewGameOverACampaignAsksFirst expects.
    page->DoItemAction(KX_SinglePlayerMenu::ITEM_NEW_GAME);
    ASSERT_TRUE(FramesUntil([] { return TopPage() == KX_MENUPAGE_DIFFICULTY; }));
}

TEST_F(StoryPages, ContinueStartsTheCurrentLevelOnTheNextUpdateUnlessBackIsPressed) {
    KX_PlayerProfile* profile = MakeMainProfile();
    profile->m_iNextLevel = 5;
    auto* page = Open<KX_SinglePlayerMenu>(KX_MENUPAGE_SINGLE_PLAYER);
    page->DoItemAction(KX_SinglePlayerMenu::ITEM_CONTINUE);
    // The level is stored at once, but the start itself is only marked as pending. That gap is
    // what lets the back button still call it off.
    EXPECT_EQ(KX_Settings::s_uLevel, 5u);
    EXPECT_EQ(page->m_ePendingStart, KX_SinglePlayerMenu::PENDING_START_GAME);
    // Back is held for this one call only. Left set, it could cancel the second start below as
    // well.
    m_xDevice.m_bBack = true;
    page->HandleControllerInput(0);
    m_xDevice.m_bBack = false;
    EXPECT_EQ(page->m_ePendingStart, KX_SinglePlayerMenu::PENDING_NONE);

    // Choosing again shows that a cancelled start leaves the page usable; this time a single frame
    // turns the pending start into the request.
    page->DoItemAction(KX_SinglePlayerMenu::ITEM_CONTINUE);
    Frame();
    EXPECT_TRUE(StartRequested());
}

TEST_F(StoryPages, ContinueRefusesALevelOutsideTheCampaign) {
    KX_PlayerProfile* profile = MakeMainProfile();
    auto* page = Open<KX_SinglePlayerMenu>(KX_MENUPAGE_SINGLE_PLAYER);
    for (int32_t level : {13, -1, 1000}) {
        SCOPED_TRACE(level);
        // 2 is a valid level that no case uses, so any write by the refused action would show.
        // With the flag set, the level under test is the checkpoint's. The action is called
        // directly, which tests its own range check and not just whether the item can be selected.
        KX_Settings::s_uLevel = 2;
        profile->m_bLevelInProgressFlag = true;
        profile->m_iSavedGameLevel = level;
        page->DoItemAction(KX_SinglePlayerMenu::ITEM_CONTINUE);
        EXPECT_EQ(KX_Settings::s_uLevel, 2u);
        EXPECT_EQ(page->m_ePendingStart, KX_SinglePlayerMenu::PENDING_NONE);
    }
}

TEST_F(StoryPages, ContinueFromACheckpointWhoseLoadFailsStartsWithoutTheLoad) {
    KX_PlayerProfile* profile = MakeMainProfile();
    profile->m_bLevelInProgressFlag = true;
    profile->m_iSavedGameLevel = 7;
    Tavik_StaticSaveBlock block(KX_LoadAndSave::kCheckpointBlockSize);
    // This check comes before the static pointer is redirected, so a failure here returns without
    // leaving the pointer aimed at a local block. The five bytes are there to prove that the
    // failed load empties the block.
    ASSERT_TRUE(block.AddData("stale", 5));
    Tavik_StaticSaveBlock* const saved = KX_LoadAndSave::s_pxCheckpointSaveBlock;
    KX_LoadAndSave::s_pxCheckpointSaveBlock = &block;
    KX_Settings::s_bLoadGameAtLevelStart = true;  // left from an earlier request

    auto* page = Open<KX_SinglePlayerMenu>(KX_MENUPAGE_SINGLE_PLAYER);
    page->DoItemAction(KX_SinglePlayerMenu::ITEM_CONTINUE);
    // The block is a local, so the static pointer goes back as soon as the action has run, ahead
    // of the checks and well before the block is destroyed.
    KX_LoadAndSave::s_pxCheckpointSaveBlock = saved;

    // The level still comes from the checkpoint. Only the saved state is given up: 7 is started
    // from its beginning, with an empty block and no load request.
    EXPECT_EQ(KX_Settings::s_uLevel, 7u);
    EXPECT_FALSE(KX_Settings::s_bLoadGameAtLevelStart) << "a failed load asks for no load at the level's start";
    EXPECT_EQ(block.GetBytesUsed(), 0);
    EXPECT_EQ(page->m_ePendingStart, KX_SinglePlayerMenu::PENDING_START_GAME);
}

TEST_F(StoryPages, ALoadedGameIsTakenOnlyWithASizeThatFitsTheBlock) {
    struct Case {
        const char* name;
        int32_t bytesRead;
        bool taken;
    };
    const Case cases[] = {
        {"failed", -1, false},
        {"empty", 0, true},
        {"some bytes", 100, true},
        {"a full block", KX_LoadAndSave::kCheckpointBlockSize, true},
        {"one byte more than a block", KX_LoadAndSave::kCheckpointBlockSize + 1, false},
        {"far beyond", 0x7FFFFFFF, false},
    };
    // The buffer holds exactly one block. The two oversized cases claim more than that, so
    // TakeLoadedGame has to refuse them by size before it copies anything, or it would read past
    // the end.
    std::vector<uint8_t> data(KX_LoadAndSave::kCheckpointBlockSize, 0xAB);
    Tavik_StaticSaveBlock block(KX_LoadAndSave::kCheckpointBlockSize);
    Tavik_StaticSaveBlock* const saved = KX_LoadAndSave::s_pxCheckpointSaveBlock;
    KX_LoadAndSave::s_pxCheckpointSaveBlock = &block;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        block.Clear(false);
        ASSERT_TRUE(block.AddData("old", 3));
        // Starts as the opposite of the expected result, so the flag is right only if the call
        // writes it in both outcomes. This matters for "empty": it leaves 0 bytes in the block
        // just as a refusal does, and only the return value and this flag tell the two apart.
        KX_Settings::s_bLoadGameAtLevelStart = !c.taken;
        EXPECT_EQ(KX_SinglePlayerMenu::TakeLoadedGame(data.data(), c.bytesRead), c.taken);
        EXPECT_EQ(KX_Settings::s_bLoadGameAtLevelStart, c.taken);
        EXPECT_EQ(block.GetBytesUsed(), c.taken ? c.bytesRead : 0) << "emptied either way, filled only when taken";
    }
    KX_LoadAndSave::s_pxCheckpointSaveBlock = saved;
}

TEST_F(StoryPages, ANewGameOverACampaignAsksFirst) {
    KX_PlayerProfile* profile = MakeMainProfile();
    profile->m_iHighestLevelCompleted = 3;
    profile->m_iNextLevel = 4;
    // Cleared so that a later true can only come from the page's answer to the dialog.
    profile->m_bChanged = false;
    auto* page = Open<KX_SinglePlayerMenu>(KX_MENUPAGE_SINGLE_PLAYER);
    page->DoItemAction(KX_SinglePlayerMenu::ITEM_NEW_GAME);
    EXPECT_EQ(KX_WarningMenu::s_pxCallingMenu, page);
    EXPECT_EQ(KX_WarningMenu::s_eDialogType, KX_DIALOG_YES_NO);

    // The answers are handed straight to the page, as the calling menu of the dialog, instead of
    // being pressed in the warning page. Cancelling comes first because it must leave the campaign
    // intact for the accepting half of the test.
    page->DialogReturn(0, KX_WarningMenu::kAnswerCancel);
    EXPECT_EQ(profile->m_iNextLevel, 4);
    EXPECT_FALSE(profile->m_bChanged);

    // Any level but 0 will do here; it makes the reset to the first level visible.
    KX_Settings::s_uLevel = 9;
    page->DialogReturn(0, KX_WarningMenu::kAnswerAccept);
    EXPECT_EQ(KX_Settings::s_uLevel, 0u);
    EXPECT_EQ(profile->m_iNextLevel, 0);
    EXPECT_TRUE(profile->m_bChanged);
    ASSERT_TRUE(FramesUntil([] { return TopPage() == KX_MENUPAGE_DIFFICULTY; }));
}

TEST_F(StoryPages, ItemsAreIgnoredWhileADialogIsUp) {
    MakeMainProfile()->m_iNextLevel = 3;
    auto* page = Open<KX_SinglePlayerMenu>(KX_MENUPAGE_SINGLE_PLAYER);
    // Raised only after the page is open, so the dialog flag alone blocks the action. The action
    // still returns true, so that result does not mean that something was started.
    KX_WarningMenu::s_bActive = true;
    EXPECT_TRUE(page->DoItemAction(KX_SinglePlayerMenu::ITEM_CONTINUE));
    EXPECT_EQ(page->m_ePendingStart, KX_SinglePlayerMenu::PENDING_NONE);
}

// ---- Difficulty -----------------------------------------------------------------------------------------------

TEST_F(StoryPages, TheHardestDifficultyWaitsForAFinishedGame) {
    KX_PlayerProfile* profile = MakeMainProfile();
    // -1 means that no game was finished. 0 is already enough, so a game finished at difficulty 0
    // unlocks the last item; it does not take one finished at difficulty 1.
    for (int32_t marker : {-1, 0}) {
        SCOPED_TRACE(marker);
        profile->m_iHighestCompletedDifficulty = marker;
        auto* page = Open<KX_DifficultyMenu>(KX_MENUPAGE_DIFFICULTY);
        EXPECT_TRUE(page->m_axItems[0].IsSelectable());
        EXPECT_TRUE(page->m_axItems[1].IsSelectable());
        EXPECT_EQ(page->m_axItems[2].IsSelectable(), marker >= 0);
        EXPECT_EQ(page->m_axItems[2].m_iStringId, 104);
        menu_test::CloseEverything();
    }
}

TEST_F(StoryPages, ChoosingADifficultyStoresItAndStartsTheFirstLevel) {
    KX_PlayerProfile* profile = MakeMainProfile();
    // Matches the first choice below, so that choice stores nothing new and must leave m_bChanged
    // clear. The second choice, 0, differs and must set it.
    profile->m_iDifficulty = 1;
    profile->m_bChanged = false;
    KX_Settings::s_uLevel = 6;
    auto* page = Open<KX_DifficultyMenu>(KX_MENUPAGE_DIFFICULTY);
    page->DoItemAction(1);
    EXPECT_FALSE(profile->m_bChanged) << "the same difficulty is no change";
    page->DoItemAction(0);
    EXPECT_EQ(profile->m_iDifficulty, 0);
    EXPECT_TRUE(profile->m_bChanged);
    EXPECT_EQ(KX_Settings::s_uLevel, 0u);
    // No frame runs before this check: the difficulty page makes its request within the action,
    // whereas the single-player page waits for its next update.
    EXPECT_TRUE(StartRequested());
}

// ---- Level select --------------------------------------------------------------------------------------------

TEST_F(StoryPages, TheLevelPageUnlocksTheLevelsReached) {
    struct Case {
        const char* name;
        bool profile;
        int32_t highestReached;
        int32_t unlocked;
    };
    // The count is the highest finished level plus one, held to 12: -1 gives 0, 4 gives 5, and
    // both 12 and 40 give 12. Level 0 can be played in every case, even without a profile.
    const Case cases[] = {
        {"nothing finished", true, -1, 0},
        {"level 4 finished", true, 4, 5},
        {"all reached", true, 12, 12},
        {"damaged beyond the campaign", true, 40, 12},
        {"no main profile: level 0 only", false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KX_Settings::DeleteAllPlayerProfiles();
        if (c.profile) {
            MakeMainProfile()->m_iHighestLevelCompleted = c.highestReached;
        }
        auto* page = Open<KX_SP_LevelMenu>(KX_MENUPAGE_SP_LEVEL);
        EXPECT_EQ(page->m_iNumUnlocked, c.unlocked);
        // Levels above N cannot be chosen from the list.
        page->m_iTopLevel = c.unlocked < 11 ? c.unlocked : 10;
        // The rows pick up the new top level during the frame. Row 0 shows the top level and row 1
        // the one after it: with 5 unlocked, row 0 is level 5 and can be clicked, while row 1 is
        // level 6 and cannot.
        Frame();
        const KX_StdMenuElement_TextButton* rowAbove = page->m_apxRows[1];
        // With 12 unlocked the top is 10 and row 1 shows level 11, which is open, so there is no
        // locked row to check.
        if (c.unlocked < 12) {
            EXPECT_EQ(page->GetRowLevel(1), c.unlocked + 1);
            EXPECT_EQ(rowAbove->GetClickAction(), nullptr);
        }
        EXPECT_NE(page->m_apxRows[0]->GetClickAction(), nullptr);
        menu_test::CloseEverything();
    }
}

TEST_F(StoryPages, AChosenLevelStartsAfterItsPictureGrowsAndHolds) {
    for (int32_t level : {0, 12}) {
        SCOPED_TRACE(level);
        KX_Settings::DeleteAllPlayerProfiles();
        MakeMainProfile()->m_iHighestLevelCompleted = 12;
        // The first pass leaves its start request behind. Without this the second pass would find
        // a start already requested and its timing loop would end at once with 0 seconds.
        KX_Menus::s_uDelayedRequest = 0;
        auto* page = Open<KX_SP_LevelMenu>(KX_MENUPAGE_SP_LEVEL);
        Tavik_Timers::s_fFrameTime = 0.05f;
        page->DoItemAction(static_cast<uint32_t>(level));
        EXPECT_EQ(KX_Settings::s_uLevel, static_cast<uint32_t>(level));
        page->DoItemAction(3);
        EXPECT_EQ(KX_Settings::s_uLevel, static_cast<uint32_t>(level)) << "one choice only";
        EXPECT_TRUE(page->HandleControllerInput(0)) << "input is swallowed once chosen";

        // Updates the page directly in fixed steps of 0.05 s, so the delay does not depend on real
        // time. The 3 second limit ends the loop if the start never comes.
        float elapsed = 0.0f;
        while (!StartRequested() && elapsed < 3.0f) {
            Tavik_Timers::s_fFrameTime = 0.05f;
            page->Update();
            elapsed += 0.05f;
        }
        EXPECT_TRUE(StartRequested());
        // 1.2 s is 24 steps of 0.05 s. The tolerance allows two steps either way, for rounding in
        // the summed floats and for the update on which the timer is noticed.
        EXPECT_NEAR(elapsed, 1.2f, 0.11f);
        menu_test::CloseEverything();
    }
}

// The level page over the demo disc's front-end tile set, loaded as the game loads it at start-up: the
// page finds its marker, highlight and arrow tiles by the names they are registered under.
class LevelPageTiles : public StoryPages {
protected:
    // The order matters: the tiles are written before the disc folder is set and file access
    // starts, the textures come up before the tiles that lie on them, and handles are resolved
    // from names last. The 640 by 480 viewport is the size Count divides by to get screen
    // fractions.
    void SetUp() override {
        StoryPages::SetUp();
        m_iSavedWidth = Tavik_Viewport::Width;
        m_iSavedHeight = Tavik_Viewport::Height;
        Tavik_Viewport::Width = 640;
        Tavik_Viewport::Height = 480;
        console::os::SetReportSink([](const char*) {});
        ASSERT_TRUE(tools::WriteFrontEndTiles(m_xDisc.Path()));
        console::disc::SetFolder(m_xDisc.Path());
        Tavik_FileAccess::Initialise();
        Tavik_Texture_Management::Initialise();
        Tavik_TiledTextureManagement::Initialise();
        Tavik_TiledTextureManagement::SetTextureHandlesFromNames();
    }
    // Undoes SetUp in reverse. Pages close first, while the tiles and textures they draw from
    // still exist.
    void TearDown() override {
        menu_test::CloseEverything();
        Tavik_TiledTextureManagement::Shutdown();
        Tavik_Texture_Management::Shutdown();
        Tavik_FileAccess::Shutdown();
        console::disc::SetFolder("");
        console::os::SetReportSink(nullptr);
        Tavik_Viewport::Width = m_iSavedWidth;
        Tavik_Viewport::Height = m_iSavedHeight;
        StoryPages::TearDown();
    }
    // The quads drawn from the tile of that name at that size (screen fractions), either way up.
    static int Count(const widget_test::QuadLog& quads, const char* tileName, float width, float height) {
        const Tavik_TiledTextureInfo* const tile = Tavik_TiledTextureManagement::GetTileInfoByHash(Tavik_GetHashID(tileName));
        EXPECT_NE(tile, nullptr) << tileName;
        // The failed expectation above does not stop the function, so this keeps the loop from
        // reading a missing tile.
        if (tile == nullptr) {
            return 0;
        }
        int count = 0;
        for (const widget_test::Drawn& quad : quads.m_axQuads) {
            // Taking the smaller and larger of each pair of texture coordinates makes a tile drawn
            // upside down match too, which the down arrow relies on.
            const bool sameTile = quad.texture == tile->m_iTextureIndex &&
                                  std::fabs(std::min(quad.u0, quad.u1) - tile->m_fLeft) < 1e-4f &&
                                  std::fabs(std::min(quad.v0, quad.v1) - tile->m_fTop) < 1e-4f &&
                                  std::fabs(std::max(quad.u0, quad.u1) - tile->m_fRight) < 1e-4f &&
                                  std::fabs(std::max(quad.v0, quad.v1) - tile->m_fBottom) < 1e-4f;
            // Turns pixels back into fractions: an arrow 0.05 wide covers 32 of the 640 pixels.
            // The tolerance of 0.001 is a little over half a pixel across and just under half a
            // pixel down.
            const bool sameSize = std::fabs((quad.right - quad.left) / 640.0f - width) < 1e-3f &&
                                  std::fabs((quad.bottom - quad.top) / 480.0f - height) < 1e-3f;
            count += sameTile && sameSize ? 1 : 0;
        }
        return count;
    }
    tools::ScratchDisc m_xDisc;
    int32_t m_iSavedWidth = 0;
    int32_t m_iSavedHeight = 0;
};

TEST_F(LevelPageTiles, TheMarkersHighlightCornersAndScrollArrowsAreDrawn) {
    // There is one marker for each level counted as unlocked: finishing 4 gives 5 markers. The top
    // level runs from -1 to that count minus one, with an up arrow above -1 and a down arrow below
    // the end. With 5 unlocked the end is 4, so a top of 4 shows only the up arrow; with nothing
    // finished both ends are -1 and no arrow shows.
    const struct Case {
        const char* name;
        int32_t highestCompleted;
        int32_t topLevel;
        int markers;
        int upArrows;
        int downArrows;
    } cases[] = {
        {"nothing finished", -1, -1, 0, 0, 0},
        {"level 4 finished, at the top", 4, -1, 5, 0, 1},
        {"level 4 finished, scrolled to its end", 4, 4, 5, 1, 0},
        {"all reached, part way down", 12, 5, 12, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KX_Settings::DeleteAllPlayerProfiles();
        MakeMainProfile()->m_iHighestLevelCompleted = c.highestCompleted;
        auto* page = Open<KX_SP_LevelMenu>(KX_MENUPAGE_SP_LEVEL);
        ASSERT_NE(page, nullptr);
        page->m_iTopLevel = c.topLevel;
        page->m_fHighlightFadeTimer = 0.0f;  // the corners have closed on the highlighted level
        // Created after the page has opened, so the counts cover this one Render call and not the
        // frames drawn while opening.
        widget_test::QuadLog quads;
        page->Render();
        EXPECT_EQ(Count(quads, "level_marker_gi.tga", 0.022f, 0.03f), c.markers);
        EXPECT_EQ(Count(quads, "level_marker_1.tga", 0.015f, 0.019f), 4) << "the highlight's corners";
        int up = 0;
        int down = 0;
        // Count accepts a tile either way up, so this is the total of both arrows. The loop below
        // tells them apart by their top edge, 0.53 for up and 0.71 for down, and by the reversed v
        // coordinates of the down arrow.
        const int arrows = Count(quads, "arrow_textscroll.tga", 0.05f, 0.02f);
        for (const widget_test::Drawn& quad : quads.m_axQuads) {
            if (std::fabs((quad.right - quad.left) / 640.0f - 0.05f) < 1e-3f &&
                std::fabs((quad.bottom - quad.top) / 480.0f - 0.02f) < 1e-3f) {
                const float top = quad.top / 480.0f;
                up += std::fabs(top - 0.53f) < 1e-3f ? 1 : 0;
                down += std::fabs(top - 0.71f) < 1e-3f && quad.v0 > quad.v1 ? 1 : 0;
            }
        }
        EXPECT_EQ(arrows, c.upArrows + c.downArrows);
        EXPECT_EQ(up, c.upArrows);
        EXPECT_EQ(down, c.downArrows) << "the down arrow is the up arrow turned over";
        menu_test::CloseEverything();
    }
}

// The campaign map and the highlighted level's picture come from the disc's front-end pictures: each is
// a loaded texture, and the page draws the map in its overlay and the picture over it.
TEST_F(LevelPageTiles, TheMapAndEveryLevelsPictureLoadFromTheDisc) {
    // The pictures have to be on the disc before the page opens, as the page's textures are
    // checked right after that.
    ASSERT_TRUE(tools::WriteFrontEndPictures(m_xDisc.Path()));
    KX_Settings::DeleteAllPlayerProfiles();
    MakeMainProfile()->m_iHighestLevelCompleted = 12;
    auto* page = Open<KX_SP_LevelMenu>(KX_MENUPAGE_SP_LEVEL);
    ASSERT_NE(page, nullptr);
    // The index is tested first because a texture that was not found would otherwise index the
    // storage array with a negative number.
    const auto loaded = [](int32_t texture) {
        return texture >= 0 && Tavik_GX_Texture_Management::s_apxTextureStorage[texture] != nullptr &&
               Tavik_GX_Texture_Management::s_apxTextureStorage[texture]->width > 0;
    };
    EXPECT_TRUE(loaded(page->m_iMapTexture)) << "the campaign map";
    for (int32_t level = 0; level <= KX_SP_LevelMenu::kLastLevel; ++level) {
        SCOPED_TRACE(level);
        char name[32];
        // File numbers start at 1 and levels at 0: level 0 looks for 01 and level 12 for 13. The
        // hash leaves out the extension, so .bmp here need not match the one the texture was
        // registered with.
        std::snprintf(name, sizeof name, "\\LevelShots\\%02d.bmp", level + 1);
        const int32_t picture = Tavik_Texture_Management::GetIndexFromHashID(Tavik_GetHashID_IgnoreExtension(name));
        EXPECT_TRUE(loaded(picture));
        // Highlighted, the level's picture is the one drawn.
        page->m_iHighlightedLevel = level;
        widget_test::QuadLog quads;
        page->Render();
        EXPECT_FALSE(quads.WithTexture(picture).empty());
        EXPECT_FALSE(quads.WithTexture(page->m_iMapTexture).empty());
    }
}

TEST_F(StoryPages, TheLevelListScrollsWithinTheUnlockedLevels) {
    MakeMainProfile()->m_iHighestLevelCompleted = 3;  // levels 0..4 offered
    auto* page = Open<KX_SP_LevelMenu>(KX_MENUPAGE_SP_LEVEL);
    EXPECT_EQ(page->m_iTopLevel, -1);
    // Ten steps are more than the four there are from level 0 to level 4, so the list must stop at
    // its end and not wrap round. The highlight sits one below the top level, which is why it ends
    // at 4 with a top of 3, and why level 0 goes with a top of -1.
    for (int step = 0; step < 10; ++step) {
        page->MoveHighlight(1, true);
    }
    EXPECT_EQ(page->m_iHighlightedLevel, 4);
    EXPECT_EQ(page->m_iTopLevel, 3) << "the last unlocked level ends the scroll";
    for (int step = 0; step < 10; ++step) {
        page->MoveHighlight(-1, true);
    }
    EXPECT_EQ(page->m_iHighlightedLevel, 0);
    EXPECT_EQ(page->m_iTopLevel, -1);
}

}  // namespace KX_SinglePlayerMenu_test_scope
}  // namespace

namespace {
namespace KX_SinglePlayerMenu_test_scope {

// The debug question is answered once: the answer is kept and the page closes itself.
TEST_F(StoryPages, TheSkipProfileQuestionKeepsItsAnswerAndCloses) {
    struct Case {
        const char* name;
        bool accept;
        int32_t setting;
    };
    const Case cases[] = {{"yes", true, KX_Menu_DbgSkipProfile::SKIP_YES}, {"no", false, KX_Menu_DbgSkipProfile::SKIP_NO}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The page is a local that the menu system did not load, so the test calls its activation,
        // update and deactivation itself, in that order.
        KX_Menu_DbgSkipProfile page;
        // The answer is static and would carry over from the "yes" case to "no". It is cleared for
        // each case and once more after the loop, so later tests find the question unasked.
        KX_Menu_DbgSkipProfile::s_eSkipSetting = KX_Menu_DbgSkipProfile::SKIP_NOT_ASKED;
        page.OnActivate();
        EXPECT_FALSE(page.m_bFinished);
        // Both answers return true; only the stored setting tells them apart.
        EXPECT_TRUE(c.accept ? page.AcceptSettings() : page.RejectSettings());
        EXPECT_EQ(KX_Menu_DbgSkipProfile::s_eSkipSetting, c.setting);
        page.Update();
        EXPECT_EQ(page.m_ePhase, TAVIK_MENULAYER_CLOSED);
        page.OnDeactivate();
        menu_test::CloseEverything();
    }
    KX_Menu_DbgSkipProfile::s_eSkipSetting = KX_Menu_DbgSkipProfile::SKIP_NOT_ASKED;
}

}  // namespace KX_SinglePlayerMenu_test_scope
}  // namespace
