#include "game/weapons/KX_Upgradeable_Object.h"

UpgradeFeatureData KX_Upgradeable_Object::s_axFeatureOverrides[kMaxFeatureOverrides] = {};
uint32_t KX_Upgradeable_Object::s_uNumFeatureOverrides = 0;

void KX_Upgradeable_Object::Initialise() { s_uNumFeatureOverrides = 0; }

bool KX_Upgradeable_Object::AddFeatureOverrideToStaticData(const UpgradeFeatureData& row) {
    if (s_uNumFeatureOverrides >= kMaxFeatureOverrides) {
        return false;
    }
    s_axFeatureOverrides[s_uNumFeatureOverrides++] = row;
    return true;
}
