// The cinematics page: the rows the player has reached, no rows without a profile, and the closing video
// played through the mini-credits page.
#include "game/menus/KX_CinematicsMenu.h"

#include <gtest/gtest.h>

#include "game/core/KX_PlayerProfile.h"
#include "game/menus/KX_MenuElement_ListBox.h"
#include "tests/game/menus/MenusTestSupport.h"

namespace {
namespace KX_CinematicsMenu_test_scope {

class Cinematics : public menus_test::MenusTest {
protected:
    void SetUp() override {
        MenusTest::SetUp();
        KX_Menus::RequestMenuGroups(KX_Menus::kMenuGroupsFrontEnd);
        m_pxPage = static_cast<KX_CinematicsMenu*>(KX_Menus::GetPage(KX_MENUPAGE_CINEMATICS));
        ASSERT_NE(m_pxPage, nullptr);
    }
    void TearDown() override {
        // Closes the page even when a failed assertion ended the test while it was active.
        m_pxPage->OnDeactivate();
        MenusTest::TearDown();
    }
    KX_CinematicsMenu* m_pxPage = nullptr;
};

TEST_F(Cinematics, ListsTheVideosOfTheLevelsReached) {
    // Without a profile activation fails, yet the list box exists and is empty, so it can still be
    // asked for its count.
    EXPECT_FALSE(m_pxPage->OnActivate()) << "no profile";
    ASSERT_NE(m_pxPage->m_pxListBox, nullptr);
    EXPECT_EQ(m_pxPage->m_pxListBox->GetNumberOfItems(), 0u);
    m_pxPage->OnDeactivate();

    auto* profile = new KX_PlayerProfile(0, false);
    KX_Settings::SetPlayerProfile(profile, 0);
    struct Case {
        int32_t highestLevel;
        uint32_t rows;
    };
    // The rows grow with the highest level completed: -1 lists 2 videos, 0 lists 4 and 12 lists
    // the whole table.
    for (const Case& c : {Case{-1, 2}, Case{0, 4}, Case{12, KX_CinematicsMenu::kNumCinematics}}) {
        SCOPED_TRACE(c.highestLevel);
        profile->m_iHighestLevelCompleted = c.highestLevel;
        EXPECT_TRUE(m_pxPage->OnActivate());
        KX_MenuElement_ListBox& list = *m_pxPage->m_pxListBox;
        EXPECT_EQ(list.GetNumberOfItems(), c.rows);
        EXPECT_EQ(list.GetSelectedItemIndex(), 0);
        // Looks at the last row: with 4 rows, item 3 must carry parameter 3.
        EXPECT_EQ(list.GetItem(static_cast<int32_t>(c.rows) - 1)->m_xAction.m_uParameter, c.rows - 1)
            << "each row's action names its video";
        m_pxPage->OnDeactivate();
    }
}

TEST_F(Cinematics, TheClosingVideoNeedsTheMiniCreditsPage) {
    // Pins row 20 to the closing video, since the checks below use that number.
    ASSERT_STREQ(g_xCinematics[20].m_pszVideo, "CS_13_O");
    EXPECT_TRUE(m_pxPage->DoItemAction(20));
    // With the page deleted, and for an index one past the table, the action still returns true,
    // so true does not mean that a video plays.
    KX_Menus::DeletePage(KX_MENUPAGE_MINI_CREDITS);
    EXPECT_TRUE(m_pxPage->DoItemAction(20)) << "without it nothing plays";
    EXPECT_TRUE(m_pxPage->DoItemAction(KX_CinematicsMenu::kNumCinematics)) << "no such row";
    // Row 20 opens at level 12, which agrees with 12 listing the whole table above.
    EXPECT_FALSE(KX_CinematicsMenu::IsReached(20, 11));
    EXPECT_TRUE(KX_CinematicsMenu::IsReached(20, 12));
}

}  // namespace KX_CinematicsMenu_test_scope
}  // namespace
