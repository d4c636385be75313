// Weapon statistics and upgrades.
// Not built yet beyond the level's upgrade overrides: the rows that level files add are kept; the
// upgradeable objects that read them come later.
#pragma once

#include "engine/core/Tavik_Base.h"

// One override of an upgrade feature for an object type and a player.
struct UpgradeFeatureData {
    uint32_t m_uObjectType = 0;
    uint32_t m_uFeature = 0;
    uint32_t m_uLevel = 0;
    uint32_t m_uPlayerGUID = 0;
};

class KX_Upgradeable_Object {
public:
    static constexpr uint32_t kMaxFeatureOverrides = 256;

    // Clears the overrides.
    static void Initialise();
    // False when the table is full (the row is dropped).
    static bool AddFeatureOverrideToStaticData(const UpgradeFeatureData& row);

    static UpgradeFeatureData s_axFeatureOverrides[kMaxFeatureOverrides];
    static uint32_t s_uNumFeatureOverrides;
};
