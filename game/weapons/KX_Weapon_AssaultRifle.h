// The assault rifle (weapon id 17): a fast hitscan gun with two glows on its model and heavy tracers.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "game/weapons/KX_Weapon_Tabled.h"

class KX_Weapon_AssaultRifle : public KX_Weapon_Tabled {
public:
    static const KX_WeaponStatistics s_xStatistics;
    static const KX_DamageBlock s_xDamage;
    static const StateSoundData s_axSounds[NUM_BASE_STATES];

    explicit KX_Weapon_AssaultRifle(uint32_t ownerGuid);

    void SetupAttachment() override;
    void GetTracerFireParams(float distance, uint32_t& beamTemplate, float& speed, float& streak) const override;
};
