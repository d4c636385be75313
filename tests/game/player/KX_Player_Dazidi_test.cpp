// The inventory's counting: maxima by capacity level, batch sizes, clamped and unclamped additions,
// deductions that stop at 0, salvage that saturates, and the health-pack bonuses by level.
#include "game/player/KX_Player_Dazidi.h"

#include <gtest/gtest.h>

#include <string>

namespace {
namespace KX_Player_Dazidi_test_scope {

using Item = KX_Player_Dazidi::INVENTORY_ITEM;

struct MaxRow {
    const char* name;
    uint32_t item;
    uint32_t byLevel[6];  // capacity levels 0 to 5
};

// Levels 0-1 and anything above 4 share a column; the rifle's counts are clips of its un-upgraded sizes.
const MaxRow kMaxRows[] = {
    {"RifleClips", 0, {180, 180, 180, 240, 240, 180}},
    {"SniperClips", 1, {12, 12, 18, 24, 24, 12}},
    {"ShotgunShells", 2, {24, 24, 36, 48, 48, 24}},
    {"BeamCharge", 3, {99, 99, 198, 198, 198, 99}},
    {"VizazRounds", 4, {1, 1, 2, 4, 4, 1}},
    {"LauncherRounds", 5, {6, 6, 12, 18, 18, 6}},
    {"Frag", 6, {4, 4, 6, 8, 8, 4}},
    {"Scrambler", 7, {3, 3, 4, 6, 6, 3}},
    {"Incendiary", 8, {2, 2, 3, 4, 4, 2}},
    {"Sticky", 9, {2, 2, 3, 4, 4, 2}},
    {"MicroMines", 10, {6, 6, 8, 10, 10, 6}},
    {"HealthPacks", 11, {3, 3, 3, 3, 3, 3}},
    {"FirstUpgrade", 12, {1, 1, 1, 1, 1, 1}},
    {"LastUpgrade", 39, {1, 1, 1, 1, 1, 1}},
    {"NoSuchItem", 40, {0, 0, 0, 0, 0, 0}},
};

class InventoryMaxima : public ::testing::TestWithParam<MaxRow> {};

TEST_P(InventoryMaxima, FollowTheCapacityLevel) {
    const MaxRow& row = GetParam();
    KX_Player_Dazidi inventory(1000, 0);
    for (uint32_t level = 0; level < 6; ++level) {
        inventory.SetUpgradeLevel(KX_Player_Dazidi::FEATURE_CAPACITY, level);
        EXPECT_EQ(inventory.GetMaxInInventory(row.item), row.byLevel[level]) << "capacity level " << level;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, InventoryMaxima, ::testing::ValuesIn(kMaxRows),
                         [](const ::testing::TestParamInfo<MaxRow>& info) { return std::string(info.param.name); });

TEST(Inventory, BatchesAreClipsForClipFedAmmunitionAndOneOtherwise) {
    KX_Player_Dazidi inventory(1000, 0);
    const uint32_t expected[KX_Player_Dazidi::INV_NUM_ITEMS] = {30, 6, 12, 99, 1, 6};
    for (uint32_t item = 0; item < KX_Player_Dazidi::INV_NUM_ITEMS; ++item) {
        EXPECT_EQ(inventory.GetNumItemsInManfBatch(item), item < 6 ? expected[item] : 1u) << "item " << item;
    }
    // The rifle's clips are the rifle's: a bigger clip makes bigger batches and a bigger maximum.
    inventory.m_uDodezaClipSize = 40;
    EXPECT_EQ(inventory.GetNumItemsInManfBatch(Item::INV_DODEZA_AMMO), 40u);
    EXPECT_EQ(inventory.GetMaxInInventory(Item::INV_DODEZA_AMMO), 240u);
}

TEST(Inventory, AdditionsClampOnlyWhenAsked) {
    KX_Player_Dazidi inventory(1000, 0);
    inventory.SetNumInInventory(Item::INV_FRAG_GRENADE, 3, true);
    inventory.AddItemsToInventory(Item::INV_FRAG_GRENADE, 2, false);
    EXPECT_EQ(inventory.GetNumInInventory(Item::INV_FRAG_GRENADE), 5u) << "unclamped: one past the maximum of 4";
    inventory.AddItemsToInventory(Item::INV_FRAG_GRENADE, 2, true);
    EXPECT_EQ(inventory.GetNumInInventory(Item::INV_FRAG_GRENADE), 4u);
    inventory.SetNumInInventory(Item::INV_FRAG_GRENADE, 9, true);
    EXPECT_EQ(inventory.GetNumInInventory(Item::INV_FRAG_GRENADE), 4u);
    inventory.SetNumInInventory(Item::INV_FRAG_GRENADE, 9, false);
    EXPECT_EQ(inventory.GetNumInInventory(Item::INV_FRAG_GRENADE), 9u);

    inventory.SetNumInInventory(Item::INV_MICRO_MINE, 0xFFFFFFF0u, false);
    inventory.AddItemsToInventory(Item::INV_MICRO_MINE, 0x100, false);
    EXPECT_EQ(inventory.GetNumInInventory(Item::INV_MICRO_MINE), 0xFFFFFFFFu) << "a count never wraps to small";

    inventory.AddItemsToInventory(40, 5, false);
    inventory.SetNumInInventory(1000, 5, false);
    EXPECT_EQ(inventory.GetNumInInventory(40), 0u) << "items outside 0..39 are ignored";
}

TEST(Inventory, DeductionsStopAtZero) {
    KX_Player_Dazidi inventory(1000, 0);
    inventory.SetNumInInventory(Item::INV_MEDIPAK, 2, false);
    inventory.DeductItemsFromInventory(Item::INV_MEDIPAK, 1);
    EXPECT_EQ(inventory.GetNumInInventory(Item::INV_MEDIPAK), 1u);
    inventory.DeductItemsFromInventory(Item::INV_MEDIPAK, 5);
    EXPECT_EQ(inventory.GetNumInInventory(Item::INV_MEDIPAK), 0u);
}

TEST(Inventory, ResetEmptiesConsumablesAndKeepsUpgrades) {
    KX_Player_Dazidi inventory(1000, 50);
    inventory.SetNumInInventory(Item::INV_SHOTGUN_AMMO, 12, false);
    inventory.SetNumInInventory(Item::INV_UNDERSLUNG_SHOTGUN_1, 1, false);
    inventory.SetUpgradeLevel(KX_Player_Dazidi::FEATURE_MEDIPAK, 0);
    inventory.Reset(7);
    EXPECT_EQ(inventory.GetSalvage(), 7u);
    EXPECT_EQ(inventory.GetNumInInventory(Item::INV_SHOTGUN_AMMO), 0u);
    EXPECT_EQ(inventory.GetNumInInventory(Item::INV_UNDERSLUNG_SHOTGUN_1), 1u);
    EXPECT_EQ(inventory.GetUpgradeLevel(KX_Player_Dazidi::FEATURE_MEDIPAK), 1u) << "health packs always heal";
}

TEST(Inventory, SalvageSaturates) {
    KX_Player_Dazidi inventory(1000, 0xFFFFFF00u);
    inventory.AddSalvage(0x10, false, nullptr);
    EXPECT_EQ(inventory.GetSalvage(), 0xFFFFFF10u);
    inventory.AddSalvage(0x1000, true, u"crate");
    EXPECT_EQ(inventory.GetSalvage(), 0xFFFFFFFFu);
}

TEST(Inventory, HealthPackBonusesFollowTheMediPakLevel) {
    KX_Player_Dazidi inventory(1000, 0);
    const float expected[6][2] = {{0, 0}, {25, 30}, {40, 40}, {40, 40}, {40, 40}, {40, 40}};
    for (uint32_t level = 0; level < 6; ++level) {
        inventory.SetUpgradeLevel(KX_Player_Dazidi::FEATURE_MEDIPAK, level);
        float immediate = -1.0f;
        float regeneration = -1.0f;
        inventory.GetMedipakHealthBonuses(immediate, regeneration);
        EXPECT_EQ(immediate, expected[level][0]) << "level " << level;
        EXPECT_EQ(regeneration, expected[level][1]) << "level " << level;
    }
}

}  // namespace KX_Player_Dazidi_test_scope
}  // namespace
