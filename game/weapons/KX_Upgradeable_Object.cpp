#include "game/weapons/KX_Upgradeable_Object.h"

UpgradeFeatureData KX_Upgradeable_Object::s_axFeatureOverrides[kMaxFeatureOverrides] = {};
uint32_t KX_Upgradeable_Object::s_uNumFeatureOverrides = 0;

namespace {

const UpgradeFeatureData* FindRow(uint32_t objectType, uint32_t feature, uint32_t playerGuid) {
    for (uint32_t index = 0; index < KX_Upgradeable_Object::s_uNumFeatureOverrides; ++index) {
        const UpgradeFeatureData& row = KX_Upgradeable_Object::s_axFeatureOverrides[index];
        if (row.m_uObjectType == objectType && row.m_uFeature == feature && row.m_uPlayerGUID == playerGuid) {
            return &row;
        }
    }
    return nullptr;
}

}  // namespace

void KX_Upgradeable_Object::Initialise() {
    for (UpgradeFeatureData& row : s_axFeatureOverrides) {
        row = UpgradeFeatureData{};
        row.m_uPlayerGUID = kEveryPlayer;
    }
    s_uNumFeatureOverrides = 0;
}

bool KX_Upgradeable_Object::AddFeatureOverrideToStaticData(const UpgradeFeatureData& row) {
    // A row for the same feature of the same player replaces the older one, so a later level is the one
    // that is found.
    if (const UpgradeFeatureData* const existing = FindRow(row.m_uObjectType, row.m_uFeature, row.m_uPlayerGUID)) {
        s_axFeatureOverrides[existing - s_axFeatureOverrides] = row;
        return true;
    }
    if (s_uNumFeatureOverrides >= kMaxFeatureOverrides) {
        return false;
    }
    s_axFeatureOverrides[s_uNumFeatureOverrides++] = row;
    return true;
}

void KX_Upgradeable_Object::SetUpgradeLevel(uint32_t objectType, uint32_t level, uint32_t feature,
                                            uint32_t playerGuid) {
    UpgradeFeatureData row;
    row.m_uObjectType = objectType;
    row.m_uFeature = feature;
    row.m_uLevel = level;
    row.m_uPlayerGUID = playerGuid;
    AddFeatureOverrideToStaticData(row);
}

uint32_t KX_Upgradeable_Object::GetUpgradeLevelFromStaticData(uint32_t objectType, uint32_t feature,
                                                              uint32_t playerGuid) {
    if (playerGuid != kEveryPlayer) {
        if (const UpgradeFeatureData* const own = FindRow(objectType, feature, playerGuid)) {
            return own->m_uLevel;
        }
    }
    const UpgradeFeatureData* const shared = FindRow(objectType, feature, kEveryPlayer);
    return shared != nullptr ? shared->m_uLevel : 0;
}
