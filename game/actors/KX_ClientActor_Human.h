// The client half of every two-legged soldier: the GI soldiers and player characters, the Rivu
// soldiers, the Vozizoz and the EMP soldier. It turns what the server sends (position, facing, velocity
// and anim flags) into animation: a gait chosen each frame from speed and direction, flagged and static
// primaries, hit, melee and throw layers, an aiming state, the hip and head twist toward the facing and
// foot placement by two leg chains.
#pragma once

#include "engine/animation/Tavik_Animation_IK_Chain_LOS.h"
#include "engine/animation/Tavik_Animation_IK_Solver.h"
#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Matrix_3x3.h"
#include "engine/core/Tavik_Vector_3.h"
#include "engine/entity/Tavik_Hashed_List.h"
#include "game/actors/KX_ClientEntity_Actor.h"
#include "game/weapons/KX_WeaponID.h"

// Hip, knee and ankle of each leg of the standard human skeleton, each list ending with -1.
extern const int aiKX_HUMAN_LEG_BONES_L[4];
extern const int aiKX_HUMAN_LEG_BONES_R[4];

class Tavik_Animation;
struct KX_Msg_Actor_Death;

class KX_ClientActor_Human : public KX_ClientEntity_Actor {
public:
    // Humanoid flags.
    static constexpr uint8_t kHumanFlagCrouched = 0x80;        // anim flag 0 of the last actor update
    static constexpr uint8_t kHumanFlagAnimFlag1 = 0x40;       // anim flag 1 of the last actor update
    static constexpr uint8_t kHumanFlagCorpseSearched = 0x20;  // searched, or may not be searched
    static constexpr uint8_t kHumanFlagAddsStaticAnims = 0x10;  // off in species that pick their own
    static constexpr uint8_t kHumanFlagThrowSecondStage = 0x08;  // layer 7 waits for layer 6 to end
    static constexpr uint8_t kInitialHumanFlags = kHumanFlagAddsStaticAnims;

    // Secondary layers this class plays.
    static constexpr uint32_t kLayerHitDefault = 2;
    static constexpr uint32_t kLayerHit1 = 3;
    static constexpr uint32_t kLayerHit2 = 4;
    static constexpr uint32_t kLayerThrowFirst = 6;
    static constexpr uint32_t kLayerThrowSecond = 7;
    static constexpr uint32_t kLayerMeleeDefault = 8;
    static constexpr uint32_t kLayerMelee1 = 9;
    static constexpr uint32_t kLayerFlag53 = 10;

    // Markers (name hashes of "eyes" and "chest").
    static constexpr uint32_t kMarkerEyes = 0x002FBC62u;
    static constexpr uint32_t kMarkerChest = 0x05A3E701u;
    // Heights above the feet used when the skin lacks those markers (y points down).
    static constexpr float kHeadHeightWithoutMarker = 1.8f;
    static constexpr float kChestHeightWithoutMarker = 1.5f;

    KX_ClientActor_Human();
    // Leaves s_xList; the chains and the solver go with the object, after the animation lets go of them.
    ~KX_ClientActor_Human() override;

    // ---- Overrides of the actor ------------------------------------------------------------------------
    void GetBB(Tavik_Bounding_Box& box, bool world) const override;
    void ResetAllAnimState() override;
    // Keeps only the yaw of the target: a humanoid's body stays upright.
    void ResetAnimOrientation(const Tavik_Matrix_3x3& target, float time) override;
    bool IsCurrentlySuitableForMelee(uint32_t attackerGuid) const override;
    bool ShouldMakeMovementNoise() const override;
    void AllocateAnimation() override;
    void UpdateAnimation() override;

    // ---- Operations this class adds, in slot order -----------------------------------------------------
    void GetAutoTargetPosition(Tavik_Vector_3& position, uint32_t index) const override;
    void GetHeadPosition(Tavik_Vector_3& position) const override;
    virtual int32_t GetLeftFootBoneID() const { return 19; }
    virtual int32_t GetRightFootBoneID() const { return 22; }
    virtual void UpdateAnimPosability();
    virtual const int* GetLegBonesForIK(bool left) const;
    virtual void UpdateAnimState();
    virtual float GetAnimStateMinTime() const { return 10.0f; }
    virtual bool IsAimStateRequired() const;
    virtual bool HasHitAnims() const { return true; }
    virtual int32_t GetNumSecondaryHitAnims() const { return 3; }
    virtual uint32_t GetSecondaryHitAnim(int32_t index) const;
    virtual int32_t GetNumSecondaryMeleeAnims() const { return 2; }
    virtual uint32_t GetSecondaryMeleeAnim(int32_t index) const;
    virtual void MoveForward_Stand(float speed);
    virtual void MoveForward_Crouch(float speed);
    virtual void MoveBackwards_Stand(float speed);
    virtual void MoveBackwards_Crouch(float speed);

    // ---- Steps of UpdateAnimation, open to the species' own updates -------------------------------------
    bool IsStationary(const Tavik_Vector_3& velocity) const;
    void AddFlaggedMotionAnims();
    void AddMotionAnims(const Tavik_Vector_3& flatVelocity);
    void AddStaticAnims();
    void AddSecondaryAnims();
    // Snaps the body to the yaw of `orientation` and clears the hip and head twist (while posing is on).
    void ResetAnimPosability(const Tavik_Matrix_3x3& orientation);

    // ---- Death, ragdoll, corpse search and effects -------------------------------------------------------
    // Damage sources the ragdoll treats specially (weapon ids 4, 6 and 7 are the sniper rifle, the
    // shotgun and the beam rifle).
    static constexpr uint32_t kDamageSourceDropship = 91;
    static constexpr uint32_t kWeaponShotgun = 6;
    static constexpr uint32_t kWeaponBeamRifle = 7;
    static constexpr uint32_t kWeaponImpactSpecial = 79;
    // Effect template name hashes of hits on a living humanoid.
    static constexpr uint32_t kHitPFXPart = 0x13AB2B5Eu;
    static constexpr uint32_t kHitPFXBody = 0xC4052F8Au;
    static constexpr uint32_t kHitPFXSpecial = 0x59CEBE74u;
    // The dropship's seat attachment ids, as its model data stores them: "rivu_1" and "rivu_2" sit
    // opposite "rivu_3".
    static constexpr uint32_t kDropshipSeat1 = 0xC206D6B5u;  // "rivu_1"
    static constexpr uint32_t kDropshipSeat2 = 0xC206D6B6u;  // "rivu_2"
    // Markers of the feet ("foot_right", "foot_left").
    static constexpr uint32_t kMarkerFootRight = 0x4A78A70Bu;
    static constexpr uint32_t kMarkerFootLeft = 0xD919E138u;
    // Footstep effects show only for a camera this near (squared, scaled by the zoom).
    static constexpr float kFootstepCameraRangeSquared = 625.0f;
    // The decal kind of a footprint.
    static constexpr int32_t kDecalFootprint = 3;
    // Seconds the dropped weapon lies and fades.
    static constexpr float kDroppedWeaponLifetime = 10.0f;
    static constexpr float kDroppedWeaponFadeTime = 3.0f;

    // How the body starts: where, how fast as a whole, the push on the bone, and the pose it copies.
    struct RagdollLaunch {
        Tavik_Vector_3 m_xPosition;
        Tavik_Matrix_3x3 m_xOrientation;
        Tavik_Vector_3 m_xVelocity;
        Tavik_Vector_3 m_xImpulse;
        int32_t m_iBone = 0;
        const Tavik_Animation* m_pxAnimation = nullptr;
    };
    // The push a kill by this weapon or damage source gives the hit bone (the dropship's 91 aside).
    static float GetRagdollStrength(uint32_t weaponId);

    // Death (0x804F), actor update (0x8043) and teleport (0x804E); the rest to the actor.
    bool HandleMessage(const Tavik_Message* message) override;
    // The ragdoll that replaces the body; `death` may be null (no push, strength 1).
    void CreateRagdoll(const KX_Msg_Actor_Death* death);
    // The live ragdoll's position; false, `out` unchanged, without one.
    bool GetRagdollPosition(Tavik_Vector_3& out) const;
    // The alpha the body's ragdoll is drawn with (and its attachments); nothing without a live ragdoll.
    void SetRagdollAlpha(float alpha);
    // The corpse: searchable in story games while it has a ragdoll and has not been searched.
    bool CanUse(uint32_t userGuid) const override;
    uint32_t Use(uint32_t userGuid) override;
    void GetUsePosition(Tavik_Vector_3& out, uint32_t userGuid) override;
    float GetUseOrientation(uint32_t userGuid) override;
    bool ActivateUsable() const override;
    Tavik_Vector_3 GetUseVolumeCentrePos() const override;
    // A change of weapon type changes the anim state to the new weapon's.
    void SetCurrentWeapon(uint32_t weaponId) override;
    // The hit effect on a living humanoid (and its report).
    void MakeImpactEffect(KX_WEAPON_ID weapon, const Tavik_Vector_3& hitPosition, const Tavik_LOS_InputData& input,
                          const Tavik_LOS_OutputData& output, uint32_t value, bool flag) override;
    static uint32_t GetStandardHitPFXHashID(bool partHit) { return partHit ? kHitPFXPart : kHitPFXBody; }
    // Dust at the foot that touches down, when running near a camera, and a footprint on materials that
    // take them. The player characters call it from their UpdateAnimation.
    void MakeFootstepDust();

    // The start of the body for a death (null: no push): the pose at the current place, the push by
    // damage source, a dropship passenger's seat (the seat is hidden) and a sniper kill's fall.
    RagdollLaunch PrepareRagdollLaunch(const KX_Msg_Actor_Death* death);
    // Throws the weapon from the right hand, 1 m/s off the body's velocity in a random direction;
    // the drop velocity.
    Tavik_Vector_3 DropWeapon(const Tavik_Vector_3& bodyVelocity);

    // ---- State -----------------------------------------------------------------------------------------
    void SetRagdollFallDirection(const Tavik_Vector_3& direction) { m_xRagdollFallDirection = direction; }
    const Tavik_Vector_3& GetRagdollFallDirection() const { return m_xRagdollFallDirection; }
    uint8_t GetHumanFlags() const { return m_ucHumanFlags; }
    bool TestHumanFlag(uint8_t flag) const { return (m_ucHumanFlags & flag) != 0; }
    bool IsCrouched() const { return TestHumanFlag(kHumanFlagCrouched); }
    float GetAimStateTimer() const { return m_fAimStateTimer; }
    uint8_t GetScrambledSoundCount() const { return m_ucScrambledSoundCount; }
    int32_t GetRagdollID() const { return m_iRagdollID; }
    const Tavik_Animation_IK_Solver& GetLegSolver() const { return m_xLegSolver; }
    const Tavik_Animation_IK_Chain_LOS& GetLegChain(bool left) const { return left ? m_xLeftLegChain : m_xRightLegChain; }

    // Every live humanoid, 4 buckets by GUID.
    static Tavik_Hashed_List<KX_ClientActor_Human> s_xList;

protected:
    explicit KX_ClientActor_Human(uint16_t classification);

    void SetHumanFlag(uint8_t flag, bool set);
    // Plays a gait anim unless it already plays: in step with the gait it replaces when that is one of
    // `ownAnims`, otherwise blended in.
    void PlayGait(uint32_t anim, const uint32_t* ownAnims, uint32_t ownAnimCount);

    // Primary anim numbers; species constructors overwrite them.
    uint32_t m_uStandRestAnim = 0;
    uint32_t m_uWalkAnim = 1;
    uint32_t m_uWalkBackAnim = 2;
    uint32_t m_auUnusedAnims[2] = {0, 0};
    uint32_t m_uJogAnim = 10;
    uint32_t m_uRunBackAnim = 4;
    uint32_t m_uRunAnim = 3;
    uint32_t m_uCrouchDownAnim = 5;
    uint32_t m_uCrouchRestAnim = 6;
    uint32_t m_uCrouchWalkAnim = 7;
    uint32_t m_auUnusedCrouchAnims[2] = {0, 0};
    uint32_t m_uCrouchWalkBackAnim = 8;
    uint32_t m_uCrouchRunAnim = 9;
    // Not used here; the GI soldiers and the player character give them meaning.
    uint32_t m_auExtraAnims[2] = {0, 0};
    int32_t m_iRagdollID = -1;
    // Gait limits in metres per second.
    float m_fWalkSpeedLimit = 1.9f;
    float m_fJogSpeedLimit = 3.8f;
    float m_fCrouchWalkSpeedLimit = 3.0f;
    float m_fAimStateTimer = 0.0f;
    uint8_t m_ucScrambledSoundCount = 0;
    uint8_t m_ucHumanFlags = kInitialHumanFlags;
    Tavik_Vector_3 m_xRagdollFallDirection{0.0f, 0.0f, 0.0f};
    Tavik_Animation_IK_Solver m_xLegSolver;
    Tavik_Animation_IK_Chain_LOS m_xLeftLegChain;
    Tavik_Animation_IK_Chain_LOS m_xRightLegChain;
};
