// The support armour (character type 27), client half: a slow walking suit with two gun arms, each its
// own model on a marker of the body. Its server half steers it through anim flags; this class turns them
// into body animations with a small state machine, keeps the body level while aiming the guns with the
// actor's pitch, shakes the local cameras with its footsteps, crackles and shows the scrambled body effect
// while scrambled, plays its death and fades away once scavenged.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Vector_3.h"
#include "game/actors/KX_ClientEntity_Actor.h"

class KX_ClientActor_ArmouredSupport : public KX_ClientEntity_Actor {
public:
    enum ArmouredSupportGunID : uint32_t { GUN_LEFT = 0, GUN_RIGHT = 1, GUN_BOTH = 2 };
    enum State : uint32_t {
        STATE_STANDING = 0,
        STATE_SCRAMBLED = 1,
        STATE_WALKING = 2,
        STATE_POWERED_DOWN = 3,
        STATE_DEAD = 4,
    };
    // Body animation numbers.
    static constexpr uint32_t kAnimStand = 0;
    static constexpr uint32_t kAnimWalk = 1;
    static constexpr uint32_t kAnimStartWalking = 2;
    static constexpr uint32_t kAnimStopWalking = 3;
    static constexpr uint32_t kAnimPowerDown = 4;
    static constexpr uint32_t kAnimPowerUp = 5;
    static constexpr uint32_t kAnimTurnA = 6;
    static constexpr uint32_t kAnimTurnB = 7;
    static constexpr uint32_t kAnimDie = 14;
    static constexpr uint32_t kNumBodyAnims = 15;

    static constexpr uint32_t s_uLeftGunSkinHash = 0x8EAC5378u;
    static constexpr uint32_t s_uLeftGunMarkerPointHash = 0xB9F48FA6u;
    static constexpr uint32_t s_uRightGunSkinHash = 0x47347CCBu;
    static constexpr uint32_t s_uRightGunMarkerPointHash = 0x84F3C65Du;
    static constexpr float s_fGunMovementMaxX = 0.6f;
    static constexpr float s_fGunMovementMaxY = 0.6f;
    static const uint32_t s_auLeftGunAnimHashTable[kNumBodyAnims];
    static const uint32_t s_auRightGunAnimHashTable[kNumBodyAnims];
    static constexpr uint32_t kRightGunFireAnim = 0x301A5FABu;
    static constexpr uint32_t kMuzzleMarker = 0x3F323E14u;
    static constexpr uint32_t kAutoTargetMarker = 0x05A3E701u;
    static constexpr uint32_t kCrackleSound = 1910;
    static constexpr int32_t kClassNameText = 388;
    static constexpr float kMaxUseDistance = 4.0f;
    static constexpr float kFadeRate = 0.33333f;

    KX_ClientActor_ArmouredSupport();
    ~KX_ClientActor_ArmouredSupport() override;

    void Initialise(const Tavik_Vector_3& position, float yaw, float health, uint32_t skin) override;
    bool HandleMessage(const Tavik_Message* message) override;
    void Render() override;
    void UpdateAnimation() override;
    void GetBB(Tavik_Bounding_Box& box, bool world) const override;
    bool IsInAimingAnimState() const override { return m_uPrimaryAnim == kAnimStand || m_uPrimaryAnim == kAnimPowerDown; }
    bool IsCurrentlySuitableForMelee(uint32_t /*attackerGuid*/) const override { return false; }
    // A dead suit stays to be scavenged; only the fade hides it.
    bool ShouldBeInvisibleWhenDead() const override { return false; }
    void GetWeaponMuzzlePosition(Tavik_Vector_3& out) override;
    void GetHeadPosition(Tavik_Vector_3& out) const override;
    void GetAutoTargetPosition(Tavik_Vector_3& out, uint32_t index) const override;
    void SetUseVolumeExtents() override;
    // On the line to the user, never more than 4.0 from the suit; a user standing on it gets its position.
    void GetUsePosition(Tavik_Vector_3& out, uint32_t userGuid) override;
    // Scavenging starts the fade.
    uint32_t Use(uint32_t userGuid) override;
    const char16_t* GetClassName() const override;
    uint32_t GetBlipColour() const override { return 0xFFFF4040u; }
    bool IsHostile(uint32_t /*otherGuid*/) const override { return true; }

    // Plays the body animation and each gun's twin of it.
    void SetBodyAndArmAnims(uint32_t index, bool looped, bool blend, float start);
    // Moves the gun's angle offsets towards (x, y) for one frame.
    void SetGunOrientationOffset(ArmouredSupportGunID gun, float x, float y);

    uint32_t GetState() const { return m_uState; }
    const Tavik_Vector_3& GetGunOffset(ArmouredSupportGunID gun) const {
        return gun == GUN_RIGHT ? m_xRightGunOffset : m_xLeftGunOffset;
    }
    bool IsScrambled() const { return m_bScrambled; }
    uint32_t GetScrambledEffect() const { return m_uScrambledEffect; }
    float GetFadeAlpha() const { return m_fFadeAlpha; }
    bool IsFadedOut() const { return m_bFadedOut; }

protected:
    explicit KX_ClientActor_ArmouredSupport(uint16_t classification);

private:
    void UpdateStandingAnimState();
    void UpdateWalkingAnimState();
    // From the scrambled or powered-down pose: power up, then stand.
    void UpdateRecovery();
    bool BodyFinished() const;
    bool Flag(uint32_t flag) const { return m_xAnimFlags.CheckFlag(flag); }
    void TurnTowardsLevel();
    Tavik_Matrix_3x3 LevelOrientation() const;
    void ShakeLocalCameras();
    void UpdateRightGunFire();
    void UpdateFade();
    void PlaceGun(uint32_t marker, const Tavik_Vector_3& offset);
    Tavik_Animation* GunModel(uint32_t marker) const;

    uint32_t m_uState = STATE_STANDING;
    Tavik_Vector_3 m_xLeftGunOffset{0.0f, 0.0f, 0.0f};
    Tavik_Vector_3 m_xRightGunOffset{0.0f, 0.0f, 0.0f};
    int32_t m_iRightGunOneShot = -1;
    bool m_bScrambled = false;
    uint32_t m_uScrambledEffect = 0;
    float m_fCrackleTimer = 0.0f;
    float m_fFadeAlpha = 0.0f;
    bool m_bFadedOut = false;
};
