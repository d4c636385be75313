// The flak cannon emplacement's gun (weapon id 12): shells with a proximity fuse that burst beside what
// they pass (from 6 metres out) and damage everything within 10 metres. It reloads by itself after three
// seconds without firing and at once when empty.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "game/weapons/KX_Weapon_Tabled.h"

class KX_Weapon_FlakCannon : public KX_Weapon_Tabled {
public:
    static const KX_WeaponStatistics s_xStatistics;
    static const KX_DamageBlock s_xDamage;
    static const StateSoundData s_axSounds[NUM_BASE_STATES];
    static constexpr float kFuseRadius = 5.0f;
    static constexpr float kArmingDistance = 6.0f;
    static constexpr float kBlastRadius = 10.0f;
    static constexpr float kIdleReloadTime = 3.0f;
    static constexpr uint32_t kBurstEffect = 0x669c3cffu;
    static constexpr int32_t kRumbleTemplate = 3;

    explicit KX_Weapon_FlakCannon(uint32_t ownerGuid);

    bool CanReload() const override { return true; }
    // Mounted guns: the gunner sees his own muzzle flash too.
    uint32_t CalculatePFXVisibilityFlags() const override { return 0xFu; }
    void GetRecoilCameraParams(float& amplitude, float& frequency, float& duration, bool reduced) const override;
    int32_t GetRecoilRumbleTemplate() const override { return kRumbleTemplate; }
    void SetupAttachment() override {}
    void RemoveAttachment() override {}
    void HideAttachment(bool /*hide*/) override {}
    float GetTimeSinceLastRound() const { return m_fTimeSinceLastRound; }

    void Update() override;
    bool FireRound() override;
    // The server's half: the burst's blast.
    bool HandleHitMessage(const Tavik_Message* message) override;
    void UpdateMuzzleFlashPosition() override;

    // Where along the ray (origin, unit direction) the fuse sets the shell off: the nearest entry into a
    // fuse sphere of a hittable entity other than the two ignored ones, from the arming distance up to
    // the range, if shorter than the given distance (the ray's own hit). The GUID it passed (999 none).
    static uint32_t FindProximityBurst(const Tavik_Vector_3& origin, const Tavik_Vector_3& direction, float range,
                                       uint32_t ownerGuid, uint32_t ignoredGuid, float& distance);

protected:
    uint32_t UpdateState_OutOfAmmo() override;

private:
    float m_fTimeSinceLastRound = 0.0f;
};
