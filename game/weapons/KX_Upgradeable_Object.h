// Weapon statistics and upgrades: the feature-override list that level files and upgrades fill, and
// the levels it answers for a player. The live upgradeable objects that read it come later.
#pragma once

#include "engine/core/Tavik_Base.h"

// One override of an upgrade feature for an object type and a player (999: every player).
struct UpgradeFeatureData {
    uint32_t m_uObjectType = 0;
    uint32_t m_uFeature = 0;
    uint32_t m_uLevel = 0;
    uint32_t m_uPlayerGUID = 0;
};

class KX_Upgradeable_Object {
public:
    // The list holds 99 rows, not 100.
    static constexpr uint32_t kMaxFeatureOverrides = 99;
    static constexpr uint32_t kEveryPlayer = 999;

    // Object types whose features the player's bio-chips are.
    enum KX_UPGRADEABLE_OBJECT : uint32_t {
        UPGRADEABLE_HUD_RADAR = 0,
        UPGRADEABLE_DODEZA = 1,
        UPGRADEABLE_DAZIDI = 2,
    };

    // Empties the list.
    static void Initialise();
    // Overwrites the first row with the same object type, feature and player; otherwise appends. False
    // when the list is full (the row is dropped).
    static bool AddFeatureOverrideToStaticData(const UpgradeFeatureData& row);
    // The list's part of a level change: the same as adding the row.
    static void SetUpgradeLevel(uint32_t objectType, uint32_t level, uint32_t feature, uint32_t playerGuid);
    // The level the list holds for the player, else the one for every player, else 0. Asking for
    // player 999 finds only the rows for every player.
    static uint32_t GetUpgradeLevelFromStaticData(uint32_t objectType, uint32_t feature, uint32_t playerGuid);

    static UpgradeFeatureData s_axFeatureOverrides[kMaxFeatureOverrides];
    static uint32_t s_uNumFeatureOverrides;
};
