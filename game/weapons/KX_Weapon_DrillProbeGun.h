// One of the drill probe's two guns (weapon ids 27 left, 28 right): short-range hitscan bursts that never
// empty the clip. Its model is the probe's own gun, not a weapon model.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "game/weapons/KX_Weapon_Tabled.h"

class KX_Weapon_DrillProbeGun : public KX_Weapon_Tabled {
public:
    static const KX_WeaponStatistics s_xStatistics;
    static const KX_DamageBlock s_xDamage;
    static const StateSoundData s_axSounds[NUM_BASE_STATES];
    static constexpr uint32_t kLeftGunAttachment = 0x034e1fd9u;
    static constexpr uint32_t kRightGunAttachment = 0xaa6749a4u;

    // Built as the left gun; the factory clears the flag for the right one.
    explicit KX_Weapon_DrillProbeGun(uint32_t ownerGuid);

    void SetLeftGun(bool left) { m_bLeftGun = left; }
    bool IsLeftGun() const { return m_bLeftGun; }
    uint32_t GetType() const override;
    uint32_t GetAmmoUsagePerShot() const override { return 0; }
    // The gun model on the owner probe's client model; null without the probe or its model.
    Tavik_Animation* GetAnimation() const override;

private:
    bool m_bLeftGun = true;
};
