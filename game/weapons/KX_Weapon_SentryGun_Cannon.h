// The sentry gun emplacement's machine gun (weapon id 2): endless, fast hitscan rounds that aim themselves
// at the auto-aim target. In a player's hands it heats with every round and, once hot through, stops in
// its own Overheating state (7) until it has cooled right down. It has no model of its own: its muzzle
// and casings come from the emplacement its owner mans.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "game/weapons/KX_Weapon_Tabled.h"

class KX_Weapon_SentryGun_Cannon : public KX_Weapon_Tabled {
public:
    static constexpr uint32_t STATE_OVERHEATING = 7;
    static constexpr uint32_t NUM_CANNON_STATES = 8;
    static const KX_WeaponStatistics s_xStatistics;
    static const KX_DamageBlock s_xDamage;
    static const StateSoundData s_axSounds[NUM_CANNON_STATES];
    static const uint32_t s_auOwnerAnims[NUM_CANNON_STATES];
    static const uint32_t s_auWeaponAnims[NUM_CANNON_STATES];
    static constexpr float kHeatPerRound = 0.033f;
    // Cooling per second while overheated and otherwise (never while firing).
    static constexpr float kOverheatedCooling = 1.0f / 3.0f;
    static constexpr float kCooling = 2.0f / 3.0f;
    static constexpr uint32_t kSoundOverheat = 1346;
    static constexpr uint32_t kSoundHeat = 1345;
    static constexpr uint32_t kOverheatEffect = 0x9e1a1f21u;
    static constexpr uint32_t kOverheatEffectFlags = 0x18fu;
    static constexpr uint32_t kCasingShape = 0x20822635u;

    explicit KX_Weapon_SentryGun_Cannon(uint32_t ownerGuid);
    ~KX_Weapon_SentryGun_Cannon() override;

    // ---- Heat ----
    virtual float GetCannonHeatIncreasePerRound() const { return kHeatPerRound; }
    // 1 while overheated, else the heat (the HUD's gauge).
    float GetOverheatingLevel() const override;
    float GetHeat() const { return m_fHeat; }
    void SetHeat(float heat) { m_fHeat = heat; }
    // The heat sound's level: silent up to two thirds of the heat, full at 1, the heat itself while
    // overheated.
    float GetHeatSoundVolume() const;

    float GetAutoAimRange() const override { return GetRange(); }
    float GetAutoAimRadius() const override { return 0.05f; }
    // Mounted guns: the gunner sees his own muzzle flash too.
    uint32_t CalculatePFXVisibilityFlags() const override { return 0xFu; }
    // Only copies that are not the local player's draw tracers (a player sees the rounds land).
    bool ShouldGenerateTracer() const override { return !IsPlayer(); }
    void GetRecoilCameraParams(float& amplitude, float& frequency, float& duration, bool reduced) const override;
    void SetupAttachment() override {}
    void RemoveAttachment() override {}
    void HideAttachment(bool /*hide*/) override {}

    void Reset() override;
    bool EnterState(uint32_t state) override;
    void ExitCurrentState() override;
    uint32_t UpdateCurrentState() override;
    bool FireRound() override;
    // At the auto-aim target's point when the crosshair is not itself on it.
    void GetRoundTrajectory(Tavik_Vector_3& direction) override;
    void UpdateMuzzleFlashPosition() override;
    void CreateShellCasing() override;
    void UpdateSFX() override;
    void UpdateSound() override;

protected:
    KX_Weapon_SentryGun_Cannon(uint32_t ownerGuid, uint32_t type, const KX_WeaponStatistics& statistics,
                               const KX_DamageBlock& damage);

    virtual bool EnterState_Overheating();
    virtual uint32_t UpdateState_Overheating();
    virtual void ExitState_Overheating();
    // The emplacement the owner mans, or null.
    class KX_ClientEntity_GunEmplacement* GetEmplacement() const;
    void ReleaseHeatEffects();

    uint32_t m_uOverheatEffect = 0;
    int32_t m_iHeatSoundHandle = -1;
    float m_fHeat = 0.0f;
};
