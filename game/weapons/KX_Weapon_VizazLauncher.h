// The Vizaz launcher under the rifle. A shell: its clip, reserve (item 4), load rows and locked-on flag;
// its lock countdown runs in the rifle, and its shot and target list come with the launcher's own work.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "game/weapons/KX_Weapon_Underslung.h"
#include "game/weapons/KX_WeaponID.h"

class KX_Weapon_VizazLauncher : public KX_Weapon_Underslung {
public:
    static constexpr uint32_t s_uClipSize = 1;

    KX_Weapon_VizazLauncher(uint32_t ownerGuid, KX_Weapon_Dodeza* parent) : KX_Weapon(ownerGuid, KX_WEAPON_VIZAZ_LAUNCHER), KX_Weapon_Underslung(parent) {}

    uint32_t GetClipSize() const override { return s_uClipSize; }
    void GetLoadAnims(uint32_t& weapon, uint32_t& rifle, uint32_t& ownerState, uint32_t& backpack) const override {
        FillLoadRow(0x4AA9D2B1u, weapon, rifle, ownerState, backpack);
    }
    void GetUnloadAnims(uint32_t& weapon, uint32_t& rifle, uint32_t& ownerState, uint32_t& backpack) const override {
        FillUnloadRow(0xD5880AE8u, weapon, rifle, ownerState, backpack);
    }

    bool IsLockedOn() const override { return m_bLockedOn; }
    void SetLockedOn(bool on) override { m_bLockedOn = on; }

private:
    bool m_bLockedOn = false;
};
