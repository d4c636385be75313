// The manufacture tab's figures: counts in batches, the "all" order, the empty cell, the upgraded rounds'
// texts and the order's answer from the inventory's queue.
#include "game/menus/KX_ManufactureMenu.h"

#include <gtest/gtest.h>

#include "game/menus/KX_Digipad_Element.h"
#include "game/player/KX_Player_Dazidi.h"
#include "tests/game/menus/DigipadTestSupport.h"

namespace {
namespace KX_ManufactureMenu_test_scope {

// The rifle's ammunition at the first capacity level, with the given rounds held.
void MakeInventory(KX_Player_Dazidi& inventory, uint32_t roundsHeld) {
    // The count is written straight into the item array, which lets a case hold more rounds than
    // the maximum.
    inventory.SetUpgradeLevel(KX_Player_Dazidi::FEATURE_CAPACITY, 1);
    inventory.m_auItemCounts[KX_Player_Dazidi::INV_DODEZA_AMMO] = roundsHeld;
}

TEST(ManufactureFigures, CountsAndOrdersAreInWholeBatches) {
    // The probe supplies the batch size and the maximum, so the cases below are built from the
    // inventory's own figures and survive a change of those values.
    KX_Player_Dazidi probe(1000, 0);
    MakeInventory(probe, 0);
    const uint32_t batch = probe.GetNumItemsInManfBatch(KX_Player_Dazidi::INV_DODEZA_AMMO);
    const uint32_t most = probe.GetMaxInInventory(KX_Player_Dazidi::INV_DODEZA_AMMO);
    // With a batch of one, half a batch would be zero and the partial case would test nothing. At
    // least three batches keep two and a half below the maximum and leave something to order.
    ASSERT_GT(batch, 1u);
    const uint32_t batches = most / batch;
    ASSERT_GE(batches, 3u);
    struct Case {
        const char* name;
        uint32_t roundsHeld;
        uint32_t held;
        uint32_t allOrders;
    };
    // With a batch of 30 and a maximum of 120, the first case holds 75 rounds: 2 whole batches of
    // 4, so ordering all asks for 2. The started batch does not count as held.
    const Case cases[] = {
        {"two and a half batches held", 2 * batch + batch / 2, 2, batches - 2},
        {"full", most, batches, 0},
        {"above the maximum", most + batch, batches, 0},
        {"empty", 0, 0, batches},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KX_Player_Dazidi inventory(1000, 0);
        MakeInventory(inventory, c.roundsHeld);
        // 99 is a start value that the function must overwrite in both outputs.
        uint32_t held = 99;
        uint32_t maximum = 99;
        KX_ManufactureMenu::GetCountInBatches(&inventory, KX_Player_Dazidi::INV_DODEZA_AMMO, held, maximum);
        EXPECT_EQ(held, c.held);
        EXPECT_EQ(maximum, batches);
        // An order for all is the maximum less the whole batches held. It stops at 0 when the
        // inventory is full or overfull, so the unsigned result does not wrap.
        EXPECT_EQ(KX_ManufactureMenu::GetBatchesToOrder(&inventory, KX_Player_Dazidi::INV_DODEZA_AMMO, true),
                  c.allOrders);
        // Without the "all" flag the answer is one batch in all the cases, even the full one.
        EXPECT_EQ(KX_ManufactureMenu::GetBatchesToOrder(&inventory, KX_Player_Dazidi::INV_DODEZA_AMMO, false), 1u);
    }
    uint32_t held = 5;
    uint32_t maximum = 5;
    // A null inventory must still write both outputs. They start at 5, so leaving them alone would
    // give a sum of 10.
    KX_ManufactureMenu::GetCountInBatches(nullptr, 0, held, maximum);
    EXPECT_EQ(held + maximum, 0u) << "no inventory";
}

TEST(ManufactureFigures, CellThreeIsEmptyAndOwnedRoundUpgradesChangeTheirTexts) {
    // An item of -1 marks a cell with nothing to manufacture. PlaceOrder and the drawing code meet
    // the same value.
    EXPECT_EQ(g_aaxManufactureData[3].m_eItem, -1);
    KX_Player_Dazidi inventory(1000, 0);
    MakeInventory(inventory, 0);
    const KX_ManufactureData& rifle = g_aaxManufactureData[0];
    const KX_ManufactureData& sniper = g_aaxManufactureData[1];
    EXPECT_EQ(KX_ManufactureMenu::GetExtraString(rifle, &inventory), 519);
    EXPECT_EQ(KX_ManufactureMenu::GetExtraString(sniper, &inventory), 521);
    // Owning one of each of these items switches both texts: 519 becomes 994 and 521 becomes 995.
    // They are set together, so this test does not show which item drives which text.
    inventory.m_auItemCounts[20] = 1;
    inventory.m_auItemCounts[16] = 1;
    EXPECT_EQ(KX_ManufactureMenu::GetExtraString(rifle, &inventory), 994);
    EXPECT_EQ(KX_ManufactureMenu::GetExtraString(sniper, &inventory), 995);
    // The entry of cell 4 gives 520 while both upgrades are owned, so the replacement texts stay
    // with the first two entries.
    EXPECT_EQ(KX_ManufactureMenu::GetExtraString(g_aaxManufactureData[4], &inventory), 520);
}

TEST(ManufactureFigures, AnOrderIsTakenOnlyWhenTheInventoryQueuesIt) {
    KX_Player_Dazidi poor(1000, 0);
    MakeInventory(poor, 0);
    // The item is made available here, so the missing salvage is the only thing left to refuse the
    // order.
    poor.SetAvailableForManufacture(KX_Player_Dazidi::INV_DODEZA_AMMO, true);
    EXPECT_FALSE(KX_ManufactureMenu::PlaceOrder(&poor, KX_Player_Dazidi::INV_DODEZA_AMMO, 1)) << "no salvage";
    EXPECT_EQ(poor.CountQueuedEntries(KX_Player_Dazidi::INV_DODEZA_AMMO), 0u);

    KX_Player_Dazidi rich(1000, 100000);
    MakeInventory(rich, 0);
    // The reverse of the case above: there is plenty of salvage, but the item has not been made
    // available.
    EXPECT_FALSE(KX_ManufactureMenu::PlaceOrder(&rich, KX_Player_Dazidi::INV_DODEZA_AMMO, 1)) << "not available";
    rich.SetAvailableForManufacture(KX_Player_Dazidi::INV_DODEZA_AMMO, true);
    EXPECT_TRUE(KX_ManufactureMenu::PlaceOrder(&rich, KX_Player_Dazidi::INV_DODEZA_AMMO, 2));
    // The accepted order was for two batches yet adds one entry, so the queue counts orders and
    // not batches. The refused order before it left nothing behind.
    EXPECT_EQ(rich.CountQueuedEntries(KX_Player_Dazidi::INV_DODEZA_AMMO), 1u);
    EXPECT_FALSE(KX_ManufactureMenu::PlaceOrder(nullptr, KX_Player_Dazidi::INV_DODEZA_AMMO, 1)) << "no inventory";
    EXPECT_FALSE(KX_ManufactureMenu::PlaceOrder(&rich, -1, 1)) << "an empty cell";
}

using digipad_test::DigipadTest;
using widget_test::QuadLog;

// The manufacture tab, active and fully in, for local player 0 with the rifle's ammunition at the first
// capacity level and its icon registered.
class ManufactureDrawing : public DigipadTest {
protected:
    void SetUp() override {
        DigipadTest::SetUp();
        m_pxPlayer = MakePlayer();
        ASSERT_NE(m_pxPlayer, nullptr);
        m_pxInventory = m_pxPlayer->GetInventory();
        MakeInventory(*m_pxInventory, 0);
        // Both cells get a registered icon, so when the sniper cell draws none, the cause is its
        // lock and not a missing tile.
        widget_test::AddTile(g_aaxManufactureData[0].m_uIconHash, digipad_test::kIconTexture);
        widget_test::AddTile(g_aaxManufactureData[1].m_uIconHash, digipad_test::kIconTexture);
        m_pxPage = Get<KX_ManufactureMenu>(KX_MENUPAGE_MANUFACTURE);
        ASSERT_NE(m_pxPage, nullptr);
        // The page is activated directly, without the menu stack and its fade. Alpha is therefore
        // set to 1 by hand.
        m_pxPage->OnActivate();
        m_pxPage->m_fAlpha = 1.0f;
    }
    void TearDown() override {
        // The page is closed before the base fixture takes down what it was opened on.
        m_pxPage->OnDeactivate();
        DigipadTest::TearDown();
    }
    KX_ClientActor_Player* m_pxPlayer = nullptr;
    KX_Player_Dazidi* m_pxInventory = nullptr;
    KX_ManufactureMenu* m_pxPage = nullptr;
};

TEST_F(ManufactureDrawing, ACellCountsInBatchesAndALockedOneShowsNoIcon) {
    const uint32_t batch = m_pxInventory->GetNumItemsInManfBatch(KX_Player_Dazidi::INV_DODEZA_AMMO);
    const uint32_t batches = m_pxInventory->GetMaxInInventory(KX_Player_Dazidi::INV_DODEZA_AMMO) / batch;
    // Two and a half batches again, so the cell must show 2 and not round up to 3.
    m_pxInventory->m_auItemCounts[KX_Player_Dazidi::INV_DODEZA_AMMO] = 2 * batch + batch / 2;
    m_pxInventory->SetAvailableForManufacture(KX_Player_Dazidi::INV_DODEZA_AMMO, true);

    KX_Digipad_Element* const rifle = m_pxPage->m_apxCells[0];
    ASSERT_NE(rifle, nullptr);
    EXPECT_FLOAT_EQ(rifle->GetExtent().x, 0.18f);
    QuadLog log;
    rifle->Render();
    const std::u16string expected = u"2/" + std::u16string(1, static_cast<char16_t>(u'0' + batches % 10));
    EXPECT_NE(log.Text().find(digipad_test::Shadowed(expected)), std::u16string::npos) << "two and a half batches held";
    const auto icons = log.WithTexture(digipad_test::kIconTexture);
    ASSERT_EQ(icons.size(), 1u);
    // The cell is 0.18 wide around x = 0.2, so its left edge is at 0.11 * 640 = 70.4. The icon
    // starts 4 pixels further in, at 74.4, and is 32 pixels wide.
    EXPECT_NEAR(icons[0].left, (0.2f - 0.09f) * 640.0f + 4.0f, 1e-2f);
    EXPECT_NEAR(icons[0].right - icons[0].left, 32.0f, 1e-3f);

    // The log gathers quads across calls, so it is emptied before each further cell to judge that
    // cell alone.
    log.Clear();
    m_pxPage->m_apxCells[1]->Render();  // sniper rounds: not available yet
    EXPECT_TRUE(log.WithTexture(digipad_test::kIconTexture).empty());
    EXPECT_FALSE(log.m_axQuads.empty()) << "its background and the locked text";

    log.Clear();
    m_pxPage->m_apxCells[3]->Render();
    EXPECT_TRUE(log.m_axQuads.empty()) << "cell 3 is empty";
}

TEST_F(ManufactureDrawing, OrdersGoForTheHighlightedCell) {
    m_pxInventory->SetAvailableForManufacture(KX_Player_Dazidi::INV_DODEZA_AMMO, true);
    m_pxInventory->m_uSalvage = 100000;
    // DoItemAction returns true even when it orders nothing, so the queue and not the return value
    // tells whether an order went through.
    EXPECT_TRUE(m_pxPage->DoItemAction(0));
    EXPECT_EQ(m_pxInventory->CountQueuedEntries(KX_Player_Dazidi::INV_DODEZA_AMMO), 0u) << "nothing highlighted";
    m_pxPage->m_apxCells[3]->OnSelect(0);
    EXPECT_TRUE(m_pxPage->DoItemAction(3));
    EXPECT_EQ(m_pxInventory->CountQueuedEntries(KX_Player_Dazidi::INV_DODEZA_AMMO), 0u) << "the empty cell";
    // The highlight decides which cell an order is for, so cell 3 must lose it before cell 0 takes
    // it.
    m_pxPage->m_apxCells[3]->OnDeselect(0);
    m_pxPage->m_apxCells[0]->OnSelect(0);
    EXPECT_TRUE(m_pxPage->DoItemAction(KX_ManufactureMenu::kOrderAll));
    // None are held, so "all" asks for the full number of batches, and that still makes one queue
    // entry.
    EXPECT_EQ(m_pxInventory->CountQueuedEntries(KX_Player_Dazidi::INV_DODEZA_AMMO), 1u);
}

}  // namespace KX_ManufactureMenu_test_scope
}  // namespace
