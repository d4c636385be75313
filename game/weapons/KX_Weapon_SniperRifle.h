// The enemy sniper's rifle (weapon id 10): long range, one heavy round every two seconds, no tracers,
// and no minimum spread even in an NPC's hands.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "game/weapons/KX_Weapon_Tabled.h"

class KX_Weapon_SniperRifle : public KX_Weapon_Tabled {
public:
    static const KX_WeaponStatistics s_xStatistics;
    static const KX_DamageBlock s_xDamage;
    static const StateSoundData s_axSounds[NUM_BASE_STATES];

    explicit KX_Weapon_SniperRifle(uint32_t ownerGuid);

    bool ShouldGenerateTracer() const override { return false; }
    float GetMinRecoil() const override { return 0.0f; }
};
