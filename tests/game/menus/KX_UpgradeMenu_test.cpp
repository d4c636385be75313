// The upgrade tab's offers: unlocked and not yet owned, four to a page, paging that wraps and the place
// of the filled cells.
#include "game/menus/KX_UpgradeMenu.h"

#include <gtest/gtest.h>

#include "game/menus/KX_Digipad_Element.h"
#include "game/menus/KX_MenuElement_Arrow.h"
#include "game/player/KX_Player_Dazidi.h"
#include "tests/game/menus/DigipadTestSupport.h"
#include "tests/game/menus/MenusTestSupport.h"

namespace {
namespace KX_UpgradeMenu_test_scope {

using menus_test::MenusTest;

// Checks which upgrades the page offers, how they are split into pages and where their cells
// stand. UpdateItemData reads the inventory and refreshes the offer count, the page number and the
// filled cells, so a test changes the inventory or m_uPage first and calls it before looking at
// the result. The paging and position helpers are static and are also tried with bare numbers. The
// last test takes a player's own inventory through OnActivate and Render, to see the cell elements
// placed and the description drawn.
TEST_F(MenusTest, NineOffersMakeThreePagesThatWrap) {
    KX_Menus::RequestMenuGroups(5);
    auto* page = static_cast<KX_UpgradeMenu*>(KX_Menus::GetPage(KX_MENUPAGE_UPGRADE));
    ASSERT_NE(page, nullptr);
    KX_Player_Dazidi inventory(1000, 0);
    inventory.SetUpgradeLevel(KX_Player_Dazidi::FEATURE_CAPACITY, 1);
    page->UpdateItemData(&inventory);
    EXPECT_EQ(page->m_uNumOffers, 0u) << "nothing unlocked";
    EXPECT_FALSE(page->m_bArrowsShown);

    // Nine offers at four to a page make pages of 4, 4 and 1, hence the three pages and the arrows
    // below.
    for (uint32_t record = 0; record < 9; ++record) {
        inventory.SetAvailableForManufacture(static_cast<uint32_t>(g_axUpgradeData[record].m_eItem), true);
    }
    page->UpdateItemData(&inventory);
    EXPECT_EQ(page->m_uNumOffers, 9u);
    EXPECT_EQ(page->GetNumPages(), 3u);
    EXPECT_TRUE(page->m_bArrowsShown);

    EXPECT_EQ(KX_UpgradeMenu::PreviousPage(0, 3), 2u);
    EXPECT_EQ(KX_UpgradeMenu::NextPage(2, 3), 0u);
    EXPECT_EQ(KX_UpgradeMenu::NextPage(0, 3), 1u);
    EXPECT_EQ(KX_UpgradeMenu::PreviousPage(0, 0), 0u);
    // Stepping back from page 0 of 3 lands on page 2, whose first offer is record 2 * 4 = 8, the
    // only one left over.
    page->m_uPage = KX_UpgradeMenu::PreviousPage(0, page->GetNumPages());
    page->UpdateItemData(&inventory);
    EXPECT_EQ(page->m_uNumFilled, 1u);
    EXPECT_EQ(page->m_apxCells[0], &g_axUpgradeData[8]);
    const Tavik_Vector_2 lone = KX_UpgradeMenu::GetCellPosition(page->m_uNumFilled, 0);
    EXPECT_FLOAT_EQ(lone.x, 0.5f);
    EXPECT_FLOAT_EQ(lone.y, 0.35f);

    // An owned upgrade leaves the list and the page is clamped back.
    inventory.m_auItemCounts[g_axUpgradeData[8].m_eItem] = 1;
    // Eight offers fill two pages, so page 2 is gone and index 1, now the last, shows four cells.
    page->UpdateItemData(&inventory);
    EXPECT_EQ(page->m_uNumOffers, 8u);
    EXPECT_EQ(page->m_uPage, 1u);
    EXPECT_EQ(page->m_uNumFilled, 4u);
}

TEST(UpgradeCells, PlacedByHowManyAreFilled) {
    EXPECT_FLOAT_EQ(KX_UpgradeMenu::GetCellPosition(2, 1).x, 0.625f);
    EXPECT_FLOAT_EQ(KX_UpgradeMenu::GetCellPosition(3, 2).x, 0.5f);
    EXPECT_FLOAT_EQ(KX_UpgradeMenu::GetCellPosition(3, 2).y, 0.425f);
    EXPECT_FLOAT_EQ(KX_UpgradeMenu::GetCellPosition(4, 3).x, 0.625f);
    // The cell index counts from zero, so index 4 of four filled cells is already one too far and
    // yields zero.
    EXPECT_FLOAT_EQ(KX_UpgradeMenu::GetCellPosition(4, 4).x, 0.0f) << "past the filled cells";
}

using digipad_test::DigipadTest;
using widget_test::QuadLog;

TEST_F(DigipadTest, UpgradeCellsStandByTheirCountAndTheDescriptionLeavesOutLevelZero) {
    KX_ClientActor_Player* const player = MakePlayer();
    ASSERT_NE(player, nullptr);
    KX_Player_Dazidi& inventory = *player->GetInventory();
    inventory.SetUpgradeLevel(KX_Player_Dazidi::FEATURE_CAPACITY, 1);
    for (uint32_t record = 0; record < 3; ++record) {
        inventory.SetAvailableForManufacture(static_cast<uint32_t>(g_axUpgradeData[record].m_eItem), true);
    }
    auto* page = Get<KX_UpgradeMenu>(KX_MENUPAGE_UPGRADE);
    ASSERT_NE(page, nullptr);
    page->OnActivate();
    // Set by hand, since no frame is run between the activation and Render.
    page->m_fAlpha = 1.0f;
    EXPECT_EQ(page->m_uNumFilled, 3u);
    EXPECT_TRUE(page->m_pxLeftArrow->IsHidden()) << "one page";
    const Tavik_Vector_2 third = *page->m_apxCellElements[2]->GetCentrePos();
    EXPECT_FLOAT_EQ(third.x, 0.5f);
    EXPECT_FLOAT_EQ(third.y, 0.425f);
    // With three offers the fourth element holds no item, which reads as -1.
    EXPECT_EQ(page->m_apxCellElements[3]->GetItem(), -1);
    EXPECT_FLOAT_EQ(page->m_apxCellElements[0]->GetExtent().x, 0.22f);

    // Nothing of what the first offer upgrades is owned: its level line and cost carry bullets, the
    // owned level's line is left out.
    ASSERT_EQ(KX_Player_Dazidi::GetCurrentLevelForUpgrade(static_cast<uint32_t>(g_axUpgradeData[0].m_eItem)), 0u);
    page->m_apxCellElements[0]->OnSelect(0);
    QuadLog log;
    page->Render();
    uint32_t bullets = 0;
    for (const auto& quad : log.WithTexture(-1)) {
        // A bullet is told from other quads of texture -1 by its colour and its width of 5, with a
        // small tolerance for float rounding.
        bullets += quad.colour == 0xFFA2B1ABu && std::fabs(quad.right - quad.left - 5.0f) < 1e-3f ? 1 : 0;
    }
    EXPECT_EQ(bullets, 2u);
    page->m_apxCellElements[0]->OnDeselect(0);
    page->OnDeactivate();
}

}  // namespace KX_UpgradeMenu_test_scope
}  // namespace
