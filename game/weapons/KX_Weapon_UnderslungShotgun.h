// The shotgun under the rifle. A shell: its clip, reserve (item 2) and load rows; its spread shot and
// upgrade levels come with the shotgun's own work.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "game/weapons/KX_Weapon_Underslung.h"
#include "game/weapons/KX_WeaponID.h"

class KX_Weapon_UnderslungShotgun : public KX_Weapon_Underslung {
public:
    static constexpr uint32_t s_uClipSize = 12;

    KX_Weapon_UnderslungShotgun(uint32_t ownerGuid, KX_Weapon_Dodeza* parent) : KX_Weapon(ownerGuid, KX_WEAPON_SHOTGUN), KX_Weapon_Underslung(parent) {}

    uint32_t GetClipSize() const override { return s_uClipSize; }
    void GetLoadAnims(uint32_t& weapon, uint32_t& rifle, uint32_t& ownerState, uint32_t& backpack) const override {
        FillLoadRow(0xC684F57Fu, weapon, rifle, ownerState, backpack);
    }
    void GetUnloadAnims(uint32_t& weapon, uint32_t& rifle, uint32_t& ownerState, uint32_t& backpack) const override {
        FillUnloadRow(0x179F4D5Au, weapon, rifle, ownerState, backpack);
    }
};
