// The grenade launcher under the rifle. A shell: its clip, reserve (item 5) and load rows; its grenades and
// target list come with the launcher's own work.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "game/weapons/KX_Weapon_Underslung.h"
#include "game/weapons/KX_WeaponID.h"

class KX_Weapon_UnderslungGrenadeLauncher : public KX_Weapon_Underslung {
public:
    static constexpr uint32_t s_uClipSize = 6;

    KX_Weapon_UnderslungGrenadeLauncher(uint32_t ownerGuid, KX_Weapon_Dodeza* parent) : KX_Weapon(ownerGuid, KX_WEAPON_GRENADE_LAUNCHER), KX_Weapon_Underslung(parent) {}

    uint32_t GetClipSize() const override { return s_uClipSize; }
    void GetLoadAnims(uint32_t& weapon, uint32_t& rifle, uint32_t& ownerState, uint32_t& backpack) const override {
        FillLoadRow(0x4AA9D2B1u, weapon, rifle, ownerState, backpack);
    }
    void GetUnloadAnims(uint32_t& weapon, uint32_t& rifle, uint32_t& ownerState, uint32_t& backpack) const override {
        FillUnloadRow(0xD5880AE8u, weapon, rifle, ownerState, backpack);
    }
};
