// The Rivu infantryman's rifle (weapon id 1): a plain hitscan rifle with a glow at its muzzle. The
// Vozizoz rifle is the same gun without the glow.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "game/weapons/KX_Weapon_Tabled.h"

class KX_Weapon_RivuRifle : public KX_Weapon_Tabled {
public:
    static const KX_WeaponStatistics s_xStatistics;
    static const KX_DamageBlock s_xDamage;
    static const StateSoundData s_axSounds[NUM_BASE_STATES];
    static constexpr uint32_t kCoronaMarker = 0x9c15bd4du;

    explicit KX_Weapon_RivuRifle(uint32_t ownerGuid);

    // The base model, then the muzzle glow on a client copy.
    void SetupAttachment() override;

protected:
    KX_Weapon_RivuRifle(uint32_t ownerGuid, uint32_t type, const KX_WeaponStatistics& statistics);
};
