/*
 * Turns a humanoid's velocity, anim flags and look direction into a primary anim, secondary layers
 * and a twisted spine, once per update. UpdateAnimation settles the aim state first, because both
 * the gaits and the posing depend on it, then picks the primary from flagged motion, speed or
 * standing still, adds the layers, and poses last. m_xBodyOrientation links these steps: the gaits
 * turn it along the movement, and the posing measures the look against it. Subclasses steer the
 * outcome through virtual queries, the anim number members and the human flags.
 */
#include "game/actors/KX_ClientActor_Human.h"

#include <cmath>

#include "engine/animation/Tavik_AnimationStatus.h"
#include "engine/core/Tavik_Euler_3.h"
#include "engine/core/Tavik_Quat.h"
#include "engine/core/Tavik_Random.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/physics/Tavik_Collision_Object.h"
#include "game/actors/KX_Animation_Posable.h"
#include "game/actors/KX_BoundingBox_System.h"
#include "game/actors/KX_ClientActor_Sounds.h"
#include "game/weapons/KX_Weapon.h"

// A class with a different skeleton returns its own lists from GetLegBonesForIK; -1 ends a list.
const int aiKX_HUMAN_LEG_BONES_L[4] = {17, 18, 19, -1};
const int aiKX_HUMAN_LEG_BONES_R[4] = {20, 21, 22, -1};

// Humans enter in their constructor and leave in their destructor, so the list holds no pointer to
// a destroyed one.
Tavik_Hashed_List<KX_ClientActor_Human> KX_ClientActor_Human::s_xList(4);

namespace {

constexpr float kPi = 3.14159265358979f;
// 45 degrees, the furthest the spine twists in yaw, and in pitch while aiming.
constexpr float kQuarterPi = kPi * 0.25f;
constexpr float kTwoPi = kPi * 2.0f;

// Anim flags this class reads.
constexpr uint32_t kAnimFlagFlaggedMotion = 9;  // 9 to 12: forced motion anims 14 to 17
constexpr uint32_t kFlaggedMotionCount = 4;
// Flag and anim run in parallel: flag 11 is index 2 and gives anim 16.
constexpr uint32_t kFirstFlaggedMotionAnim = 14;
// Flags 21 to 28 inclusive ask for the same thing, a randomly drawn hit layer; which of them is
// set does not matter.
constexpr uint32_t kAnimFlagFirstHitReaction = 21;
constexpr uint32_t kAnimFlagLastHitReaction = 28;
constexpr uint32_t kAnimFlagBigHit = 29;
constexpr uint32_t kAnimFlagThrow = 40;
constexpr uint32_t kAnimFlagMelee = 42;
constexpr uint32_t kAnimFlagScrambledLoop = 47;
constexpr uint32_t kAnimFlagScrambled = 48;
constexpr uint32_t kAnimFlagLayer10 = 53;
constexpr uint32_t kAnimFlagResetPosing = 54;
constexpr uint32_t kAnimFlagAim = 55;

// Primary anim numbers chosen by the flags above.
constexpr uint32_t kBigHitAnim = 12;
constexpr uint32_t kScrambledLoopAnim = 24;
constexpr uint32_t kScrambledAnim = 23;
constexpr uint8_t kMaxScrambledSoundsPerSpell = 2;

// Animation mode bits beyond the base's: continue a gait in step with the one it replaces.
constexpr int32_t kAnimModeInStep = 0x100;
// The engine mode the throw, melee and flag-53 layers play with (bits 0x2 and 0x20, not looped).
constexpr int32_t kLayerModeOneShot = 0x22;

constexpr float kGaitTween = 0.1f;
constexpr float kGaitHysteresis = 0.2f;
// Below this (squared, flat) the body counts as standing still.
constexpr float kStillSpeedSquared = 0.0001f;
// Squared, so it corresponds to a speed of about 0.32.
constexpr float kMovementNoiseSpeedSquared = 0.1f;
// Dot products with the facing above this count as forward, below as backward.
constexpr float kForwardDot = -0.2f;
constexpr float kFlaggedMotionTurnTime = 0.25f;

// The engine's shared stream: a draw is its 31-bit value.
uint32_t Draw() { return Tavik_Random::s_xSharedGenerator.Step() >> 1; }

// One turn is enough for the difference of two angles that both lie within plus or minus pi. For
// example 3.0 minus -3.0 gives 6.0, which becomes about -0.28: the short way round.
float WrapOnce(float angle) {
    if (angle > kPi) {
        return angle - kTwoPi;
    }
    if (angle < -kPi) {
        return angle + kTwoPi;
    }
    return angle;
}

float Clamp(float value, float low, float high) { return value < low ? low : (value > high ? high : value); }

// The upright orientation whose forward (third column) points along a flat direction.
Tavik_Matrix_3x3 LookingAlong(const Tavik_Vector_3& direction) {
    // Yaw 0 faces along z, and a direction of (1, 0, 0) gives a quarter turn. The length does not
    // affect the angle, so callers pass velocities unnormalised.
    return KX_ClientEntity_Actor::FromEuler(Tavik_Euler_3(0.0f, std::atan2(direction.x, direction.z), 0.0f));
}

// Works on its own copy, so the caller's vector keeps its length.
Tavik_Vector_3 Normalised(Tavik_Vector_3 vector) {
    vector.Normalise();
    return vector;
}

bool HasFlaggedMotion(const KX_AnimFlag& flags) {
    for (uint32_t flag = kAnimFlagFlaggedMotion; flag < kAnimFlagFlaggedMotion + kFlaggedMotionCount; ++flag) {
        if (flags.CheckFlag(flag)) {
            return true;
        }
    }
    return false;
}

bool Contains(const uint32_t* anims, uint32_t count, uint32_t anim) {
    for (uint32_t index = 0; index < count; ++index) {
        if (anims[index] == anim) {
            return true;
        }
    }
    return false;
}

}  // namespace

// ---- Life cycle ---------------------------------------------------------------------------------------------

KX_ClientActor_Human::KX_ClientActor_Human() : KX_ClientActor_Human(kClassification) {}

KX_ClientActor_Human::KX_ClientActor_Human(uint16_t classification)
    : KX_ClientEntity_Actor(classification),
      m_xLeftLegChain(0, Tavik_AVector3(0.0f, 0.0f, 0.0f)),
      m_xRightLegChain(0, Tavik_AVector3(0.0f, 0.0f, 0.0f)) {
    // The leg chains get no bones yet: GetLegBonesForIK is virtual, and called from here it would
    // not reach a subclass's override. AllocateAnimation does that work later.
    s_xList.AddToList(this);
}

KX_ClientActor_Human::~KX_ClientActor_Human() {
    s_xList.Remove(this);
    // The animation outlives this part of the object (the actor base frees it), so it must not keep
    // pointing at the solver and chains that are about to go.
    if (m_pxAnimation != nullptr && m_pxAnimation->m_pxIKSolver == &m_xLegSolver) {
        m_pxAnimation->m_pxIKSolver = nullptr;
    }
    // The chains are members and go together with the solver, so the solver is left with no link
    // to them.
    m_xLegSolver.m_pxFirstChain = nullptr;
}

void KX_ClientActor_Human::SetHumanFlag(uint8_t flag, bool set) {
    if (set) {
        m_ucHumanFlags = static_cast<uint8_t>(m_ucHumanFlags | flag);
    } else {
        m_ucHumanFlags = static_cast<uint8_t>(m_ucHumanFlags & ~flag);
    }
}

void KX_ClientActor_Human::AllocateAnimation() {
    // The base makes the animation; without one there is nothing to attach the solver to.
    KX_ClientEntity_Actor::AllocateAnimation();
    if (m_pxAnimation == nullptr) {
        return;
    }
    m_pxAnimation->m_pxIKSolver = &m_xLegSolver;
    // Emptied before the chains are added, so that a further call does not link the same two
    // members in twice.
    m_xLegSolver.m_pxFirstChain = nullptr;
    Tavik_Animation_IK_Chain_LOS* const chains[2] = {&m_xLeftLegChain, &m_xRightLegChain};
    for (int side = 0; side < 2; ++side) {
        Tavik_Animation_IK_Chain_LOS& chain = *chains[side];
        // Probes straight down: y points down.
        chain.m_xProbeOffset = Tavik_AVector3(0.0f, 1.0f, 0.0f);
        // Side 0 is the left leg. The call is virtual, so a subclass's bone lists are the ones
        // used.
        chain.SetBonesArrays(GetLegBonesForIK(side == 0), nullptr);
        chain.m_uFlags |= Tavik_Animation_IK_Chain::FLAG_HIP_ADJUST;
        m_xLegSolver.AddChain(chain);
    }
}

const int* KX_ClientActor_Human::GetLegBonesForIK(bool left) const {
    return left ? aiKX_HUMAN_LEG_BONES_L : aiKX_HUMAN_LEG_BONES_R;
}

// ---- Per frame ----------------------------------------------------------------------------------------------

void KX_ClientActor_Human::UpdateAnimation() {
    KX_ClientEntity_Actor::UpdateAnimation();
    // Must come before the gaits and the posing, which both ask IsInAimingAnimState.
    UpdateAnimState();

    Tavik_Vector_3 velocity;
    GetCurrentVelocity(velocity);
    // Vertical speed is dropped, so a body that is only rising or falling counts as standing
    // still.
    const Tavik_Vector_3 flatVelocity(velocity.x, 0.0f, velocity.z);
    if (HasFlaggedMotion(m_xAnimFlags)) {
        // A flagged motion anim wins over whatever the body's speed would choose.
        AddFlaggedMotionAnims();
    } else if (flatVelocity.LengthSquared() >= kStillSpeedSquared) {
        AddMotionAnims(flatVelocity);
    } else if (TestHumanFlag(kHumanFlagAddsStaticAnims)) {
        // A subclass that clears this flag takes over the choice for a standing body and can call
        // AddStaticAnims itself.
        AddStaticAnims();
    }

    UpdateSecondaryAnimStatus();
    AddSecondaryAnims();
    // Runs after the gait has turned the body, so the twist is measured against this frame's body
    // orientation.
    UpdateAnimPosability();

    // The scrambled voice runs while anim 23 or 24 plays, at most twice per spell of it.
    if (m_uPrimaryAnim == kScrambledAnim || m_uPrimaryAnim == kScrambledLoopAnim) {
        if (m_pxSounds != nullptr && m_pxSounds->GetScrambledSlot().IsEmpty() &&
            m_ucScrambledSoundCount < kMaxScrambledSoundsPerSpell) {
            // The slot has to be empty, so the second sound waits for the first to end.
            m_pxSounds->PlayScrambledSound();
            ++m_ucScrambledSoundCount;
        }
    } else {
        if (m_pxSounds != nullptr && !m_pxSounds->GetScrambledSlot().IsEmpty()) {
            // Cuts the voice off as soon as the anim changes, even in the middle of a sound.
            m_pxSounds->StopScrambledSound();
        }
        m_ucScrambledSoundCount = 0;
    }
}

bool KX_ClientActor_Human::IsStationary(const Tavik_Vector_3& velocity) const {
    // A flagged motion anim counts as movement whatever the speed. Callers pass the flat velocity
    // if vertical movement is not to matter.
    return !HasFlaggedMotion(m_xAnimFlags) && velocity.LengthSquared() < kStillSpeedSquared;
}

// ---- Anim state ---------------------------------------------------------------------------------------------

bool KX_ClientActor_Human::IsAimStateRequired() const {
    if (m_pxWeapon != nullptr && m_pxWeapon->IsFiring()) {
        return true;
    }
    static constexpr uint32_t kAimFlags[] = {
        kAnimFlagAim, kAnimFlagMelee, kAnimFlagThrow, kAnimFlagFlaggedMotion, kAnimFlagFlaggedMotion + 1,
        kAnimFlagFlaggedMotion + 2, kAnimFlagFlaggedMotion + 3,
    };
    for (const uint32_t flag : kAimFlags) {
        if (m_xAnimFlags.CheckFlag(flag)) {
            return true;
        }
    }
    return false;
}

void KX_ClientActor_Human::UpdateAnimState() {
    const bool required = IsAimStateRequired();
    if (required) {
        // Zeroed in each frame that needs aiming, so the timer measures the time since the last
        // such frame.
        m_fAimStateTimer = 0.0f;
    } else {
        m_fAimStateTimer += Tavik_Timers::s_fGameTime;
    }

    // Aiming starts at once but ends only after the need has been gone for the class's minimum time.
    if (IsInAimingAnimState()) {
        if (m_fAimStateTimer > GetAnimStateMinTime()) {
            // With a minimum time of 2.5, a soldier who stops firing keeps the aiming state until
            // the timer passes 2.5; another shot before then starts the wait again.
            ChangeAnimState(GetWeaponState(false));
        }
    } else if (required) {
        ChangeAnimState(GetWeaponState(true));
    }

    if (m_xAnimFlags.CheckFlag(kAnimFlagWeaponAim) != m_xPreviousAnimFlags.CheckFlag(kAnimFlagWeaponAim)) {
        // The weapon-aim flag changed in either direction, so the state is fetched anew while
        // aiming or not aiming stays as it was.
        ChangeAnimState(GetWeaponState(IsInAimingAnimState()));
    }
}

// ---- Primary anims ------------------------------------------------------------------------------------------

void KX_ClientActor_Human::AddFlaggedMotionAnims() {
    // Turns the body towards the look, since no gait is steering it along the movement.
    ResetAnimOrientation(GetCurrentOrientation(), kFlaggedMotionTurnTime);
    // These anims play at their own pace; the motion and static paths set the flag again when they
    // take over.
    SetActorFlag(kFlagScaleAnimBySpeed, false);
    // The lowest flag wins when several are set.
    for (uint32_t index = 0; index < kFlaggedMotionCount; ++index) {
        if (m_xAnimFlags.CheckFlag(kAnimFlagFlaggedMotion + index)) {
            const uint32_t anim = kFirstFlaggedMotionAnim + index;
            // Without this test the anim would be set again in each frame and could not get past
            // its start.
            if (m_uPrimaryAnim != anim) {
                SetPrimaryAnim(anim, true, true, 0.0f);
            }
            return;
        }
    }
}

// Expects a velocity that is not near zero, because its direction is normalised below;
// UpdateAnimation calls it from a speed of 0.01 upwards.
void KX_ClientActor_Human::AddMotionAnims(const Tavik_Vector_3& flatVelocity) {
    SetActorFlag(kFlagScaleAnimBySpeed, true);

    // While aiming the body may be turned away from where the actor looks: gaits go by the look.
    const Tavik_Vector_3 facing =
        Normalised(IsInAimingAnimState() ? GetCurrentOrientation().GetColumn(2) : m_xBodyOrientation.GetColumn(2));
    const Tavik_Vector_3 direction = Normalised(flatVelocity);
    const float dot = direction.Dot(facing);

    float speed = flatVelocity.Length();
    // Gaits are chosen by real speed, not by slow-motion speed; a paused game has no scale to undo.
    const float timeScale = Tavik_Timers::s_bSystemPause ? 0.0f : Tavik_Timers::s_fGameTimeScale;
    // A velocity of 1.0 at a time scale of 0.5 is judged as 2.0, so slow motion does not turn a
    // run into a walk.
    if (timeScale > 0.0f) {
        speed /= timeScale;
    }

    // The limit of -0.2 lies about 101 degrees from the facing, so plain sidestepping and slightly
    // backward movement still use the forward gaits.
    if (dot > kForwardDot) {
        if (IsCrouched()) {
            MoveForward_Crouch(speed);
        } else {
            MoveForward_Stand(speed);
        }
        InterpolateOrientation(m_xBodyOrientation, LookingAlong(flatVelocity));
    } else if (dot < kForwardDot) {
        if (IsCrouched()) {
            MoveBackwards_Crouch(speed);
        } else {
            MoveBackwards_Stand(speed);
        }
        // Backing away: the body keeps facing against the movement.
        InterpolateOrientation(m_xBodyOrientation,
                               LookingAlong(Tavik_Vector_3(-flatVelocity.x, 0.0f, -flatVelocity.z)));
    }
}

// Expects ownAnims to list the gaits of one family, such as walk, jog and run. A change within the
// family carries on in step so the feet do not jump, while coming from any other anim blends.
void KX_ClientActor_Human::PlayGait(uint32_t anim, const uint32_t* ownAnims, uint32_t ownAnimCount) {
    if (anim == m_uPrimaryAnim) {
        return;
    }
    const int32_t mode = kAnimModeLoop | (Contains(ownAnims, ownAnimCount, m_uPrimaryAnim) ? kAnimModeInStep
                                                                                           : kAnimModeBlend);
    SetPrimaryAnim(anim, mode, kGaitTween, 0.0f, false, false);
}

void KX_ClientActor_Human::MoveForward_Stand(float speed) {
    float walkLimit = m_fWalkSpeedLimit;
    float jogLimit = m_fJogSpeedLimit;
    // Hysteresis: a gait holds until the speed has clearly dropped below its threshold.
    if (m_uPrimaryAnim == m_uJogAnim) {
        // With a limit of 2.0, a jog holds down to 1.8, but a walk has to reach 2.0 to become a
        // jog. Without the gap, a speed hovering at the limit would switch gaits from frame to
        // frame.
        walkLimit -= kGaitHysteresis;
    } else if (m_uPrimaryAnim == m_uRunAnim) {
        // Only the upper limit moves here, so a runner who slows sharply can go straight to a
        // walk.
        jogLimit -= kGaitHysteresis;
    }
    const uint32_t anim = speed < walkLimit ? m_uWalkAnim : (speed < jogLimit ? m_uJogAnim : m_uRunAnim);
    const uint32_t own[] = {m_uWalkAnim, m_uJogAnim, m_uRunAnim};
    PlayGait(anim, own, 3);
}

void KX_ClientActor_Human::MoveBackwards_Stand(float speed) {
    // Two gaits share the forward walk limit, with no hysteresis between them.
    const uint32_t anim = speed < m_fWalkSpeedLimit ? m_uWalkBackAnim : m_uRunBackAnim;
    const uint32_t own[] = {m_uWalkBackAnim, m_uRunBackAnim};
    PlayGait(anim, own, 2);
}

void KX_ClientActor_Human::MoveForward_Crouch(float speed) {
    const uint32_t anim = speed < m_fCrouchWalkSpeedLimit ? m_uCrouchWalkAnim : m_uCrouchRunAnim;
    const uint32_t own[] = {m_uCrouchWalkAnim, m_uCrouchRunAnim};
    PlayGait(anim, own, 2);
}

void KX_ClientActor_Human::MoveBackwards_Crouch(float /*speed*/) {
    // One anim covers backing away at any speed, so there is no family to stay in step with.
    if (m_uPrimaryAnim != m_uCrouchWalkBackAnim) {
        SetPrimaryAnim(m_uCrouchWalkBackAnim, kAnimModeLoop | kAnimModeBlend, kGaitTween, 0.0f, false, false);
    }
}

void KX_ClientActor_Human::AddStaticAnims() {
    // Undoes what a flagged motion anim may have switched off.
    SetActorFlag(kFlagScaleAnimBySpeed, true);

    // Works as small steps over successive frames: any other anim leads to the crouch-down clip,
    // and once that has finished the crouched rest follows and stays.
    if (IsCrouched()) {
        const bool movingCrouched = m_uPrimaryAnim == m_uCrouchRunAnim || m_uPrimaryAnim == m_uCrouchWalkAnim ||
                                    m_uPrimaryAnim == m_uCrouchWalkBackAnim;
        if (movingCrouched) {
            // Already down: stopping goes straight to the crouched rest.
            SetPrimaryAnim(m_uCrouchRestAnim, true, true, 0.0f);
        } else if (m_uPrimaryAnim != m_uCrouchRestAnim && m_uPrimaryAnim != m_uCrouchDownAnim) {
            SetPrimaryAnim(m_uCrouchDownAnim, false, kGaitTween, 0.0f);
        } else if (m_uPrimaryAnim == m_uCrouchDownAnim) {
            const Tavik_AnimationStatus* const primary =
                m_pxAnimation != nullptr ? m_pxAnimation->GetPrimaryStatus() : nullptr;
            // A missing status counts as finished, so the actor cannot get stuck in the
            // crouch-down clip.
            if (primary == nullptr || primary->HasFinished()) {
                SetPrimaryAnim(m_uCrouchRestAnim, true, true, 0.0f);
            }
        }
        return;
    }

    if (m_xAnimFlags.CheckFlag(kAnimFlagBigHit) && HasHitAnims()) {
        // The draw happens once: while 12 or 13 is the primary it is left alone, rather than
        // flickering between the two.
        if (m_uPrimaryAnim != kBigHitAnim && m_uPrimaryAnim != kBigHitAnim + 1) {
            SetPrimaryAnim(kBigHitAnim + (Draw() & 1u), false, true, 0.0f);
        }
        // The last pose holds for as long as the flag stays set, since the rest anim is not
        // reached.
        return;
    }
    uint32_t anim = m_uStandRestAnim;
    // The loop outranks flag 48, so with both set anim 24 plays. Once both clear, the standing
    // rest returns.
    if (m_xAnimFlags.CheckFlag(kAnimFlagScrambledLoop)) {
        anim = kScrambledLoopAnim;
    } else if (m_xAnimFlags.CheckFlag(kAnimFlagScrambled)) {
        anim = kScrambledAnim;
    }
    if (m_uPrimaryAnim != anim) {
        SetPrimaryAnim(anim, true, true, 0.0f);
    }
}

// ---- Secondary layers ---------------------------------------------------------------------------------------

uint32_t KX_ClientActor_Human::GetSecondaryHitAnim(int32_t index) const {
    if (index == 1) {
        return kLayerHit1;
    }
    if (index == 2) {
        return kLayerHit2;
    }
    // Index 0 ends up here, as does any index other than 1 and 2.
    return kLayerHitDefault;
}

uint32_t KX_ClientActor_Human::GetSecondaryMeleeAnim(int32_t index) const {
    return index == 1 ? kLayerMelee1 : kLayerMeleeDefault;
}

void KX_ClientActor_Human::AddSecondaryAnims() {
    bool hitReaction = false;
    for (uint32_t flag = kAnimFlagFirstHitReaction; flag <= kAnimFlagLastHitReaction; ++flag) {
        hitReaction = hitReaction || m_xAnimFlags.CheckFlag(flag);
    }
    if (hitReaction && HasHitAnims()) {
        bool hitPlaying = false;
        for (int32_t index = 0; index < GetNumSecondaryHitAnims(); ++index) {
            hitPlaying = hitPlaying || IsSecondaryPlaying(GetSecondaryHitAnim(index));
        }
        if (!hitPlaying) {
            // Three reactions for every class, whatever its count says.
            AddSecondaryAnim(GetSecondaryHitAnim(static_cast<int32_t>(Draw() % 3u)), 0, 1.0f);
        }
    }

    // Worked out before the chain below, so that a melee flag that stays set does not start a
    // second swing over one still playing.
    bool meleePlaying = false;
    for (int32_t index = 0; index < GetNumSecondaryMeleeAnims(); ++index) {
        meleePlaying = meleePlaying || IsSecondaryPlaying(GetSecondaryMeleeAnim(index));
    }

    // Flag 53 outranks melee and throw: while it is set neither is started, even when its own
    // layer is already playing.
    if (m_xAnimFlags.CheckFlag(kAnimFlagLayer10)) {
        if (!IsSecondaryPlaying(kLayerFlag53)) {
            AddSecondaryAnim(kLayerFlag53, kLayerModeOneShot, 1.0f);
        }
    } else if (m_xAnimFlags.CheckFlag(kAnimFlagMelee) && !meleePlaying) {
        // The draw gives index 0 or 1; a class with a single swing can return the same layer for
        // both.
        AddSecondaryAnim(GetSecondaryMeleeAnim(static_cast<int32_t>(Draw() & 1u)), 1.0f, false, true, true);
    } else if (m_xAnimFlags.CheckFlag(kAnimFlagThrow) && !m_xPreviousAnimFlags.CheckFlag(kAnimFlagThrow) &&
               !IsSecondaryPlaying(kLayerThrowFirst)) {
        // Remembers that a second stage is owed, because the throw flag may have cleared by the
        // time the first one ends.
        SetHumanFlag(kHumanFlagThrowSecondStage, true);
        AddSecondaryAnim(kLayerThrowFirst, kLayerModeOneShot, 1.0f);
    }

    // The second stage of a throw follows the first once it has ended.
    if (TestHumanFlag(kHumanFlagThrowSecondStage) && !IsSecondaryPlaying(kLayerThrowFirst)) {
        // Cleared before the layer is added, so one throw gives one second stage.
        SetHumanFlag(kHumanFlagThrowSecondStage, false);
        AddSecondaryAnim(kLayerThrowSecond, kLayerModeOneShot, 1.0f);
    }
}

// ---- Body orientation and posing ----------------------------------------------------------------------------

void KX_ClientActor_Human::ResetAnimOrientation(const Tavik_Matrix_3x3& target, float time) {
    // The body stays upright whatever the target's pitch; UpdateAnimPosability gives the pitch to
    // the spine and head.
    KX_ClientEntity_Actor::ResetAnimOrientation(YawOnly(target), time);
}

void KX_ClientActor_Human::ResetAnimPosability(const Tavik_Matrix_3x3& orientation) {
    if (m_pxAnimation == nullptr || !m_pxAnimation->IsPosable()) {
        return;
    }
    // The body takes the look's yaw at once, so no twist is left and the hips and head can go
    // straight.
    m_xBodyOrientation = YawOnly(orientation);
    m_pxAnimation->m_xHipOrientation.Set(0.0f, 0.0f, 0.0f);
    m_pxAnimation->m_xHeadOrientation.Set(0.0f, 0.0f, 0.0f);
}

void KX_ClientActor_Human::UpdateAnimPosability() {
    if (m_pxAnimation == nullptr || !m_pxAnimation->IsPosable()) {
        return;
    }
    const Tavik_Matrix_3x3 facing = GetCurrentOrientation();
    if (m_xAnimFlags.CheckFlag(kAnimFlagResetPosing)) {
        ResetAnimPosability(facing);
        return;
    }

    const Tavik_Euler_3 body = ToEuler(m_xBodyOrientation);
    const Tavik_Euler_3 look = ToEuler(facing);
    // Wrapped so that a look just across the half-turn seam gives a small twist and not almost a
    // full circle.
    float yaw = WrapOnce(look.y - body.y);
    const float pitch = WrapOnce(look.x - body.x);

    // The spine twists at most 45 degrees; past that the whole body turns after the look.
    float bodyTurn = 0.0f;
    if (yaw > kQuarterPi) {
        // A look 60 degrees off the body turns the body by 15 and leaves the spine at its limit of
        // 45; at -60 the turn is -15.
        bodyTurn = yaw - kQuarterPi;
        yaw = kQuarterPi;
    } else if (yaw < -kQuarterPi) {
        bodyTurn = yaw + kQuarterPi;
        yaw = -kQuarterPi;
    }
    if (bodyTurn != 0.0f) {
        Tavik_Quat turn;
        turn.FromAxisAngle(Tavik_Vector_3(0.0f, 1.0f, 0.0f), bodyTurn);
        // Multiplied on the left, so the turn is about the world's vertical axis.
        m_xBodyOrientation = turn.ToMatrix() * m_xBodyOrientation;
    }

    if (!IsInAimingAnimState()) {
        // The shares add up to the whole angle: for a look 30 degrees aside, the hips take 12 and
        // the head adds 18.
        m_pxAnimation->m_xHeadOrientation.Set(0.6f * pitch, 0.6f * yaw, 0.0f);
        m_pxAnimation->m_xHipOrientation.Set(0.4f * pitch, 0.4f * yaw, 0.0f);
    } else {
        // Aiming holds the head on the weapon: the hips take the whole twist.
        m_pxAnimation->m_xHeadOrientation.Set(0.0f, 0.0f, 0.0f);
        // Yaw was limited above but pitch was not, so it is clamped here, where the hips carry it
        // alone.
        m_pxAnimation->m_xHipOrientation.Set(Clamp(pitch, -kQuarterPi, kQuarterPi), yaw, 0.0f);
    }
}

void KX_ClientActor_Human::ResetAllAnimState() {
    SetPrimaryAnim(IsCrouched() ? m_uCrouchRestAnim : m_uStandRestAnim, true, false, 0.0f);
    KX_ClientEntity_Actor::ResetAllAnimState();
    // Drops any lean the body had but keeps its heading.
    m_xBodyOrientation = YawOnly(m_xBodyOrientation);
}

// ---- Queries ------------------------------------------------------------------------------------------------

void KX_ClientActor_Human::GetBB(Tavik_Bounding_Box& box, bool world) const {
    // The box comes from a shared humanoid collision object chosen by stance, not from the actor's
    // own mesh.
    const int32_t index = IsCrouched() ? KX_BoundingBox_System::kHumanoidCrouched : KX_BoundingBox_System::kHumanoidStanding;
    const Tavik_Collision_Object* const character = KX_BoundingBox_System::GetDynamicBoundingBox(index, 0, kGuidNone);
    if (character == nullptr) {
        // Leaves the caller's box untouched, so it should hold something sensible beforehand.
        return;
    }
    box = character->GetBoundingBox();
    if (world) {
        // Moved but not turned: the box does not follow the actor's yaw.
        box.Translate(GetCurrentPosition());
    }
}

void KX_ClientActor_Human::GetHeadPosition(Tavik_Vector_3& position) const {
    if (m_pxAnimation != nullptr && m_pxAnimation->GetMarkerLocationFromHash(kMarkerEyes, &position, nullptr, true)) {
        return;
    }
    position = GetCurrentPosition();
    // y points down, so subtracting raises the point above the actor's position.
    position.y -= kHeadHeightWithoutMarker;
}

void KX_ClientActor_Human::GetAutoTargetPosition(Tavik_Vector_3& position, uint32_t /*index*/) const {
    Tavik_Vector_3 chest;
    if (m_pxAnimation != nullptr && m_pxAnimation->GetMarkerLocationFromHash(kMarkerChest, &chest, nullptr, false)) {
        // The marker is fetched relative to the model here, then turned by the body orientation,
        // so the target follows the drawn body and not the look.
        position = m_xBodyOrientation * chest + GetCurrentPosition();
        return;
    }
    position = GetCurrentPosition();
    position.y -= kChestHeightWithoutMarker;
}

bool KX_ClientActor_Human::ShouldMakeMovementNoise() const {
    Tavik_Vector_3 velocity;
    GetCurrentVelocity(velocity);
    // Uses the whole velocity, so a fast fall counts as noisy movement too.
    return velocity.LengthSquared() > kMovementNoiseSpeedSquared;
}

bool KX_ClientActor_Human::IsCurrentlySuitableForMelee(uint32_t /*attackerGuid*/) const {
    // Depends on the target's own state alone; who attacks makes no difference.
    return GetHealth() > 0.0f && !IsDestroyed() && !IsInvisible();
}
