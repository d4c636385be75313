// The tactical armour suit's arm cannon (weapon id 19): endless bursts of four hitscan rounds with heavy
// tracers, its casings thrown along the suit's casing marker.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "game/weapons/KX_Weapon_Tabled.h"

class KX_Weapon_TacticalArmourCannon : public KX_Weapon_Tabled {
public:
    static const KX_WeaponStatistics s_xStatistics;
    static const KX_DamageBlock s_xDamage;
    static constexpr uint32_t kCasingMarker = 0x05C0FCD1u;
    static constexpr uint32_t kCasingModel = 0x20822635u;

    explicit KX_Weapon_TacticalArmourCannon(uint32_t ownerGuid);

    uint32_t GetAmmoUsagePerShot() const override { return 0; }
    uint32_t GetAttachmentID() const override { return 0; }
    void GetTracerFireParams(float distance, uint32_t& beamTemplate, float& speed, float& streak) const override;
    void SetupAttachment() override {}
    void RemoveAttachment() override {}
    void HideAttachment(bool /*hide*/) override {}
    void CreateShellCasing() override;
};
