// The tactical armour (character type 25), client half: a fast suit with one built-in gun that walks,
// runs, turns on the spot, raises and fires its gun, strikes in melee and powers down when scrambled. Its
// server half steers it through anim flags; this class keeps the body level, leans the hips with the aim
// pitch, runs a seven-state animation machine, shakes the local cameras with its footsteps, sags and
// restores the power-down sound's pitch and fades away once scavenged.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "game/actors/KX_ClientEntity_Actor.h"

class KX_ClientActor_ArmouredTactical : public KX_ClientEntity_Actor {
public:
    enum State : uint32_t {
        STATE_STANDING = 0,
        STATE_SCRAMBLED = 1,
        STATE_MELEE = 2,
        STATE_AIMING = 3,
        STATE_WALKING = 4,
        STATE_RUNNING = 5,
        STATE_DEAD = 6,
    };
    // Body animation numbers.
    static constexpr uint32_t kAnimStand = 0;
    static constexpr uint32_t kAnimWalk = 1;
    static constexpr uint32_t kAnimRun = 2;
    static constexpr uint32_t kAnimStartWalking = 3;
    static constexpr uint32_t kAnimStartRunning = 4;
    static constexpr uint32_t kAnimStopRunning = 5;
    static constexpr uint32_t kAnimRaiseGun = 6;
    static constexpr uint32_t kAnimLowerGun = 7;
    static constexpr uint32_t kAnimFire = 8;
    static constexpr uint32_t kAnimTurnA = 9;
    static constexpr uint32_t kAnimTurnB = 10;
    static constexpr uint32_t kAnimDie = 11;
    static constexpr uint32_t kAnimAim = 12;
    static constexpr uint32_t kAnimStopWalking = 13;
    static constexpr uint32_t kAnimPowerDown = 16;
    static constexpr uint32_t kAnimPowerUp = 17;
    static constexpr uint32_t kAnimMelee = 18;

    static constexpr uint32_t kPowerDownSound = 1627;
    static constexpr uint32_t kCrackleSound = 1910;
    static constexpr float kLowestPowerDownPitch = 0.84f;
    static constexpr float kPitchRate = 0.1f;
    static constexpr int32_t kBoundingBoxKind = 12;
    static constexpr int32_t kClassNameText = 386;
    static constexpr uint32_t kImpactEffect = 0x13AB2B5Eu;
    static constexpr uint32_t kAutoTargetMarker = 0x05A3E701u;

    // The client factory constructs it and then calls Initialise with the create message's fields.
    KX_ClientActor_ArmouredTactical();
    ~KX_ClientActor_ArmouredTactical() override;

    void Initialise(const Tavik_Vector_3& position, float yaw, float health, uint32_t skin) override;
    bool HandleMessage(const Tavik_Message* message) override;
    void Render() override;
    void UpdateAnimation() override;
    void SetupSound() override;
    void GetBB(Tavik_Bounding_Box& box, bool world) const override;
    bool IsInAimingAnimState() const override { return m_uState == STATE_AIMING; }
    int32_t GetClientSideDynamicsBBIndex() const override { return kBoundingBoxKind; }
    // Only a machine that runs no server moves the suit's body itself.
    bool UseClientSideDynamics() const override;
    bool IsCurrentlySuitableForMelee(uint32_t /*attackerGuid*/) const override { return false; }
    bool ShouldBeInvisibleWhenDead() const override { return false; }
    void GetHeadPosition(Tavik_Vector_3& out) const override;
    void GetAutoTargetPosition(Tavik_Vector_3& out, uint32_t index) const override;
    // Every hit sparks off the armour, whatever the weapon.
    void MakeImpactEffect(KX_WEAPON_ID weapon, const Tavik_Vector_3& hitPosition, const Tavik_LOS_InputData& input,
                          const Tavik_LOS_OutputData& output, uint32_t value, bool flag) override;
    uint32_t Use(uint32_t userGuid) override;
    const char16_t* GetClassName() const override;
    uint32_t GetBlipColour() const override { return 0xFFFF4040u; }
    bool IsHostile(uint32_t /*otherGuid*/) const override { return true; }

    uint32_t GetState() const { return m_uState; }
    float GetPowerDownPitch() const { return m_fPowerDownPitch; }
    bool IsScrambled() const { return m_bScrambled; }
    uint32_t GetScrambledEffect() const { return m_uScrambledEffect; }
    float GetFadeAlpha() const { return m_fFadeAlpha; }
    bool IsFadedOut() const { return m_bFadedOut; }

protected:
    explicit KX_ClientActor_ArmouredTactical(uint16_t classification);

private:
    void UpdateStanding();
    void UpdateScrambled();
    void UpdateAiming();
    void UpdateRunning();
    // Whether a turn on the spot lets a move start; a finished turn first levels the body.
    bool ReadyAfterTurn();
    void Play(uint32_t anim, bool looped, bool blend) { SetPrimaryAnim(anim, looped, blend, 0.0f, false, false, false); }
    bool BodyFinished() const;
    bool Flag(uint32_t flag) const { return m_xAnimFlags.CheckFlag(flag); }
    Tavik_Matrix_3x3 LevelOrientation() const;
    void InterpolateMainOrientationWithoutX();
    void SetMainOrientationWithoutX() { m_xBodyOrientation = LevelOrientation(); }
    void AddFootstepCameraShake();
    void SetPowerDownPitch(float pitch);

    uint32_t m_uState = STATE_STANDING;
    float m_fPowerDownPitch = 1.0f;
    bool m_bScrambled = false;
    uint32_t m_uScrambledEffect = 0;
    float m_fCrackleTimer = 0.0f;
    float m_fFadeAlpha = -1.0f;
    bool m_bFadedOut = false;
};
