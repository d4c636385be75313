// The beam rifle under the rifle. A shell: its charge clip, reserve (item 3) and load rows; its beam comes
// with the beam rifle's own work.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "game/weapons/KX_Weapon_Underslung.h"
#include "game/weapons/KX_WeaponID.h"

class KX_Weapon_UnderslungBeamRifle : public KX_Weapon_Underslung {
public:
    static constexpr uint32_t s_uClipSize = 99;

    KX_Weapon_UnderslungBeamRifle(uint32_t ownerGuid, KX_Weapon_Dodeza* parent) : KX_Weapon(ownerGuid, KX_WEAPON_BEAM_RIFLE), KX_Weapon_Underslung(parent) {}

    uint32_t GetClipSize() const override { return s_uClipSize; }
    void GetLoadAnims(uint32_t& weapon, uint32_t& rifle, uint32_t& ownerState, uint32_t& backpack) const override {
        FillLoadRow(0x8DDC45DAu, weapon, rifle, ownerState, backpack);
    }
    void GetUnloadAnims(uint32_t& weapon, uint32_t& rifle, uint32_t& ownerState, uint32_t& backpack) const override {
        FillUnloadRow(0xA16F5B1Fu, weapon, rifle, ownerState, backpack);
    }
};
