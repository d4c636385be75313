// The inventory: maxima by capacity level and by the rifle's upgrade levels, additions that run the
// add-to-inventory event and its upgrade chains, salvage and costs, the manufacture queue, the save block
// (version 4 and the older layouts, and hostile blocks) and the multiplayer loadout.
#include "game/player/KX_Player_Dazidi.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_Timers.h"
#include "game/core/KX_CheatSystem.h"
#include "game/core/KX_MP_Scoring.h"
#include "game/core/KX_PlayerInfo.h"
#include "game/core/KX_PlayerProfile.h"
#include "game/core/KX_Settings.h"
#include "game/menus/KX_Digipad_Menu.h"
#include "game/menus/KX_Menus.h"
#include "game/weapons/KX_Upgradeable_Object.h"
#include "game/weapons/KX_Weapon_Dodeza.h"
#include "tests/game/player/PlayerMessageSupport.h"

namespace {
namespace KX_Player_Dazidi_test_scope {

using Item = KX_Player_Dazidi::INVENTORY_ITEM;
// The player ID the inventories belong to. Upgrade levels are kept in static data under this ID,
// so tests that need another player use a different number.
constexpr uint32_t kOwner = 1000;

class Inventory : public ::testing::Test {
protected:
    // Upgrade levels, cheats, game type, profiles, menu markers and scoring are all static and
    // outlive a test. Each is put to a known state here, so that the tests can run in any order.
    void SetUp() override {
        KX_Upgradeable_Object::Initialise();
        for (bool& cheat : KX_CheatSystem::s_abCheatStatus) {
            cheat = false;
        }
        KX_Settings::s_eGameType = 0;
        KX_Settings::DeleteAllPlayerProfiles();
        // The new-item and new-upgrade markers live on the digipad page, which comes with the in-game pages.
        KX_Menus::RequestMenuGroups(KX_Menus::kMenuGroupsInGame);
        // The markers are cleared only after the menu groups were requested, because the page that
        // holds them has to exist first.
        KX_Digipad_Menu::SetNewItems(false);
        KX_Digipad_Menu::SetNewUpgrade(false);
        KX_MP_Scoring::Initialise();
        m_fSavedFrameTime = Tavik_Timers::s_fFrameTime;
    }
    // Undoes what a test may have left in the shared state. Dropping the menu groups also takes
    // away the digipad page that SetUp asked for.
    void TearDown() override {
        KX_Menus::RequestMenuGroups(0);
        KX_Upgradeable_Object::Initialise();
        KX_Settings::DeleteAllPlayerProfiles();
        KX_Settings::s_eGameType = 0;
        KX_MP_Scoring::Initialise();
        Tavik_Timers::s_fFrameTime = m_fSavedFrameTime;
    }
    // Places a profile with the given difficulty in slot 0. Without this call the slot stays
    // empty, since SetUp deletes all profiles, and costs then follow the case without a profile.
    static void SetDifficulty(int32_t difficulty) {
        KX_PlayerProfile* const profile = new KX_PlayerProfile(0, false);
        profile->m_iDifficulty = difficulty;
        KX_Settings::SetPlayerProfile(profile, 0);
    }
    static std::vector<uint8_t> Save(const KX_Player_Dazidi& inventory) {
        // The announced size must match what is written to the byte: a larger announcement would
        // leave unread bytes for the loader, and a smaller one would make the write fail.
        std::vector<uint8_t> bytes(inventory.GetChunkBufferSize());
        Tavik_DataWriter writer(bytes.data(), static_cast<uint32_t>(bytes.size()));
        EXPECT_TRUE(inventory.FillInChunkBuffer(writer));
        EXPECT_EQ(writer.GetPosition(), bytes.size());
        return bytes;
    }

    float m_fSavedFrameTime = 0.0f;
};

// ---- Maxima, batches and counts ----

struct MaxRow {
    const char* name;
    uint32_t item;
    uint32_t byLevel[6];  // capacity levels 0 to 5 (5 is held to 4 by the upgradeable levels)
};

// The consumables are multiples of a batch: rifle clips go from six clips of 30 (180) to eight
// (240), and the beam from one charge of 99 to two (198). Levels 0 and 1 give the same maxima.
// Items 12 to 39 are upgrades and can be held once; 40 is the first number past the end and gives
// 0.
const MaxRow kMaxRows[] = {
    {"RifleClips", 0, {180, 180, 180, 240, 240, 240}},
    {"SniperClips", 1, {12, 12, 18, 24, 24, 24}},
    {"ShotgunShells", 2, {24, 24, 36, 48, 48, 48}},
    {"BeamCharge", 3, {99, 99, 198, 198, 198, 198}},
    {"VizazRounds", 4, {1, 1, 2, 4, 4, 4}},
    {"LauncherRounds", 5, {6, 6, 12, 18, 18, 18}},
    {"Frag", 6, {4, 4, 6, 8, 8, 8}},
    {"Scrambler", 7, {3, 3, 4, 6, 6, 6}},
    {"Incendiary", 8, {2, 2, 3, 4, 4, 4}},
    {"Sticky", 9, {2, 2, 3, 4, 4, 4}},
    {"MicroMines", 10, {6, 6, 8, 10, 10, 10}},
    {"HealthPacks", 11, {3, 3, 3, 3, 3, 3}},
    {"FirstUpgrade", 12, {1, 1, 1, 1, 1, 1}},
    {"LastUpgrade", 39, {1, 1, 1, 1, 1, 1}},
    {"NoSuchItem", 40, {0, 0, 0, 0, 0, 0}},
};

// Deriving from both keeps the shared setup and teardown of Inventory while the rows come in as
// parameters.
class InventoryMaxima : public Inventory, public ::testing::WithParamInterface<MaxRow> {};

TEST_P(InventoryMaxima, FollowTheCapacityLevel) {
    const MaxRow& row = GetParam();
    KX_Player_Dazidi inventory(kOwner, 0);
    for (uint32_t level = 0; level < 6; ++level) {
        inventory.SetUpgradeLevel(KX_Player_Dazidi::FEATURE_CAPACITY, level);
        EXPECT_EQ(inventory.GetMaxInInventory(row.item), row.byLevel[level]) << "capacity level " << level;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, InventoryMaxima, ::testing::ValuesIn(kMaxRows),
                         [](const ::testing::TestParamInfo<MaxRow>& info) { return std::string(info.param.name); });

TEST_F(Inventory, RifleBatchesFollowTheRifleUpgradeForTheOwner) {
    KX_Player_Dazidi inventory(kOwner, 0);
    // Batch sizes of items 0 to 5; for the others one batch is one item.
    const uint32_t expected[6] = {30, 6, 12, 99, 1, 6};
    for (uint32_t item = 0; item < KX_Player_Dazidi::INV_NUM_ITEMS; ++item) {
        EXPECT_EQ(inventory.GetNumItemsInManfBatch(item), item < 6 ? expected[item] : 1u) << "item " << item;
    }
    // Normal mode at level 2 (clip 40) and capacity 3: eight clips of 40.
    KX_Upgradeable_Object::SetUpgradeLevel(KX_Upgradeable_Object::UPGRADEABLE_DODEZA, 2, 1, kOwner);
    inventory.SetUpgradeLevel(KX_Player_Dazidi::FEATURE_CAPACITY, 3);
    EXPECT_EQ(inventory.GetNumItemsInManfBatch(Item::INV_DODEZA_AMMO), 40u);
    EXPECT_EQ(inventory.GetMaxInInventory(Item::INV_DODEZA_AMMO), 320u);
    KX_Upgradeable_Object::SetUpgradeLevel(KX_Upgradeable_Object::UPGRADEABLE_DODEZA, 3, 0, kOwner);
    EXPECT_EQ(inventory.GetNumItemsInManfBatch(Item::INV_SNIPER_AMMO), 8u) << "scope level 3";
    // The levels above were set for kOwner only, so an inventory of player 2000 still gets the
    // basic clip of 30.
    EXPECT_EQ(KX_Player_Dazidi(2000, 0).GetNumItemsInManfBatch(Item::INV_DODEZA_AMMO), 30u) << "another player";
}

TEST_F(Inventory, ANewInventory) {
    KX_Player_Dazidi inventory(kOwner, 123);
    EXPECT_EQ(inventory.GetSalvage(), 123u);
    EXPECT_EQ(inventory.GetUpgradeObjectType(), KX_Upgradeable_Object::UPGRADEABLE_DAZIDI);
    for (uint32_t item = 0; item < KX_Player_Dazidi::INV_NUM_ITEMS; ++item) {
        EXPECT_EQ(inventory.GetNumInInventory(item), 0u) << item;
        // The micro mine is the one item unlocked from the start. The unlock flag alone is not
        // enough, though: IsAvailableForManufacture also needs a capacity level above 0, which is
        // why the next line expects false for it too.
        EXPECT_EQ(inventory.m_abAvailableForManufacture[item], item == Item::INV_MICRO_MINE) << item;
        EXPECT_FALSE(inventory.IsAvailableForManufacture(item)) << "capacity 0 makes nothing, item " << item;
    }
    EXPECT_EQ(inventory.GetUpgradeLevel(KX_Player_Dazidi::FEATURE_MEDIPAK), 1u);
    EXPECT_EQ(KX_Upgradeable_Object::GetUpgradeLevelFromStaticData(7, 0, kOwner), 1u) << "frag grenades start at 1";
    // Raising the capacity to 1 is all it takes, as the flag for the mine was already set.
    inventory.SetUpgradeLevel(KX_Player_Dazidi::FEATURE_CAPACITY, 1);
    EXPECT_TRUE(inventory.IsAvailableForManufacture(Item::INV_MICRO_MINE));
}

TEST_F(Inventory, AdditionsClampOnlyWhenAskedAndSaturate) {
    KX_Player_Dazidi inventory(kOwner, 0);
    inventory.SetUpgradeLevel(KX_Player_Dazidi::FEATURE_CAPACITY, 2);
    // The last argument asks for the clamp. Capacity level 2 allows 6 frag grenades, so 10 becomes
    // 6 with it and stays 10 without.
    inventory.SetNumInInventory(Item::INV_FRAG_GRENADE, 10, true);
    EXPECT_EQ(inventory.GetNumInInventory(Item::INV_FRAG_GRENADE), 6u);
    inventory.SetNumInInventory(Item::INV_FRAG_GRENADE, 10, false);
    EXPECT_EQ(inventory.GetNumInInventory(Item::INV_FRAG_GRENADE), 10u);
    // A clamped addition can lower an overfull count: 10 + 1 = 11 is brought down to 6.
    inventory.AddItemsToInventory(Item::INV_FRAG_GRENADE, 1, true);
    EXPECT_EQ(inventory.GetNumInInventory(Item::INV_FRAG_GRENADE), 6u);
    EXPECT_TRUE(inventory.m_abAvailableForManufacture[Item::INV_FRAG_GRENADE]) << "the event unlocks the item";

    inventory.SetNumInInventory(Item::INV_MICRO_MINE, 0xFFFFFFF0u, false);
    // 0xFFFFFFF0 + 0x100 would wrap to 0xF0 in 32 bits, turning a huge count into 240. The sum
    // must stop at the largest value instead.
    inventory.AddItemsToInventory(Item::INV_MICRO_MINE, 0x100, false);
    EXPECT_EQ(inventory.GetNumInInventory(Item::INV_MICRO_MINE), 0xFFFFFFFFu) << "a count never wraps to small";

    // 40 is the first number past the last item. Writes to it must be dropped and a read must give
    // 0, without touching memory beyond the count array.
    inventory.AddItemsToInventory(40, 5, false);
    inventory.SetNumInInventory(1000, 5, false);
    EXPECT_EQ(inventory.GetNumInInventory(40), 0u) << "items outside 0..39 are ignored";

    inventory.SetNumInInventory(Item::INV_MEDIPAK, 2, false);
    // Taking 5 from 2 stops at 0 rather than wrapping to a huge unsigned count.
    inventory.DeductItemsFromInventory(Item::INV_MEDIPAK, 5);
    EXPECT_EQ(inventory.GetNumInInventory(Item::INV_MEDIPAK), 0u);
}

TEST_F(Inventory, GrenadeItemsByEntityType) {
    KX_Player_Dazidi inventory(kOwner, 0);
    inventory.SetNumInInventory(Item::INV_MICRO_MINE, 5, true);
    EXPECT_EQ(inventory.GetNumGrenadesInInventory(0x8014), 5u);
    // An entity type that matches no grenade gives -1. GetNumGrenadesInInventory must turn that
    // into a count of 0 and not use it as an index.
    EXPECT_EQ(KX_Player_Dazidi::GetInvItemFromEntityClass(0x8003), -1);
    EXPECT_EQ(KX_Player_Dazidi::GetInvItemFromEntityClass(0x802F), 9);
    EXPECT_EQ(inventory.GetNumGrenadesInInventory(0x8003), 0u);
}

// ---- The add-to-inventory event ----

TEST_F(Inventory, ACapacityUpgradeHandsDownItsChain) {
    KX_Player_Dazidi inventory(kOwner, 0);
    // Only item 18 is added, but the event follows the chain and also grants and unlocks 17 and
    // 36, so a player cannot hold the late upgrade without the earlier ones.
    inventory.SetNumInInventory(18, 1, true);
    EXPECT_EQ(inventory.GetNumInInventory(18), 1u);
    EXPECT_EQ(inventory.GetNumInInventory(17), 1u);
    EXPECT_EQ(inventory.GetNumInInventory(36), 1u);
    EXPECT_EQ(inventory.GetUpgradeLevel(KX_Player_Dazidi::FEATURE_CAPACITY), 3u);
    // The capacity level read from the static data under the owner's ID is the same 3 that the
    // inventory object reports.
    EXPECT_EQ(KX_Upgradeable_Object::GetUpgradeLevelFromStaticData(2, 0, kOwner), 3u);
    EXPECT_TRUE(inventory.m_abAvailableForManufacture[17]);
    EXPECT_TRUE(inventory.m_abAvailableForManufacture[36]);
}

TEST_F(Inventory, AnUpgradeOfTheShotgunFillsItsShells) {
    KX_Player_Dazidi inventory(kOwner, 0);
    inventory.SetUpgradeLevel(KX_Player_Dazidi::FEATURE_CAPACITY, 1);
    // The second shotgun upgrade brings the first one with it and fills the shells to the maximum
    // of 24 for capacity level 1, so the weapon is usable at once.
    inventory.AddItemsToInventory(Item::INV_UNDERSLUNG_SHOTGUN_2, 1, true);
    EXPECT_EQ(inventory.GetNumInInventory(Item::INV_UNDERSLUNG_SHOTGUN_1), 1u);
    EXPECT_EQ(inventory.GetNumInInventory(Item::INV_SHOTGUN_AMMO), 24u);
    EXPECT_EQ(KX_Upgradeable_Object::GetUpgradeLevelFromStaticData(4, 0, kOwner), 2u);
    EXPECT_TRUE(KX_Digipad_Menu::GetNewItems()) << "a consumable handed down is news";
}

TEST_F(Inventory, AnUpgradeNeverLowersALevel) {
    // The rifle's feature 0 starts at level 3 before the inventory exists, so adding item 15 must
    // leave it at 3.
    KX_Upgradeable_Object::SetUpgradeLevel(KX_Upgradeable_Object::UPGRADEABLE_DODEZA, 3, 0, kOwner);
    KX_Player_Dazidi inventory(kOwner, 0);
    inventory.AddItemsToInventory(15, 1, true);
    EXPECT_EQ(KX_Upgradeable_Object::GetUpgradeLevelFromStaticData(1, 0, kOwner), 3u);
    // Item 13 also hands down items 12 and 38. The handed-down items must not pull the level back,
    // so it ends at 3 whichever of them is applied last.
    inventory.AddItemsToInventory(13, 1, true);
    EXPECT_EQ(inventory.GetNumInInventory(12), 1u);
    EXPECT_EQ(inventory.GetNumInInventory(38), 1u);
    EXPECT_EQ(KX_Upgradeable_Object::GetUpgradeLevelFromStaticData(0, 0, kOwner), 3u);
}

TEST_F(Inventory, CurrentLevelForUpgradeAnswersOnlyForUpgrades) {
    // The function takes no player, so the level is set here for every player at once. Item 19
    // answers with the rifle's level for feature 1.
    KX_Upgradeable_Object::SetUpgradeLevel(KX_Upgradeable_Object::UPGRADEABLE_DODEZA, 2, 1, KX_Upgradeable_Object::kEveryPlayer);
    EXPECT_EQ(KX_Player_Dazidi::GetCurrentLevelForUpgrade(19), 2u);
    // 0 and 11 are consumables, and 40 and 0xFFFFFFFF lie past the last item. The last one also
    // guards against an index check that only works for small numbers.
    for (const uint32_t item : {0u, 11u, 25u, 40u, 0xFFFFFFFFu}) {
        EXPECT_EQ(KX_Player_Dazidi::GetCurrentLevelForUpgrade(item), 0u) << item;
    }
}

// ---- Salvage and the queue ----

struct CostRow {
    const char* name;
    int32_t difficulty;  // -1: no profile
    uint32_t frag;
    uint32_t healthPack;
};

// Costs rise with the difficulty, and with no profile they are the same as on Hard, so a missing
// profile does not make things free.
const CostRow kCostRows[] = {
    {"Normal", 0, 255, 200},
    {"Hard", 1, 300, 400},
    {"Developer", 2, 375, 800},
    {"NoProfile", -1, 300, 400},
};

class InventoryCosts : public Inventory, public ::testing::WithParamInterface<CostRow> {};

TEST_P(InventoryCosts, FollowTheDifficulty) {
    const CostRow& row = GetParam();
    if (row.difficulty >= 0) {
        SetDifficulty(row.difficulty);
    }
    EXPECT_EQ(KX_Player_Dazidi::GetSalvageRequiredForManufacture(Item::INV_FRAG_GRENADE), row.frag);
    EXPECT_EQ(KX_Player_Dazidi::GetSalvageRequiredForManufacture(Item::INV_MEDIPAK), row.healthPack);
    // Micro mines cost nothing at each of these difficulties; what limits them is the inventory
    // maximum.
    EXPECT_EQ(KX_Player_Dazidi::GetSalvageRequiredForManufacture(Item::INV_MICRO_MINE), 0u);
    // The cheat is switched on last because it makes the health pack free as well and would hide
    // the prices checked above.
    KX_CheatSystem::s_abCheatStatus[KX_Player_Dazidi::kCheatFreeManufacture] = true;
    EXPECT_EQ(KX_Player_Dazidi::GetSalvageRequiredForManufacture(Item::INV_MEDIPAK), 0u);
}

INSTANTIATE_TEST_SUITE_P(Table, InventoryCosts, ::testing::ValuesIn(kCostRows),
                         [](const ::testing::TestParamInfo<CostRow>& info) { return std::string(info.param.name); });

TEST_F(Inventory, SalvageSaturatesAndIsIgnoredInMultiplayer) {
    KX_Player_Dazidi inventory(kOwner, 0xFFFFFF00u);
    // 0xFFFFFF00 + 0x10 still fits. The next addition, 0xFFFFFF10 + 0x1000, would wrap to 0xF10
    // and take away nearly all the salvage, so it has to stop at the top.
    inventory.AddSalvage(0x10, false, nullptr);
    EXPECT_EQ(inventory.GetSalvage(), 0xFFFFFF10u);
    inventory.AddSalvage(0x1000, true, u"crate");
    EXPECT_EQ(inventory.GetSalvage(), 0xFFFFFFFFu);
    KX_Player_Dazidi other(kOwner + 1, 5);
    // Game type 1 is multiplayer, where AddSalvage leaves the total alone: the other inventory
    // keeps its 5.
    KX_Settings::s_eGameType = 1;
    other.AddSalvage(100, false, nullptr);
    EXPECT_EQ(other.GetSalvage(), 5u);
}

TEST_F(Inventory, QueuedBatchesArePaidThenMadeWithoutAnOwner) {
    SetDifficulty(1);
    KX_Player_Dazidi inventory(kOwner, 1000);
    inventory.SetUpgradeLevel(KX_Player_Dazidi::FEATURE_CAPACITY, 1);
    // Refused while the item is locked, and nothing is charged: the full 1000 is still there for
    // the accepted order.
    EXPECT_EQ(inventory.AddManufactureItem(Item::INV_FRAG_GRENADE, 3), KX_Player_Dazidi::kNoEntry) << "not unlocked";
    inventory.SetAvailableForManufacture(Item::INV_FRAG_GRENADE, true);
    const uint32_t id = inventory.AddManufactureItem(Item::INV_FRAG_GRENADE, 3);
    ASSERT_NE(id, KX_Player_Dazidi::kNoEntry);
    // Three batches at the Hard price of 300 cost 900 of the 1000, paid when the order is queued
    // and not when it is made.
    EXPECT_EQ(inventory.GetSalvage(), 100u);
    ASSERT_NE(inventory.GetCurrentEntry(), nullptr);
    EXPECT_EQ(inventory.GetCurrentEntry()->m_uBatches, 3u);
    // The entry starts with half a second on its clock, although it stands for three batches.
    EXPECT_EQ(inventory.GetCurrentEntry()->m_fTimeLeft, 0.5f);
    EXPECT_EQ(inventory.AddManufactureItem(Item::INV_FRAG_GRENADE, 0), KX_Player_Dazidi::kNoEntry);
    // Without the owner's client actor the queue stands still.
    Tavik_Timers::s_fFrameTime = 1.0f;
    inventory.Update();
    EXPECT_EQ(inventory.GetNumInInventory(Item::INV_FRAG_GRENADE), 0u);
}

TEST_F(Inventory, FreeMinesStopAtTheirMaximumCountingTheQueue) {
    SetDifficulty(2);
    KX_Player_Dazidi inventory(kOwner, 0);
    inventory.SetUpgradeLevel(KX_Player_Dazidi::FEATURE_CAPACITY, 1);
    inventory.SetNumInInventory(Item::INV_MICRO_MINE, 2, true);
    uint32_t made = 0;
    // Mines cost nothing, so salvage cannot end this loop; the queue's own limit has to. The bound
    // of 20 keeps a broken limit from looping without end.
    while (inventory.AddManufactureItem(Item::INV_MICRO_MINE, 1) != KX_Player_Dazidi::kNoEntry && made < 20) {
        ++made;
    }
    EXPECT_EQ(made, 4u) << "2 held and 4 queued reach the maximum of 6";
    // Queued entries count towards the maximum. If only the held items counted, the queue could
    // later deliver more than 6 mines.
    EXPECT_EQ(inventory.CountQueuedEntries(Item::INV_MICRO_MINE), 4u);
    EXPECT_EQ(inventory.GetSalvage(), 0u);
}

TEST_F(Inventory, GetUpgradeAvailableFollowsTheChain) {
    KX_Player_Dazidi inventory(kOwner, 2500);
    inventory.SetUpgradeLevel(KX_Player_Dazidi::FEATURE_CAPACITY, 1);
    EXPECT_FALSE(inventory.GetUpgradeAvailableForInventoryItem(Item::INV_SHOTGUN_AMMO));
    // An upgrade is on offer only when its item is unlocked, the one before it is held and the
    // salvage covers its price. With the first two met, 2500 is still short of 3000, and 2500 +
    // 600 is enough.
    inventory.SetAvailableForManufacture(Item::INV_UNDERSLUNG_SHOTGUN_2, true);
    inventory.SetNumInInventory(Item::INV_UNDERSLUNG_SHOTGUN_1, 1, true);
    EXPECT_FALSE(inventory.GetUpgradeAvailableForInventoryItem(Item::INV_SHOTGUN_AMMO)) << "3000 needed";
    inventory.AddSalvage(600, false, nullptr);
    EXPECT_TRUE(inventory.GetUpgradeAvailableForInventoryItem(Item::INV_SHOTGUN_AMMO)) << "item 22 past item 21";
}

TEST_F(Inventory, GetUpgradeAvailableFollowsAChipsChainDownToLowerItems) {
    // The zoru chip (38) leads to radar 2 (12), then radar 3 (13): chains may run to lower numbers.
    KX_Player_Dazidi inventory(kOwner, 2500);
    inventory.SetUpgradeLevel(KX_Player_Dazidi::FEATURE_CAPACITY, 1);
    EXPECT_FALSE(inventory.GetUpgradeAvailableForInventoryItem(Item::INV_ZORU_CHIP));
    inventory.SetAvailableForManufacture(13, true);
    // Holding radar 2 moves the question on to radar 3, which was unlocked above. The search has
    // to follow the chain links and not step to the next higher item number.
    inventory.SetNumInInventory(12, 1, true);
    EXPECT_TRUE(inventory.GetUpgradeAvailableForInventoryItem(Item::INV_ZORU_CHIP)) << "radar 3 past radar 2";
    EXPECT_FALSE(inventory.GetUpgradeAvailableForInventoryItem(14)) << "radar 4 ends its chain";
}

// ---- Save block ----

TEST_F(Inventory, AnEmptyBlockIs376BytesAndStoresAtLeast800Salvage) {
    KX_Player_Dazidi inventory(kOwner, 500);
    const std::vector<uint8_t> bytes = Save(inventory);
    // The header takes 20 bytes (five words) and the counts and flags 164 each (a length and forty
    // words). That leaves 28 bytes for the upgrade levels: 20 + 164 + 164 + 28 = 376.
    EXPECT_EQ(bytes.size(), 376u);
    KX_Player_Dazidi restored(kOwner, 0);
    Tavik_DataReader reader(bytes.data(), static_cast<uint32_t>(bytes.size()));
    EXPECT_TRUE(restored.InitialiseFromChunkBuffer(reader));
    EXPECT_EQ(reader.BytesLeft(), 0u);
    // The block was saved with 500 but restores 800, so the lower limit applies to the stored
    // value.
    EXPECT_EQ(restored.GetSalvage(), 800u);
}

TEST_F(Inventory, TheQueueAndCountsComeBackInOrder) {
    // Free manufacture keeps prices out of this test, so both orders are accepted whatever they
    // would cost.
    KX_CheatSystem::s_abCheatStatus[KX_Player_Dazidi::kCheatFreeManufacture] = true;
    KX_Player_Dazidi inventory(kOwner, 5000);
    inventory.SetUpgradeLevel(KX_Player_Dazidi::FEATURE_CAPACITY, 2);
    inventory.SetAvailableForManufacture(Item::INV_FRAG_GRENADE, true);
    inventory.SetNumInInventory(Item::INV_MEDIPAK, 2, true);
    const uint32_t first = inventory.AddManufactureItem(Item::INV_MICRO_MINE, 2);
    const uint32_t second = inventory.AddManufactureItem(Item::INV_FRAG_GRENADE, 1);
    const std::vector<uint8_t> bytes = Save(inventory);
    // Each queued entry adds one record of six words, 24 bytes, so two entries add 48.
    EXPECT_EQ(bytes.size(), 376u + 48u);

    // The block is loaded for a different player. The capacity level read back at the end must
    // then be found under the new owner.
    KX_Player_Dazidi restored(kOwner + 1, 0);
    Tavik_DataReader reader(bytes.data(), static_cast<uint32_t>(bytes.size()));
    ASSERT_TRUE(restored.InitialiseFromChunkBuffer(reader));
    ASSERT_NE(restored.GetCurrentEntry(), nullptr);
    EXPECT_EQ(restored.GetCurrentEntry(), restored.GetQueueHead());
    // The IDs are stored with the entries, so a caller that kept an ID from AddManufactureItem can
    // still find its entry after a load. The order of the queue is kept as well.
    EXPECT_EQ(restored.GetQueueHead()->m_uID, first);
    EXPECT_EQ(restored.GetQueueHead()->m_uBatches, 2u);
    EXPECT_EQ(restored.GetQueueHead()->m_fTimeLeft, 0.5f);
    ASSERT_NE(restored.GetQueueHead()->m_pxNext, nullptr);
    EXPECT_EQ(restored.GetQueueHead()->m_pxNext->m_uID, second);
    EXPECT_EQ(restored.GetNumInInventory(Item::INV_MEDIPAK), 2u);
    EXPECT_TRUE(restored.m_abAvailableForManufacture[Item::INV_FRAG_GRENADE]);
    EXPECT_EQ(restored.GetUpgradeLevel(KX_Player_Dazidi::FEATURE_CAPACITY), 2u);
}

// A hand-written block: version, salvage, the reserved words, the entries, then the lists as asked.
std::vector<uint8_t> OldBlock(uint32_t version, const std::vector<uint32_t>& entryItems, bool counts, bool flags,
                              bool upgrades, uint32_t countValue = 1, uint32_t listLength = 40) {
    // 4096 bytes are only scratch space and are cut to the written length at the end.
    std::vector<uint8_t> bytes(4096);
    Tavik_DataWriter writer(bytes.data(), static_cast<uint32_t>(bytes.size()));
    // The five header words: version, salvage 900, the two reserved values 7 and 0.5, and the
    // number of queue entries. The tests look for these values after a load.
    writer << version << 900u << 7u << 0.5f << static_cast<uint32_t>(entryItems.size());
    uint32_t id = 50;
    for (const uint32_t item : entryItems) {
        // One record is six words, starting with the item, an ID counted up from 50 and the time
        // left.
        writer << item << id++ << 0.25f << 0u << 0u << 1u;
    }
    if (counts) {
        writer << listLength;
        for (uint32_t item = 0; item < listLength; ++item) {
            // Only index 5 holds a value. It is the spot where the old and new numbering differ,
            // so the item it lands on shows whether the loader renumbered.
            writer << (item == 5 ? countValue : 0u);
        }
    }
    if (flags) {
        writer << listLength;
        for (uint32_t item = 0; item < listLength; ++item) {
            // Only the micro mine, item 10, is flagged, which matches the state of a new
            // inventory.
            writer << (item == 10 ? 1u : 0u);
        }
    }
    if (upgrades) {
        writer << 0u << 2u << 3u << kOwner << 1u << 1u << 0u;
    }
    // The block must end exactly where the data does, or the tests could not use BytesLeft to
    // check that everything was read.
    bytes.resize(writer.GetPosition());
    return bytes;
}

TEST_F(Inventory, OlderVersionsRenumberAndStopWhereTheyEnded) {
    {
        KX_Player_Dazidi inventory(kOwner, 0);
        inventory.SetNumInInventory(Item::INV_MEDIPAK, 3, true);
        // Version 0 ends after the queue entries. Item 5 moves to 6 while 4 stays, so the shift
        // starts at 5.
        const std::vector<uint8_t> bytes = OldBlock(0, {5, 4}, false, false, false);
        Tavik_DataReader reader(bytes.data(), static_cast<uint32_t>(bytes.size()));
        ASSERT_TRUE(inventory.InitialiseFromChunkBuffer(reader));
        EXPECT_EQ(inventory.GetSalvage(), 900u);
        EXPECT_EQ(inventory.m_uReserved, 7u);
        EXPECT_EQ(inventory.m_fReserved, 0.5f);
        ASSERT_NE(inventory.GetQueueHead(), nullptr);
        EXPECT_EQ(inventory.GetQueueHead()->m_eItem, 6u) << "item 5 of version 0 is item 6 now";
        EXPECT_EQ(inventory.GetQueueHead()->m_pxNext->m_eItem, 4u);
        EXPECT_EQ(inventory.GetNumInInventory(Item::INV_MEDIPAK), 3u) << "version 0 holds no counts";
    }
    {
        KX_Player_Dazidi inventory(kOwner, 0);
        inventory.SetUpgradeLevel(KX_Player_Dazidi::FEATURE_CAPACITY, 2);
        // Version 2 has counts and levels but no flags, and still uses the old numbering. The
        // stored level 1 replaces the 2 set above, so loading can lower a level.
        const std::vector<uint8_t> bytes = OldBlock(2, {}, true, false, true, 3);
        Tavik_DataReader reader(bytes.data(), static_cast<uint32_t>(bytes.size()));
        ASSERT_TRUE(inventory.InitialiseFromChunkBuffer(reader));
        EXPECT_EQ(inventory.GetNumInInventory(6), 3u) << "stored index 5 is item 6";
        EXPECT_EQ(inventory.GetUpgradeLevel(KX_Player_Dazidi::FEATURE_CAPACITY), 1u) << "the stored levels";
    }
    {
        KX_Player_Dazidi inventory(kOwner, 0);
        inventory.SetAvailableForManufacture(Item::INV_FRAG_GRENADE, true);
        KX_Digipad_Menu::SetNewItems(true);
        // The same block as version 3 lands on item 5 unchanged. What the version does not store,
        // here the flags and the menu markers, has to keep its present value.
        const std::vector<uint8_t> bytes = OldBlock(3, {}, true, false, true, 3);
        Tavik_DataReader reader(bytes.data(), static_cast<uint32_t>(bytes.size()));
        ASSERT_TRUE(inventory.InitialiseFromChunkBuffer(reader));
        EXPECT_EQ(inventory.GetNumInInventory(5), 3u) << "version 3 numbers as today";
        EXPECT_TRUE(inventory.m_abAvailableForManufacture[Item::INV_FRAG_GRENADE]) << "no flags in version 3";
        EXPECT_TRUE(KX_Digipad_Menu::GetNewItems()) << "the markers are left alone";
    }
    {
        KX_Player_Dazidi inventory(kOwner, 0);
        inventory.SetAvailableForManufacture(Item::INV_FRAG_GRENADE, true);
        KX_Digipad_Menu::SetNewItems(true);
        KX_Digipad_Menu::SetNewUpgrade(true);
        // Version 4 stores the flags, so the list replaces them as a whole: the frag grenade
        // unlocked above is locked again because its stored flag is 0. The menu markers are
        // cleared too.
        const std::vector<uint8_t> bytes = OldBlock(4, {}, true, true, true);
        Tavik_DataReader reader(bytes.data(), static_cast<uint32_t>(bytes.size()));
        ASSERT_TRUE(inventory.InitialiseFromChunkBuffer(reader));
        for (uint32_t item = 0; item < KX_Player_Dazidi::INV_NUM_ITEMS; ++item) {
            EXPECT_EQ(inventory.m_abAvailableForManufacture[item], item == Item::INV_MICRO_MINE) << item;
        }
        EXPECT_FALSE(KX_Digipad_Menu::GetNewItems());
        EXPECT_FALSE(KX_Digipad_Menu::GetNewUpgrade());
    }
}

TEST_F(Inventory, HostileBlocksAreReadSafely) {
    // A later version: only its version word is taken, the inventory unchanged, the enclosing block refused.
    {
        KX_Player_Dazidi inventory(kOwner, 42);
        const std::vector<uint8_t> bytes = OldBlock(5, {}, true, true, true);
        Tavik_DataReader reader(bytes.data(), static_cast<uint32_t>(bytes.size()));
        EXPECT_FALSE(inventory.InitialiseFromChunkBuffer(reader));
        EXPECT_TRUE(reader.IsInError());
        EXPECT_EQ(inventory.GetSalvage(), 42u);
    }
    // A queue count past the data, or past 640 records, is refused before anything changes.
    for (const uint32_t count : {641u, 0x0AAAAAABu, 3u}) {
        KX_Player_Dazidi inventory(kOwner, 42);
        std::vector<uint8_t> bytes(20 + 24 * 2);
        Tavik_DataWriter writer(bytes.data(), static_cast<uint32_t>(bytes.size()));
        writer << 4u << 900u << 0u << 0.0f << count;
        Tavik_DataReader reader(bytes.data(), static_cast<uint32_t>(bytes.size()));
        EXPECT_FALSE(inventory.InitialiseFromChunkBuffer(reader)) << count;
        // The block offers 900, so a salvage of 42 shows that the count was checked before the
        // header values were taken over.
        EXPECT_EQ(inventory.GetSalvage(), 42u) << count;
        EXPECT_EQ(inventory.GetQueueHead(), nullptr) << count;
    }
    // A queued item past 39 after renumbering skips its record; the rest is read.
    {
        KX_Player_Dazidi inventory(kOwner, 0);
        // In version 1 the items from 5 up move by one: 39 becomes 40 and is dropped, 7 becomes 8
        // and stays. 0xFFFFFFFF must be dropped as well and not wrap round to item 0.
        const std::vector<uint8_t> bytes = OldBlock(1, {39, 7, 0xFFFFFFFFu}, false, false, true);
        Tavik_DataReader reader(bytes.data(), static_cast<uint32_t>(bytes.size()));
        ASSERT_TRUE(inventory.InitialiseFromChunkBuffer(reader));
        ASSERT_NE(inventory.GetQueueHead(), nullptr);
        EXPECT_EQ(inventory.GetQueueHead()->m_eItem, 8u);
        EXPECT_EQ(inventory.GetQueueHead()->m_pxNext, nullptr);
        // Skipped records must still be read to their end, otherwise the upgrade levels behind
        // them would be taken from the wrong place.
        EXPECT_EQ(reader.BytesLeft(), 0u);
    }
    // A queued time that is no number starts the batch again, so the queue does not stall.
    for (const float time : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                             -std::numeric_limits<float>::infinity()}) {
        KX_Player_Dazidi inventory(kOwner, 0);
        std::vector<uint8_t> bytes(20 + 24);
        Tavik_DataWriter writer(bytes.data(), static_cast<uint32_t>(bytes.size()));
        // OldBlock writes a fixed time of 0.25, so this block is built by hand. Version 0 is used
        // because it needs nothing after the single record.
        writer << 0u << 900u << 0u << 0.0f << 1u << 6u << 9u << time << 0u << 0u << 1u;
        Tavik_DataReader reader(bytes.data(), static_cast<uint32_t>(bytes.size()));
        ASSERT_TRUE(inventory.InitialiseFromChunkBuffer(reader)) << time;
        ASSERT_NE(inventory.GetQueueHead(), nullptr) << time;
        EXPECT_EQ(inventory.GetQueueHead()->m_fTimeLeft, 0.5f) << time;
    }
    // Longer lists are read for forty items and the rest passed over; a length past the data fails.
    {
        KX_Player_Dazidi inventory(kOwner, 0);
        // The lists hold 45 entries instead of 40. The five extra ones must be read past in each
        // list, or the next list would start in the middle of the previous one; zero bytes left
        // shows that the end was met exactly.
        const std::vector<uint8_t> bytes = OldBlock(4, {}, true, true, true, 2, 45);
        Tavik_DataReader reader(bytes.data(), static_cast<uint32_t>(bytes.size()));
        ASSERT_TRUE(inventory.InitialiseFromChunkBuffer(reader));
        EXPECT_EQ(reader.BytesLeft(), 0u);
        EXPECT_EQ(inventory.GetNumInInventory(5), 2u);
        std::vector<uint8_t> cut = OldBlock(4, {}, true, false, false, 2, 40);
        // The list still claims 40 entries, but its last two words are cut off.
        cut.resize(cut.size() - 8);
        Tavik_DataReader cutReader(cut.data(), static_cast<uint32_t>(cut.size()));
        EXPECT_FALSE(inventory.InitialiseFromChunkBuffer(cutReader));
    }
}

// ---- Multiplayer ----

TEST_F(Inventory, TheMultiplayerLoadout) {
    KX_Player_Dazidi inventory(kOwner, 0);
    // Character 1 has special ability 2 (not the full loadout); underslung type 1 the grenade launcher.
    inventory.FillInventoryForMPCharacter(1, 1);
    const uint32_t expected[12] = {135, 9, 18, 74, 0, 6, 3, 3, 2, 2, 4, 2};
    for (uint32_t item = 0; item < 12; ++item) {
        EXPECT_EQ(inventory.GetNumInInventory(item), expected[item]) << "item " << item;
    }
    // Beyond the consumables the loadout holds just these four upgrades, one of each; the rest
    // must be zero.
    for (uint32_t item = 12; item < KX_Player_Dazidi::INV_NUM_ITEMS; ++item) {
        const bool held = item == 23 || item == 29 || item == 31 || item == 33;
        EXPECT_EQ(inventory.GetNumInInventory(item), held ? 1u : 0u) << "item " << item;
    }
}

TEST_F(Inventory, AbilityFourKeepsHealthPacksInMultiplayer) {
    KX_Settings::s_eGameType = 1;
    // The inventory knows only its owner's ID, so the player has to be registered with the scoring
    // for the character, and with it the ability, to be found.
    KX_PlayerInfo* const info = KX_MP_Scoring::Server_AddPlayer(kOwner, u"player", nullptr);
    ASSERT_NE(info, nullptr);
    info->m_eCharacter = 3;
    KX_Player_Dazidi inventory(kOwner, 0);
    inventory.SetNumInInventory(Item::INV_MEDIPAK, 2, true);
    inventory.SetNumInInventory(Item::INV_FRAG_GRENADE, 2, true);
    // Both items go through the same call: the health pack stays at 2 because of the ability,
    // while the grenade drops to 1, so the exception covers health packs only.
    inventory.DeductItemsFromInventory(Item::INV_MEDIPAK, 1);
    inventory.DeductItemsFromInventory(Item::INV_FRAG_GRENADE, 1);
    EXPECT_EQ(inventory.GetNumInInventory(Item::INV_MEDIPAK), 2u);
    EXPECT_EQ(inventory.GetNumInInventory(Item::INV_FRAG_GRENADE), 1u);
}

TEST_F(Inventory, ResetEmptiesConsumablesKeepsUpgradesAndDropsTheQueue) {
    KX_CheatSystem::s_abCheatStatus[KX_Player_Dazidi::kCheatFreeManufacture] = true;
    KX_Player_Dazidi inventory(kOwner, 50);
    inventory.SetUpgradeLevel(KX_Player_Dazidi::FEATURE_CAPACITY, 1);
    // Adding the shotgun also fills and unlocks its shells through the event, which gives Reset
    // both a count and a flag to clear.
    inventory.SetNumInInventory(Item::INV_UNDERSLUNG_SHOTGUN_1, 1, true);
    ASSERT_NE(inventory.AddManufactureItem(Item::INV_MICRO_MINE, 1), KX_Player_Dazidi::kNoEntry);
    inventory.Reset(7);
    EXPECT_EQ(inventory.GetSalvage(), 7u);
    EXPECT_EQ(inventory.GetNumInInventory(Item::INV_SHOTGUN_AMMO), 0u);
    EXPECT_EQ(inventory.GetNumInInventory(Item::INV_UNDERSLUNG_SHOTGUN_1), 1u);
    EXPECT_EQ(inventory.GetUpgradeLevel(KX_Player_Dazidi::FEATURE_MEDIPAK), 1u) << "health packs always heal";
    // The capacity level was set directly and goes back to 0, while the shotgun upgrade held as an
    // item stays.
    EXPECT_EQ(inventory.GetUpgradeLevel(KX_Player_Dazidi::FEATURE_CAPACITY), 0u);
    EXPECT_EQ(inventory.GetQueueHead(), nullptr);
    EXPECT_FALSE(inventory.m_abAvailableForManufacture[Item::INV_SHOTGUN_AMMO]);
}

TEST_F(Inventory, HealthPackBonusesFollowTheHealthPackLevel) {
    KX_Player_Dazidi inventory(kOwner, 0);
    // Each pair is the immediate health and then the regenerated health. From level 2 on nothing
    // more is gained.
    const float expected[5][2] = {{0, 0}, {25, 30}, {40, 40}, {40, 40}, {40, 40}};
    for (uint32_t level = 0; level < 5; ++level) {
        inventory.SetUpgradeLevel(KX_Player_Dazidi::FEATURE_MEDIPAK, level);
        // Starting from -1 shows that the call sets both outputs even at level 0, where the
        // expected value is 0.
        float immediate = -1.0f;
        float regeneration = -1.0f;
        inventory.GetMedipakHealthBonuses(immediate, regeneration);
        EXPECT_EQ(immediate, expected[level][0]) << "level " << level;
        EXPECT_EQ(regeneration, expected[level][1]) << "level " << level;
    }
}

// The queue runs in the owner's frames: one entry per half second of unscaled time.
class OwnedInventory : public player_message_test::PlayerTest {};

TEST_F(OwnedInventory, TheQueueMakesOneEntryAtATimeAndAnEntryAddedAfterTheEndRunsToo) {
    KX_CheatSystem::s_abCheatStatus[KX_Player_Dazidi::kCheatFreeManufacture] = true;
    // This inventory belongs to a real client player, so Update finds its owner and the queue
    // runs, unlike in the tests with a bare inventory.
    KX_Player_Dazidi& inventory = *m_pxPlayer->GetInventory();
    inventory.SetUpgradeLevel(KX_Player_Dazidi::FEATURE_CAPACITY, 1);
    inventory.SetAvailableForManufacture(Item::INV_FRAG_GRENADE, true);
    ASSERT_NE(inventory.AddManufactureItem(Item::INV_FRAG_GRENADE, 2), KX_Player_Dazidi::kNoEntry);
    ASSERT_NE(inventory.AddManufactureItem(Item::INV_MICRO_MINE, 1), KX_Player_Dazidi::kNoEntry);
    // This fixture does not derive from Inventory, so the frame time and the cheat are put back by
    // hand at the end of the test.
    const float savedFrameTime = Tavik_Timers::s_fFrameTime;
    // A quarter second makes two updates per half-second entry. Both values are exact in binary,
    // so the remaining time reaches exactly zero with no rounding left over.
    Tavik_Timers::s_fFrameTime = 0.25f;
    inventory.Update();
    EXPECT_EQ(inventory.GetNumInInventory(Item::INV_FRAG_GRENADE), 0u);
    inventory.Update();
    // Both batches of the entry arrive together after one half second; the time does not grow with
    // the number of batches.
    EXPECT_EQ(inventory.GetNumInInventory(Item::INV_FRAG_GRENADE), 2u) << "two batches of one";
    EXPECT_EQ(inventory.GetNumInInventory(Item::INV_MICRO_MINE), 0u) << "the next entry starts next frame";
    inventory.Update();
    inventory.Update();
    EXPECT_EQ(inventory.GetNumInInventory(Item::INV_MICRO_MINE), 1u);
    // After the last entry nothing is current, but the entries stay in the list until the next
    // Update. An order placed in between therefore joins a list whose end has already been passed
    // and must become current itself.
    EXPECT_EQ(inventory.GetCurrentEntry(), nullptr) << "finished, still held";
    ASSERT_NE(inventory.GetQueueHead(), nullptr);
    ASSERT_NE(inventory.AddManufactureItem(Item::INV_MICRO_MINE, 1), KX_Player_Dazidi::kNoEntry);
    EXPECT_NE(inventory.GetCurrentEntry(), nullptr) << "an entry added to a finished queue is current";
    inventory.Update();
    inventory.Update();
    EXPECT_EQ(inventory.GetNumInInventory(Item::INV_MICRO_MINE), 2u);
    // One more update with nothing left to make is what clears the list.
    inventory.Update();
    EXPECT_EQ(inventory.GetQueueHead(), nullptr) << "the finished queue goes";
    Tavik_Timers::s_fFrameTime = savedFrameTime;
    KX_CheatSystem::s_abCheatStatus[KX_Player_Dazidi::kCheatFreeManufacture] = false;
}

TEST_F(OwnedInventory, DetonatingMinesAsksTheServerHalfReliably) {
    player_sent_test::SentMessages().clear();
    m_pxPlayer->GetInventory()->DetonateMines();
    const std::vector<player_sent_test::Sent> sent = player_sent_test::SentWithId(KX_Player_Dazidi::kMessageDetonateMines);
    // The request has no payload; the message ID says it all. It goes from the player's GUID to
    // the same GUID, and reliably, because a lost request would leave the mines in place.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].destination, m_pxPlayer->GetGuid());
    EXPECT_EQ(sent[0].source, m_pxPlayer->GetGuid());
    EXPECT_TRUE(sent[0].reliable);
    EXPECT_TRUE(sent[0].data.empty());
}

}  // namespace KX_Player_Dazidi_test_scope
}  // namespace
