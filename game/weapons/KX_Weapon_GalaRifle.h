// The Gala rifle (weapon id 16): a light, fast gun with a glow on its model and thin tracers. Every
// owner plays only its firing animation with it.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "game/weapons/KX_Weapon_Tabled.h"

class KX_Weapon_GalaRifle : public KX_Weapon_Tabled {
public:
    static const KX_WeaponStatistics s_xStatistics;
    static const KX_DamageBlock s_xDamage;
    static const StateSoundData s_axSounds[NUM_BASE_STATES];
    static const uint32_t s_auOwnerAnims[NUM_BASE_STATES];

    explicit KX_Weapon_GalaRifle(uint32_t ownerGuid);

    void SetupAttachment() override;
    void GetTracerFireParams(float distance, uint32_t& beamTemplate, float& speed, float& streak) const override;
};
