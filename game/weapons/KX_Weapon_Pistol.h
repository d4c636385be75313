// The pistol (weapon id 8): a hitscan sidearm that reloads by itself, with its own firing and reload
// animations on its model, and that can hole an air tank while its crosshair is on target.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "game/weapons/KX_Weapon_Tabled.h"

class KX_Weapon_Pistol : public KX_Weapon_Tabled {
public:
    static const KX_WeaponStatistics s_xStatistics;
    static const KX_DamageBlock s_xDamage;
    static const StateSoundData s_axSounds[NUM_BASE_STATES];
    static const uint32_t s_auWeaponAnims[NUM_BASE_STATES];
    static constexpr uint32_t kAirTankAttachment = 0xc4e5f934u;
    static constexpr int32_t kRumbleTemplate = 3;

    explicit KX_Weapon_Pistol(uint32_t ownerGuid);

    bool CanReload() const override { return true; }
    bool UseAutoReload() const override { return true; }
    void GetRecoilCameraParams(float& amplitude, float& frequency, float& duration, bool reduced) const override;
    int32_t GetRecoilRumbleTemplate() const override { return kRumbleTemplate; }
    // Only with the crosshair itself on the target.
    bool CanGetTankshot() const override;
    // A round into an air tank is reported as the air-tank shot (85).
    Tavik_Message* ProcessHit(uint32_t identifier, const Tavik_Vector_3& hitPoint, const Tavik_LOS_InputData& input,
                              const Tavik_LOS_OutputData& output, bool tracer) override;

protected:
    KX_Weapon_Pistol(uint32_t ownerGuid, uint32_t type, const KX_WeaponStatistics& statistics,
                     const KX_DamageBlock& damage, const StateSoundData* sounds);
};
