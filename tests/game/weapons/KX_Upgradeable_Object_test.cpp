// The feature-override list: which row answers for a player, replacement in place, and a full list.
#include "game/weapons/KX_Upgradeable_Object.h"

#include <gtest/gtest.h>

namespace {

using Upgrades = KX_Upgradeable_Object;

UpgradeFeatureData Row(uint32_t type, uint32_t feature, uint32_t level, uint32_t player) {
    UpgradeFeatureData row;
    row.m_uObjectType = type;
    row.m_uFeature = feature;
    row.m_uLevel = level;
    row.m_uPlayerGUID = player;
    return row;
}

class UpgradeOverrides : public ::testing::Test {
protected:
    void SetUp() override { Upgrades::Initialise(); }
    void TearDown() override { Upgrades::Initialise(); }
};

TEST_F(UpgradeOverrides, APlayersOwnRowWinsOverTheRowForEveryPlayer) {
    EXPECT_EQ(Upgrades::GetUpgradeLevelFromStaticData(1, 0, 1000), 0u) << "an empty list answers 0";
    ASSERT_TRUE(Upgrades::AddFeatureOverrideToStaticData(Row(1, 0, 2, 999)));
    ASSERT_TRUE(Upgrades::AddFeatureOverrideToStaticData(Row(1, 0, 4, 1000)));
    struct Case {
        const char* name;
        uint32_t type, feature, player, level;
    };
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
    Upgrades::SetUpgradeLevel(1, 3, 0, 1000);
    EXPECT_EQ(Upgrades::s_uNumFeatureOverrides, 2u);
    EXPECT_EQ(Upgrades::s_axFeatureOverrides[1].m_uLevel, 3u);
    EXPECT_EQ(Upgrades::GetUpgradeLevelFromStaticData(1, 0, 1000), 3u);
    EXPECT_EQ(Upgrades::GetUpgradeLevelFromStaticData(1, 0, 1001), 2u);
}

TEST_F(UpgradeOverrides, TheHundredthDistinctRowIsNotStoredButAReplacementStillIs) {
    for (uint32_t feature = 0; feature < Upgrades::kMaxFeatureOverrides; ++feature) {
        ASSERT_TRUE(Upgrades::AddFeatureOverrideToStaticData(Row(5, feature, 1, 999)));
    }
    EXPECT_FALSE(Upgrades::AddFeatureOverrideToStaticData(Row(5, 500, 1, 999)));
    EXPECT_EQ(Upgrades::GetUpgradeLevelFromStaticData(5, 500, 999), 0u);
    EXPECT_TRUE(Upgrades::AddFeatureOverrideToStaticData(Row(5, 7, 4, 999)));
    EXPECT_EQ(Upgrades::GetUpgradeLevelFromStaticData(5, 7, 1000), 4u);
    EXPECT_EQ(Upgrades::s_uNumFeatureOverrides, Upgrades::kMaxFeatureOverrides);
}

}  // namespace
