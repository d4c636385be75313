// The feature-override list (which row answers for a player, replacement in place, a full list), the live
// objects that read it and follow level changes, and their save block.
#include "game/weapons/KX_Upgradeable_Object.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "game/weapons/KX_Weapon_Dodeza.h"

namespace {
namespace KX_Upgradeable_Object_test_scope {

using Upgrades = KX_Upgradeable_Object;

// Player 999 marks a row shared by every player. The order here is type, feature, level, player,
// whereas SetUpgradeLevel takes type, level, feature, player; swapping the middle two compiles
// without complaint.
UpgradeFeatureData Row(uint32_t type, uint32_t feature, uint32_t level, uint32_t player) {
    UpgradeFeatureData row;
    row.m_uObjectType = type;
    row.m_uFeature = feature;
    row.m_uLevel = level;
    row.m_uPlayerGUID = player;
    return row;
}

// The override list is static and outlives each test. Clearing it on both sides keeps rows from
// leaking in from earlier tests or out to later ones.
class UpgradeOverrides : public ::testing::Test {
protected:
    void SetUp() override { Upgrades::Initialise(); }
    void TearDown() override { Upgrades::Initialise(); }
};

TEST_F(UpgradeOverrides, APlayersOwnRowWinsOverTheRowForEveryPlayer) {
    EXPECT_EQ(Upgrades::GetUpgradeLevelFromStaticData(1, 0, 1000), 0u) << "an empty list answers 0";
    ASSERT_TRUE(Upgrades::AddFeatureOverrideToStaticData(Row(1, 0, 2, 999)));
    // The player's own row goes in after the shared one, so a search that simply stopped at the
    // first usable row would answer 2 and not 4.
    ASSERT_TRUE(Upgrades::AddFeatureOverrideToStaticData(Row(1, 0, 4, 1000)));
    struct Case {
        const char* name;
        uint32_t type, feature, player, level;
    };
    // The last two rows differ from the stored ones in a single key each, feature or type, and
    // must fall back to 0 and not to a near match.
    const Case cases[] = {
        {"own row", 1, 0, 1000, 4},
        {"another player takes the shared row", 1, 0, 1001, 2},
        {"asking for every player finds only the shared row", 1, 0, 999, 2},
        {"another feature", 1, 1, 1000, 0},
        {"another type", 2, 0, 1000, 0},
    };
    for (const Case& row : cases) {
        EXPECT_EQ(Upgrades::GetUpgradeLevelFromStaticData(row.type, row.feature, row.player), row.level) << row.name;
    }
}

TEST_F(UpgradeOverrides, ALevelChangeReplacesTheRowInPlace) {
    Upgrades::AddFeatureOverrideToStaticData(Row(1, 0, 2, 999));
    Upgrades::AddFeatureOverrideToStaticData(Row(1, 0, 4, 1000));
    // This means type 1, level 3, feature 0, player 1000. Type, feature and player together find
    // the existing row, so the count stays at 2 and the row at index 1 only changes its level.
    Upgrades::SetUpgradeLevel(1, 3, 0, 1000);
    EXPECT_EQ(Upgrades::s_uNumFeatureOverrides, 2u);
    EXPECT_EQ(Upgrades::s_axFeatureOverrides[1].m_uLevel, 3u);
    EXPECT_EQ(Upgrades::GetUpgradeLevelFromStaticData(1, 0, 1000), 3u);
    EXPECT_EQ(Upgrades::GetUpgradeLevelFromStaticData(1, 0, 1001), 2u);
}

TEST_F(UpgradeOverrides, TheHundredthDistinctRowIsNotStoredButAReplacementStillIs) {
    // Distinct features make distinct rows, so this fills the list exactly to its limit. The limit
    // must stay above 7 and not exceed 500 for the two features used below to mean an existing and
    // a new row.
    for (uint32_t feature = 0; feature < Upgrades::kMaxFeatureOverrides; ++feature) {
        ASSERT_TRUE(Upgrades::AddFeatureOverrideToStaticData(Row(5, feature, 1, 999)));
    }
    EXPECT_FALSE(Upgrades::AddFeatureOverrideToStaticData(Row(5, 500, 1, 999)));
    EXPECT_EQ(Upgrades::GetUpgradeLevelFromStaticData(5, 500, 999), 0u);
    // The search for a matching row has to come before the check for a free slot; otherwise a full
    // list would refuse this change of level too.
    EXPECT_TRUE(Upgrades::AddFeatureOverrideToStaticData(Row(5, 7, 4, 999)));
    EXPECT_EQ(Upgrades::GetUpgradeLevelFromStaticData(5, 7, 1000), 4u);
    EXPECT_EQ(Upgrades::s_uNumFeatureOverrides, Upgrades::kMaxFeatureOverrides);
}

TEST_F(UpgradeOverrides, RiflesTakeTheirOwnersLevelsAndFollowChangesForTheirOwnerOnly) {
    Upgrades::AddFeatureOverrideToStaticData(Row(1, 0, 2, 999));
    Upgrades::AddFeatureOverrideToStaticData(Row(1, 0, 4, 1000));
    // Both rows are in the list before the rifles are built, and the levels are read without any
    // further call. Player 1000 gets 4 from the own row, while 1001 has none and gets the shared
    // 2.
    KX_Weapon_Dodeza mine(1000, KX_Weapon_Dodeza::MODE_NORMAL);
    KX_Weapon_Dodeza theirs(1001, KX_Weapon_Dodeza::MODE_NORMAL);
    EXPECT_EQ(mine.GetUpgradeObjectType(), static_cast<uint32_t>(Upgrades::UPGRADEABLE_DODEZA));
    EXPECT_EQ(mine.GetNumFeatures(), 2u);
    EXPECT_EQ(mine.GetUpgradeLevel(0), 4u);
    EXPECT_EQ(theirs.GetUpgradeLevel(0), 2u);
    // Construction order decides the order of the live list: the rifle built last is its head.
    EXPECT_EQ(Upgrades::GetFirstLiveObject(), &theirs) << "newest first";

    Upgrades::SetUpgradeLevel(1, 3, 0, 1000);
    EXPECT_EQ(mine.GetUpgradeLevel(0), 3u);
    EXPECT_EQ(theirs.GetUpgradeLevel(0), 2u);
    // Neither player has an own row for feature 1, so a level set for player 999 reaches both
    // rifles. The change to feature 0 above named player 1000 and reached one.
    Upgrades::SetUpgradeLevel(1, 1, 1, 999);
    EXPECT_EQ(mine.GetUpgradeLevel(1), 1u);
    EXPECT_EQ(theirs.GetUpgradeLevel(1), 1u);
}

TEST_F(UpgradeOverrides, FeaturesBeyondTheObjectAreIgnoredAndLevelsHeldToFour) {
    // The object built below has features 0 to 2. The row for feature 7 must be passed over
    // without touching memory beyond them, and the level 9 on feature 1 comes out as 4.
    Upgrades::AddFeatureOverrideToStaticData(Row(2, 7, 1, 999));
    Upgrades::AddFeatureOverrideToStaticData(Row(2, 1, 9, 999));
    Upgrades object(Upgrades::UPGRADEABLE_DAZIDI, 1000, 3);
    EXPECT_EQ(object.GetUpgradeLevel(1), 4u);
    EXPECT_EQ(object.GetUpgradeLevel(7), 0u);
    // Level 2 for feature 3, one past the object's last feature, which is 2. Checking feature 2
    // shows that the call neither spills into the neighbour nor mixes up level and feature.
    Upgrades::SetUpgradeLevel(2, 2, 3, 1000);
    EXPECT_EQ(object.GetUpgradeLevel(2), 0u);
    object.ResetUpgradeLevels();
    EXPECT_EQ(object.GetUpgradeLevel(1), 0u);
}

TEST_F(UpgradeOverrides, TheSaveBlockIsSixteenBytesAndFourPerFeature) {
    Upgrades::AddFeatureOverrideToStaticData(Row(2, 0, 1, 999));
    Upgrades::AddFeatureOverrideToStaticData(Row(2, 2, 3, 999));
    Upgrades saved(Upgrades::UPGRADEABLE_DAZIDI, 1000, 3);
    // Three features give 16 + 3 * 4 = 28 bytes.
    ASSERT_EQ(saved.GetChunkBufferSize(), 28u);
    std::vector<uint8_t> block(28, 0);
    Tavik_DataWriter writer(block.data(), 28);
    ASSERT_TRUE(saved.FillInChunkBuffer(writer));
    const std::vector<uint8_t> expected = {0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0x03, 0xE8,
                                           0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 3};
    // Comparing the whole block fixes field order, field width and byte order at once. Any change
    // here makes existing saves unreadable unless the version changes with it.
    EXPECT_EQ(block, expected);

    // The list is emptied before the second object is built. Otherwise its constructor would take
    // the same levels from the rows and the restore would pass without reading anything.
    Upgrades::Initialise();
    Upgrades restored(Upgrades::UPGRADEABLE_DAZIDI, 1000, 3);
    Tavik_DataReader reader(block.data(), 28);
    ASSERT_TRUE(restored.InitialiseFromChunkBuffer(reader));
    EXPECT_EQ(restored.GetUpgradeLevel(0), 1u);
    EXPECT_EQ(restored.GetUpgradeLevel(2), 3u);
    EXPECT_EQ(reader.BytesLeft(), 0u);
}

TEST_F(UpgradeOverrides, AnOddSaveBlockNeverResizesOrReadsOn) {
    // One object goes through all three blocks, so the checks depend on their order: the level 4
    // expected at the end is the one left by the second block.
    Upgrades object(Upgrades::UPGRADEABLE_DAZIDI, 1000, 3);
    // Version 1: the read ends after the version word and the object stays as it was.
    const std::vector<uint8_t> newer = {0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0x03, 0xE8, 0, 0, 0, 4};
    Tavik_DataReader newerReader(newer.data(), static_cast<uint32_t>(newer.size()));
    EXPECT_FALSE(object.InitialiseFromChunkBuffer(newerReader));
    EXPECT_EQ(object.GetUpgradeLevel(0), 0u);

    // Five stored features on a three-feature object: three levels taken (clamped), two skipped.
    const std::vector<uint8_t> wider = {0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 5, 0, 0, 0x03, 0xE8, 0, 0, 0, 9,
                                        0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4};
    Tavik_DataReader widerReader(wider.data(), static_cast<uint32_t>(wider.size()));
    ASSERT_TRUE(object.InitialiseFromChunkBuffer(widerReader));
    EXPECT_EQ(object.GetNumFeatures(), 3u);
    EXPECT_EQ(object.GetUpgradeLevel(0), 4u);
    EXPECT_EQ(object.GetUpgradeLevel(2), 2u);
    // The two surplus levels are still consumed, so whatever follows the block in a larger save
    // would be read from the right place.
    EXPECT_EQ(widerReader.BytesLeft(), 0u);

    // A count the block cannot hold allocates and reads nothing.
    const std::vector<uint8_t> huge = {0, 0, 0, 0, 0, 0, 0, 2, 0x7F, 0xFF, 0xFF, 0xFF, 0, 0, 0x03, 0xE8, 0, 0, 0, 1};
    Tavik_DataReader hugeReader(huge.data(), static_cast<uint32_t>(huge.size()));
    EXPECT_FALSE(object.InitialiseFromChunkBuffer(hugeReader));
    // The level from the previous block is still there, so the refusal happened before any level
    // was overwritten.
    EXPECT_EQ(object.GetUpgradeLevel(0), 4u);
}

}  // namespace KX_Upgradeable_Object_test_scope
}  // namespace
