// The grenade launcher under the rifle: the launcher's shells with the rifle's load and unload states,
// reserve (item 5) and reloads, and two upgrade levels of damage and bomblets (upgradeable object 5).
#pragma once

#include "engine/core/Tavik_Base.h"
#include "game/weapons/KX_Upgradeable_Object.h"
#include "game/weapons/KX_WeaponID.h"
#include "game/weapons/KX_Weapon_GrenadeLauncher.h"
#include "game/weapons/KX_Weapon_Underslung.h"

class KX_Weapon_UnderslungGrenadeLauncher : public KX_Weapon_GrenadeLauncher,
                                            public KX_Weapon_Underslung,
                                            public KX_Upgradeable_Object {
public:
    static constexpr uint32_t kUpgradeType = 5;
    static constexpr uint32_t kHighLevel = 2;
    static constexpr uint32_t kLowBomblets = 3;
    static constexpr uint32_t kHighBomblets = 5;
    static constexpr uint32_t kSaveVersion = 0;
    static const KX_DamageBlock s_xLowDamage;
    static const KX_DamageBlock s_xHighDamage;
    static const StateSoundData s_axGrenadeLauncherWeaponSounds[9];
    static const uint32_t s_auGrenadeLauncherTolvoAnims[9];

    KX_Weapon_UnderslungGrenadeLauncher(uint32_t ownerGuid, KX_Weapon_Dodeza* parent);

    // 50 in component 4, 60 from level 2 of feature 0.
    const KX_DamageBlock* GetDamage() const override;
    // 3 bomblets, 5 from level 2 of feature 0.
    uint32_t GetNumBomblets() const override;
    void GetLoadAnims(uint32_t& weapon, uint32_t& rifle, uint32_t& ownerState, uint32_t& backpack) const override {
        FillLoadRow(0x4AA9D2B1u, weapon, rifle, ownerState, backpack);
    }
    void GetUnloadAnims(uint32_t& weapon, uint32_t& rifle, uint32_t& ownerState, uint32_t& backpack) const override {
        FillUnloadRow(0xD5880AE8u, weapon, rifle, ownerState, backpack);
    }

    // The launcher's own answers where both bases have one.
    uint32_t GetAmmoInInventory() const override { return KX_Weapon_GrenadeLauncher::GetAmmoInInventory(); }
    void SetAmmoInInventory(uint32_t rounds) override { KX_Weapon_GrenadeLauncher::SetAmmoInInventory(rounds); }

    // The weapon's part, a version word (0) and the upgrade levels. The version word is read past
    // whatever it holds.
    uint32_t GetChunkBufferSize() const override;
    bool FillInChunkBuffer(Tavik_DataWriter& writer) const override;
    bool InitialiseFromChunkBuffer(uint32_t version, Tavik_DataReader& reader) override;
    bool InitialiseFromChunkBuffer(Tavik_DataReader& /*reader*/) override { return true; }
};
