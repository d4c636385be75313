// The shotgun under the player's rifle (underslung type 6): the soldiers' shotgun on its own model, with a
// wider blast of heavier pellets whose number and weight grow with its upgrade level. Its reserve is the
// local player's shells; its save block carries its upgrade levels.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "game/weapons/KX_Upgradeable_Object.h"
#include "game/weapons/KX_WeaponID.h"
#include "game/weapons/KX_Weapon_Shotgun.h"
#include "game/weapons/KX_Weapon_Underslung.h"

class KX_Weapon_UnderslungShotgun : public KX_Weapon_Shotgun, public KX_Weapon_Underslung, public KX_Upgradeable_Object {
public:
    static constexpr uint32_t kUpgradeObjectType = 4;
    static constexpr uint32_t kSkin = 0x7B371C06u;
    static constexpr uint32_t kSaveVersion = 0;
    static constexpr uint32_t kNumStates = 9;
    static constexpr float kSpreadAngle = 0.09424778f;  // 5.4 degrees
    static const KX_DamageBlock s_xLowDamageBlock;
    static const KX_DamageBlock s_xHighDamageBlock;
    static const StateSoundData s_axShotgunWeaponSounds[kNumStates];
    static const uint32_t s_auShotgunWeaponAnims[kNumStates];
    static const uint32_t s_auShotgunTolvoAnims[kNumStates];

    KX_Weapon_UnderslungShotgun(uint32_t ownerGuid, KX_Weapon_Dodeza* parent);

    uint32_t GetSkinHash() const override { return kSkin; }
    // 6 pellets, 9 from feature 0's level 2.
    uint32_t GetNumPelletsInBlast() const override;
    float GetBlastSpreadAngle() const override { return kSpreadAngle; }
    // Per pellet: the low block, the high one from level 2.
    const KX_DamageBlock* GetDamage() const override;
    uint32_t GetAmmoInInventory() const override { return KX_Weapon_Shotgun::GetAmmoInInventory(); }
    void SetAmmoInInventory(uint32_t rounds) override { KX_Weapon_Shotgun::SetAmmoInInventory(rounds); }
    void GetLoadAnims(uint32_t& weapon, uint32_t& rifle, uint32_t& ownerState, uint32_t& backpack) const override {
        FillLoadRow(0xC684F57Fu, weapon, rifle, ownerState, backpack);
    }
    void GetUnloadAnims(uint32_t& weapon, uint32_t& rifle, uint32_t& ownerState, uint32_t& backpack) const override {
        FillUnloadRow(0x179F4D5Au, weapon, rifle, ownerState, backpack);
    }

    // ---- Save block: the weapon's part, version 0, then the upgrade levels ----
    uint32_t GetChunkBufferSize() const override;
    bool FillInChunkBuffer(Tavik_DataWriter& writer) const override;
    bool InitialiseFromChunkBuffer(uint32_t version, Tavik_DataReader& reader) override;
    // The upgrade levels are read behind the weapon's own words.
    bool InitialiseFromChunkBuffer(Tavik_DataReader& /*reader*/) override { return true; }
};
