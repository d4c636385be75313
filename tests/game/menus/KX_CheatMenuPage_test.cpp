// The cheat page's rows by what the profile unlocked and the game allows, and when it writes its switches
// back to the game's cheat flags.
#include <gtest/gtest.h>

#include <vector>

#include "game/core/KX_CheatSystem.h"
#include "game/menus/KX_CheatMenu.h"
#include "tests/game/menus/MenusTestSupport.h"

namespace {
namespace KX_CheatMenuPage_test_scope {

using menus_test::MenusTest;

// Cheat flags and the initialised flag are static, so both are put back before and after a test;
// one that stops half-way cannot leak a cheat or an in-game state into the next.
class CheatPage : public MenusTest {
protected:
    void SetUp() override {
        MenusTest::SetUp();
        KX_CheatSystem::Reset(true);
        KX_Game_Core::s_bIsInitialised = false;
        KX_Menus::RequestMenuGroups(3);
    }
    void TearDown() override {
        KX_CheatSystem::Reset(true);
        KX_Game_Core::s_bIsInitialised = false;
        MenusTest::TearDown();
    }
    // The numbers in unlocked index m_abCheatAvailable directly, so they must lie inside that
    // array. The profile is handed to KX_Settings and is not deleted here.
    static KX_PlayerProfile* MakeProfile(std::vector<int32_t> unlocked) {
        auto* profile = new KX_PlayerProfile(0, false);
        for (int32_t cheat : unlocked) {
            profile->m_abCheatAvailable[cheat] = true;
        }
        KX_Settings::SetPlayerProfile(profile, 0);
        return profile;
    }
    // The page comes up over several frames, so frames are run until layer 0 is active and the
    // rows are read only then. A timeout is an EXPECT because ASSERT cannot be used in a function
    // that returns a value.
    static KX_CheatMenu* Open() {
        KX_Menus::LoadPage(KX_MENUPAGE_CHEATS);
        EXPECT_TRUE(FramesUntil([] { return Tavik_MenuSystem::GetLayer(0)->m_ePhase == TAVIK_MENULAYER_ACTIVE; }));
        return static_cast<KX_CheatMenu*>(KX_Menus::GetPage(KX_MENUPAGE_CHEATS));
    }
    static std::vector<int32_t> Labels(const KX_StdMenu* page) {
        std::vector<int32_t> labels;
        for (uint32_t i = 0; i < page->m_uNumOptions; ++i) {
            labels.push_back(page->m_paxOptions[i].m_iStringId);
        }
        return labels;
    }
};

TEST_F(CheatPage, RowsFollowTheUnlocksTheGameAndWhereThePageWasOpened) {
    struct Case {
        const char* name;
        std::vector<int32_t> unlocked;
        int32_t gameType;
        bool inGame;
        std::vector<int32_t> labels;
    };
    // Labels follow the page's table, not the order of the unlocks: {7, 6, 4, 3, 1} gives 49, 51,
    // 52, 668, 944, the labels of cheats 1, 3, 4, 6 and 7. The second and third cases differ only
    // in inGame, which removes label 36, the row of cheat 0.
    const Case cases[] = {
        {"nothing unlocked", {}, 0, false, {}},
        {"front end, level select and two cheats", {0, 1, 7}, 0, false, {36, 49, 944}},
        {"in game the level-select row is absent", {0, 1, 7}, 0, true, {49, 944}},
        {"cheats outside the table are never rows", {2, 5, 21}, 0, false, {}},
        {"all six in table order", {7, 6, 4, 3, 1}, 0, true, {49, 51, 52, 668, 944}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KX_Settings::DeleteAllPlayerProfiles();
        MakeProfile(c.unlocked);
        KX_Settings::s_eGameType = c.gameType;
        KX_Game_Core::s_bIsInitialised = c.inGame;
        KX_CheatMenu* page = Open();
        EXPECT_EQ(Labels(page), c.labels);
        // Open waits for layer 0 to be active, which a page still up from this case would satisfy
        // at once, so it is closed and given two frames to go.
        menu_test::CloseEverything();
        Frames(2);
    }
}

// The expected rows are worked out from axCHEAT_DATA and the allowed flags, so the test holds
// whatever those flags are.
TEST_F(CheatPage, AMultiplayerGameListsOnlyTheCheatsItAllows) {
    MakeProfile({1, 3, 4, 6, 7});
    KX_Settings::s_eGameType = 1;
    KX_Game_Core::s_bIsInitialised = true;
    KX_CheatMenu* page = Open();
    std::vector<int32_t> expected;
    // Row 0 is left out because the level-select row does not appear in a game.
    for (uint32_t row = 1; row < KX_CheatMenu::kNumCheatData; ++row) {
        if (KX_CheatSystem::s_abCheatAllowedInMultiplayer[axCHEAT_DATA[row].m_eCheat]) {
            expected.push_back(axCHEAT_DATA[row].m_iLabelStringId);
        }
    }
    EXPECT_EQ(Labels(page), expected);
}

TEST_F(CheatPage, LeavingWritesEveryFlagBackOnlyAfterAChange) {
    MakeProfile({1, 3});
    // A flag the page shows no row for: a write-back copies it unchanged, no write-back leaves it alone.
    KX_CheatSystem::s_abCheatStatus[KX_CheatSystem::CHEAT_WIREFRAME] = true;
    KX_CheatMenu* page = Open();
    ASSERT_EQ(page->m_uNumOptions, 2u);
    EXPECT_TRUE(KX_CheatMenu::s_abCheatStatus[KX_CheatSystem::CHEAT_WIREFRAME]) << "the copy is loaded";

    // Unchanged: nothing is written, even a flag the game changed meanwhile.
    KX_CheatSystem::s_abCheatStatus[KX_CheatSystem::CHEAT_WIREFRAME] = false;
    // The page's copy still says true while the game's flag says false, so a write-back would show
    // by turning the flag on again.
    KX_CheatMenu::Finished(page, 0);
    EXPECT_FALSE(KX_CheatSystem::s_abCheatStatus[KX_CheatSystem::CHEAT_WIREFRAME]);

    // On and back off still counts as a change: all 22 flags are written.
    KX_CheatMenu::s_abCheatStatus[1] = true;
    KX_CheatMenu::CheatStatusChanged(page, 1);
    KX_CheatMenu::s_abCheatStatus[1] = false;
    KX_CheatMenu::CheatStatusChanged(page, 1);
    // Set in the page's copy alone; finding it in the game's flags afterwards shows that cheats
    // without a row are written too.
    KX_CheatMenu::s_abCheatStatus[KX_CheatSystem::CHEAT_WIREFRAME] = true;
    KX_CheatMenu::Finished(page, 0);
    EXPECT_FALSE(KX_CheatSystem::s_abCheatStatus[1]);
    EXPECT_TRUE(KX_CheatSystem::s_abCheatStatus[KX_CheatSystem::CHEAT_WIREFRAME]);
}

TEST_F(CheatPage, TheFrontEndRowAcceptsAndGoesToLevelSelect) {
    MakeProfile({0, 1});
    KX_CheatMenu* page = Open();
    ASSERT_EQ(Labels(page), (std::vector<int32_t>{36, 49}));
    KX_CheatMenu::s_abCheatStatus[1] = true;
    // Sends the first row's own action. Cheat 1 was set in the page's copy without a call to
    // CheatStatusChanged, yet it must have reached the game's flags before the page gives way to
    // level select.
    Tavik_MenuSystem::HandleMessage(&page->m_paxOptions[0].m_xAction, page);
    EXPECT_TRUE(KX_CheatSystem::s_abCheatStatus[1]);
    EXPECT_TRUE(FramesUntil([] { return TopPage() == KX_MENUPAGE_SP_LEVEL; }));
}

}  // namespace KX_CheatMenuPage_test_scope
}  // namespace
