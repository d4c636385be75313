// The debriefing's statistics page: the figures it lists, the rows it leaves out, its buttons and footer
// after the last level, the first-completion message, and the figures cleared on leaving.
#include "game/menus/KX_DebriefMenu.h"

#include <gtest/gtest.h>

#include <string>

#include "game/core/KX_GameStats.h"
#include "game/core/KX_PlayerInfo.h"
#include "game/menus/KX_MenuElement_ListBox.h"
#include "game/menus/KX_StdMenuElement_TextButton.h"
#include "game/menus/KX_WarningMenu.h"
#include "tests/game/menus/MenusTestSupport.h"

namespace {
namespace KX_DebriefMenu_test_scope {

// The figures come from two places: the counts from the player's info, and the time and total
// salvage from KX_GameStats. Both are filled in before a test opens the page.
class Debrief : public menus_test::MenusTest {
protected:
    void SetUp() override {
        MenusTest::SetUp();
        KX_Menus::RequestMenuGroups(KX_Menus::kMenuGroupsFrontEnd);
        m_pxPage = static_cast<KX_DebriefMenu*>(KX_Menus::GetPage(KX_MENUPAGE_DEBRIEF));
        ASSERT_NE(m_pxPage, nullptr);
        KX_PlayerInfo info(1000, 0);
        info.m_uKills = 12;
        info.m_uShotsFired = 9;
        info.m_uShotsHit = 7;
        info.m_uSalvageCollected = 300;
        KX_GameStats::s_fTimeTaken = 125.7f;
        KX_GameStats::s_uTotalSalvage = 4500;
        KX_DebriefMenu::RecordDataFromPlayerInfo(&info);
        KX_DebriefMenu::RecordDataFromPlayerInfo(nullptr);  // leaves the figures as they are
    }
    void TearDown() override {
        m_pxPage->OnDeactivate();
        KX_DebriefMenu::s_bJustCompletedGameForTheFirstTime = false;
        KX_GameStats::s_fTimeTaken = 0.0f;
        KX_GameStats::s_uTotalSalvage = 0;
        KX_Settings::s_uLevel = 0;
        MenusTest::TearDown();
    }
    // The values column, row by row.
    std::vector<std::u16string> Values() const {
        std::vector<std::u16string> values;
        // GetItem gives null past the last row, which ends the loop. A row without a value is kept
        // as an empty string, so the positions in the result match the rows on the page.
        for (int32_t row = 0; KX_List_Item* item = m_pxPage->m_pxListBox->GetItem(row); ++row) {
            const char16_t* const text = item->GetColumnText(2);
            values.emplace_back(text != nullptr ? text : u"");
        }
        return values;
    }
    KX_DebriefMenu* m_pxPage = nullptr;
};

TEST_F(Debrief, ListsTheLevelsFiguresAndGoesOnOrBack) {
    KX_Settings::s_uLevel = 3;
    ASSERT_TRUE(m_pxPage->OnActivate());
    // 125.7 s loses its fraction and becomes 2 minutes 5 seconds. Accuracy is rounded: 7 hits from
    // 9 shots is 77.8, shown as 78%.
    const std::vector<std::u16string> expected = {u"2m 5s", u"2", u"", u"", u"12", u"0", u"0", u"0", u"9", u"78%",
                                                  u"0",     u"0", u"", u"300", u"4500"};
    EXPECT_EQ(Values(), expected) << "no main profile: the pages row stays empty";
    ASSERT_EQ(m_pxPage->m_uNumButtons, 2u);
    EXPECT_FLOAT_EQ(m_pxPage->GetExtraButton(0)->GetCentrePos()->x, 0.3f);
    EXPECT_EQ(m_pxPage->m_apxSelectedElement[0], m_pxPage->GetExtraButton(1)) << "continue is highlighted";

    EXPECT_TRUE(m_pxPage->DoItemAction(KX_DebriefMenu::ITEM_CONTINUE));
    EXPECT_EQ(KX_Settings::s_uLevel, 4u);
    EXPECT_EQ(KX_Menus::s_uDelayedRequest, KX_Menus::kRequestStartGame);

    m_pxPage->OnDeactivate();
    // Continue has raised the level to 4, so it is set back for the second opening.
    KX_Settings::s_uLevel = 3;
    ASSERT_TRUE(m_pxPage->OnActivate());
    // One row shorter than the first list: without shots there is nothing to divide the hits by,
    // and the accuracy row goes. The 2 in the second row stays because it belongs to the level and
    // not to the recorded figures.
    const std::vector<std::u16string> cleared = {u"0m 0s", u"2", u"", u"", u"0", u"0", u"0", u"0", u"0",
                                                 u"0",     u"0", u"", u"0", u"0"};
    EXPECT_EQ(Values(), cleared) << "leaving clears the figures; no shots, no accuracy row";
}

TEST_F(Debrief, ATimeTakenPastAnyIntegerShowsTheLongestItCan) {
    // Far beyond what an int can hold, and converting such a float is undefined in C++, so it has
    // to be limited first. The limit is 2147483647 s: 35791394 minutes make 2147483640, and 7
    // seconds remain.
    KX_GameStats::s_fTimeTaken = 1.0e30f;
    KX_PlayerInfo info(1000, 0);
    KX_DebriefMenu::RecordDataFromPlayerInfo(&info);
    KX_Settings::s_uLevel = 3;
    ASSERT_TRUE(m_pxPage->OnActivate());
    const std::vector<std::u16string> values = Values();
    ASSERT_FALSE(values.empty());
    EXPECT_EQ(values[0], u"35791394m 7s");
}

TEST_F(Debrief, CountsTheEncyclopaediaPagesTheLevelOpened) {
    auto* profile = new KX_PlayerProfile(0, false);
    profile->m_iHighestLevelCompleted = 0;
    profile->m_uTotalSalvage = 0;
    KX_Settings::SetPlayerProfile(profile, 0);
    // The earlier and present salvage totals are both 0, so the pages counted come from the level
    // alone. They stand in row 2, which is empty when there is no profile.
    KX_DebriefMenu::s_uPreviousTotalSalvageInProfile = 0;
    KX_Settings::s_uLevel = 0;
    ASSERT_TRUE(m_pxPage->OnActivate());
    EXPECT_EQ(Values()[2], u"9") << "level 0 without salvage: 22 pages open against 13 before it";
}

TEST_F(Debrief, AfterTheLastLevelOneButtonAndTheFirstCompletionMessageOnce) {
    // After the last level there is nothing to continue to, so a single button stands in the
    // middle at 0.5 and takes the highlight that continue has otherwise.
    KX_Settings::s_uLevel = KX_DebriefMenu::kLastLevel;
    KX_DebriefMenu::s_bJustCompletedGameForTheFirstTime = true;
    ASSERT_TRUE(m_pxPage->OnActivate());
    ASSERT_EQ(m_pxPage->m_uNumButtons, 1u);
    EXPECT_FLOAT_EQ(m_pxPage->GetExtraButton(0)->GetCentrePos()->x, 0.5f);
    EXPECT_EQ(m_pxPage->m_apxSelectedElement[0], m_pxPage->GetExtraButton(0));
    EXPECT_FALSE(KX_DebriefMenu::s_bJustCompletedGameForTheFirstTime) << "shown once";
    EXPECT_EQ(Values()[1], u"1") << "cinematics of the last level";
    // While a dialog is up the page takes no input: back does not leave.
    KX_WarningMenu::s_bActive = true;
    m_xDevice.m_bBack = true;
    EXPECT_TRUE(m_pxPage->HandleControllerInput(0));
    m_xDevice.m_bBack = false;
    // The flag is static and this fixture's TearDown does not reset it, so the test puts it back
    // itself.
    KX_WarningMenu::s_bActive = false;
    EXPECT_NE(KX_Menus::s_uDelayedRequest, KX_Menus::kRequestUnloadToFrontEnd);
}

}  // namespace KX_DebriefMenu_test_scope
}  // namespace
