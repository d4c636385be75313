// The beam rifle under the player's rifle (underslung type 7): the beam rifle on its own model, drawing on
// the local player's charge.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "game/weapons/KX_WeaponID.h"
#include "game/weapons/KX_Weapon_BeamRifle.h"
#include "game/weapons/KX_Weapon_Underslung.h"

// Joins the beam rifle's behaviour to the underslung mounting over one shared KX_Weapon, a virtual
// base that the constructor here must initialise itself.
class KX_Weapon_UnderslungBeamRifle : public KX_Weapon_BeamRifle, public KX_Weapon_Underslung {
public:
    static constexpr uint32_t s_uClipSize = 99;
    static constexpr uint32_t kSkin = 0x061FBECBu;
    static constexpr uint32_t kNumStates = 9;
    static const StateSoundData s_axBeamRifleWeaponSounds[kNumStates];
    static const uint32_t s_auBeamRifleWeaponAnims[kNumStates];
    static const uint32_t s_auBeamRifleTolvoAnims[kNumStates];

    KX_Weapon_UnderslungBeamRifle(uint32_t ownerGuid, KX_Weapon_Dodeza* parent);

    uint32_t GetSkinHash() const override { return kSkin; }
    // The base is named so that the reserve comes from the beam rifle's side of the class. The
    // qualified call is also not virtual; without the qualifier this override would call itself
    // without end.
    uint32_t GetAmmoInInventory() const override { return KX_Weapon_BeamRifle::GetAmmoInInventory(); }
    void SetAmmoInInventory(uint32_t rounds) override { KX_Weapon_BeamRifle::SetAmmoInInventory(rounds); }
    void GetLoadAnims(uint32_t& weapon, uint32_t& rifle, uint32_t& ownerState, uint32_t& backpack) const override {
        // Only the hash is this weapon's own; the shared helper fills all four outputs from it.
        FillLoadRow(0x8DDC45DAu, weapon, rifle, ownerState, backpack);
    }
    void GetUnloadAnims(uint32_t& weapon, uint32_t& rifle, uint32_t& ownerState, uint32_t& backpack) const override {
        FillUnloadRow(0xA16F5B1Fu, weapon, rifle, ownerState, backpack);
    }
};
