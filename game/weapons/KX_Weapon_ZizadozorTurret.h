// One of the Zizadozor machine's two turrets (weapon ids 25 left, 26 right): long bursts of hitscan rounds
// that never empty the clip. Its model is the machine's own turret, not a weapon model.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "game/weapons/KX_Weapon_Tabled.h"

class KX_Weapon_ZizadozorTurret : public KX_Weapon_Tabled {
public:
    static const KX_WeaponStatistics s_xStatistics;
    static const KX_DamageBlock s_xDamage;
    static const StateSoundData s_axSounds[NUM_BASE_STATES];
    static constexpr uint32_t kLeftTurretAttachment = 0x1025fdf6u;
    static constexpr uint32_t kRightTurretAttachment = 0xf4f0220du;

    // Built as the left turret; the factory clears the flag for the right one.
    explicit KX_Weapon_ZizadozorTurret(uint32_t ownerGuid);

    void SetLeftGun(bool left) { m_bLeftGun = left; }
    bool IsLeftGun() const { return m_bLeftGun; }
    uint32_t GetType() const override;
    uint32_t GetAmmoUsagePerShot() const override { return 0; }
    // The turret model on the owner machine's client body; null without one.
    Tavik_Animation* GetAnimation() const override;
    void UpdateAnimation() override {}

private:
    bool m_bLeftGun = true;
};
