// The manufacture tab's figures: counts in batches, the "all" order, the empty cell, the upgraded rounds'
// texts and the order's answer through the order hooks.
#include "game/menus/KX_ManufactureMenu.h"

#include <gtest/gtest.h>

#include "game/player/KX_Player_Dazidi.h"

namespace {
namespace KX_ManufactureMenu_test_scope {

// The rifle's ammunition with a clip of 10 and room for six clips.
KX_Player_Dazidi MakeInventory(uint32_t roundsHeld) {
    KX_Player_Dazidi inventory(1000, 0);
    inventory.SetUpgradeLevel(KX_Player_Dazidi::FEATURE_CAPACITY, 1);
    inventory.m_uDodezaClipSize = 10;
    inventory.m_auItemCounts[KX_Player_Dazidi::INV_DODEZA_AMMO] = roundsHeld;
    return inventory;
}

TEST(ManufactureFigures, CountsAndOrdersAreInWholeBatches) {
    struct Case {
        const char* name;
        uint32_t roundsHeld;
        uint32_t held;
        uint32_t allOrders;
    };
    const Case cases[] = {
        {"25 held of 60", 25, 2, 4},
        {"full", 60, 6, 0},
        {"above the maximum", 75, 6, 0},
        {"empty", 0, 0, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const KX_Player_Dazidi inventory = MakeInventory(c.roundsHeld);
        uint32_t held = 99;
        uint32_t maximum = 99;
        KX_ManufactureMenu::GetCountInBatches(&inventory, KX_Player_Dazidi::INV_DODEZA_AMMO, held, maximum);
        EXPECT_EQ(held, c.held);
        EXPECT_EQ(maximum, 6u);
        EXPECT_EQ(KX_ManufactureMenu::GetBatchesToOrder(&inventory, KX_Player_Dazidi::INV_DODEZA_AMMO, true),
                  c.allOrders);
        EXPECT_EQ(KX_ManufactureMenu::GetBatchesToOrder(&inventory, KX_Player_Dazidi::INV_DODEZA_AMMO, false), 1u);
    }
    uint32_t held = 5;
    uint32_t maximum = 5;
    KX_ManufactureMenu::GetCountInBatches(nullptr, 0, held, maximum);
    EXPECT_EQ(held + maximum, 0u) << "no inventory";
}

TEST(ManufactureFigures, CellThreeIsEmptyAndOwnedRoundUpgradesChangeTheirTexts) {
    EXPECT_EQ(g_aaxManufactureData[3].m_eItem, -1);
    KX_Player_Dazidi inventory = MakeInventory(0);
    const KX_ManufactureData& rifle = g_aaxManufactureData[0];
    const KX_ManufactureData& sniper = g_aaxManufactureData[1];
    EXPECT_EQ(KX_ManufactureMenu::GetExtraString(rifle, &inventory), 519);
    EXPECT_EQ(KX_ManufactureMenu::GetExtraString(sniper, &inventory), 521);
    inventory.m_auItemCounts[20] = 1;
    inventory.m_auItemCounts[16] = 1;
    EXPECT_EQ(KX_ManufactureMenu::GetExtraString(rifle, &inventory), 994);
    EXPECT_EQ(KX_ManufactureMenu::GetExtraString(sniper, &inventory), 995);
    EXPECT_EQ(KX_ManufactureMenu::GetExtraString(g_aaxManufactureData[4], &inventory), 520);
}

int32_t g_iLastBatches = -1;

TEST(ManufactureFigures, AnOrderIsTakenOnlyWhenTheInventoryTakesIt) {
    const KX_ManufactureOrders saved = KX_ManufactureMenu::s_xOrders;
    KX_Player_Dazidi inventory = MakeInventory(0);
    KX_ManufactureMenu::s_xOrders = {};
    EXPECT_FALSE(KX_ManufactureMenu::PlaceOrder(&inventory, 0, 1)) << "no queue: refused";

    KX_ManufactureMenu::s_xOrders.m_pfnCanManufactureItem = [](KX_Player_Dazidi*, int32_t item) { return item != 2; };
    KX_ManufactureMenu::s_xOrders.m_pfnAddManufactureItem = [](KX_Player_Dazidi*, int32_t item, uint32_t batches) {
        g_iLastBatches = static_cast<int32_t>(batches);
        return item == 1 ? -1 : 0;
    };
    EXPECT_TRUE(KX_ManufactureMenu::PlaceOrder(&inventory, 0, 4));
    EXPECT_EQ(g_iLastBatches, 4);
    EXPECT_FALSE(KX_ManufactureMenu::PlaceOrder(&inventory, 1, 1)) << "the queue refused";
    g_iLastBatches = -1;
    EXPECT_FALSE(KX_ManufactureMenu::PlaceOrder(&inventory, 2, 1)) << "cannot be made";
    EXPECT_EQ(g_iLastBatches, -1) << "never asked";
    KX_ManufactureMenu::s_xOrders = saved;
}

}  // namespace KX_ManufactureMenu_test_scope
}  // namespace
