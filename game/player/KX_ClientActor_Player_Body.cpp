// How the local player's body is placed each frame: the move graph it is furnished with once, the
// velocity and facing its dynamics object gets, the drawn height smoothed on steps, the falling damage
// of a hard landing, and the crouched collision box kept in step with the crouched flag.
#include <algorithm>
#include <cmath>

#include "engine/core/Tavik_Timers.h"
#include "engine/entity/Tavik_PosAndOriInterpolator.h"
#include "engine/input/Tavik_UserInput.h"
#include "engine/physics/Tavik_Dynamic_Extents.h"
#include "engine/physics/Tavik_Dynamic_Object.h"
#include "engine/physics/Tavik_Dynamics_System.h"
#include "engine/render/Tavik_Render.h"
#include "game/actors/KX_Animation_Posable.h"
#include "game/core/KX_Damage_System.h"
#include "game/core/KX_PlayerProfile.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/player/KX_GameCamera.h"
#include "game/player/KX_Player_Movement_System.h"
#include "game/player/KX_Player_Move_BlindFire.h"
#include "game/player/KX_Player_Move_ClimbDownToHang.h"
#include "game/player/KX_Player_Move_Crouch.h"
#include "game/player/KX_Player_Move_DiveAndRoll.h"
#include "game/player/KX_Player_Move_DoorwaySkip.h"
#include "game/player/KX_Player_Move_DropRoll.h"
#include "game/player/KX_Player_Move_GrenadeBlindFire.h"
#include "game/player/KX_Player_Move_Hang.h"
#include "game/player/KX_Player_Move_HangClimb.h"
#include "game/player/KX_Player_Move_HangDrop.h"
#include "game/player/KX_Player_Move_Land.h"
#include "game/player/KX_Player_Move_Mantel.h"
#include "game/player/KX_Player_Move_MeleeAttack.h"
#include "game/player/KX_Player_Move_Peek.h"
#include "game/player/KX_Player_Move_PeekFiring.h"
#include "game/player/KX_Player_Move_PeekGrenade.h"
#include "game/player/KX_Player_Move_PeekRoll.h"
#include "game/player/KX_Player_Move_PeekStand.h"
#include "game/player/KX_Player_Move_ShootVizaz.h"
#include "game/player/KX_Player_Move_StartClimbDownToHang.h"
#include "game/player/KX_Player_Move_StartMantel.h"
#include "game/player/KX_Player_Move_StartShootVizaz.h"
#include "game/player/KX_Player_Move_StartUsingObject.h"
#include "game/player/KX_Player_Move_UnBlindFire.h"
#include "game/player/KX_Player_Move_Unpeek.h"
#include "game/player/KX_Player_Move_UnpeekFiring.h"
#include "game/player/KX_Player_Move_UseObject.h"
#include "game/player/KX_Player_Move_VaultLand.h"
#include "game/weapons/KX_Weapon.h"

namespace {

// Both box numbers are handed to Tavik_Dynamic_Extents::GetCollisionObject. SetCrouched switches
// the body to the crouched box at once, while the way back to the standing box goes through the
// room test in UpdateCrouching.
constexpr int32_t kStandingBox = 2;
constexpr int32_t kCrouchedBox = 3;
constexpr float kOrientationSmoothing = 10.0f;
// The drawn height follows a step at up to 12 per second, reached at a horizontal speed of 6.
constexpr float kStepSpeedForFullRise = 6.0f;
constexpr float kStepRiseRate = 12.0f;
// A landing hurts once the vertical movement drops by more than this in one update.
constexpr float kSafeImpulseDrop = 12.5f;
constexpr float kFallingDamageScale = 10.0f;
// Damage below this is dropped, not rounded up. With the scale of 10, the vertical movement must
// fall by at least 12.7 before a landing hurts: (12.7 - 12.5) * 10 = 2.
constexpr float kMinimumFallingDamage = 2.0f;
// Key slots of the movement stick and its digital stand-ins.
constexpr uint32_t kSlotStrafeAxis = 2;
// The two axis slots hold axis numbers and must be read with ReadKeySlotAxis. The four slots after
// them hold key ids and go through ReadKeySlotValue.
constexpr uint32_t kSlotForwardAxis = 3;
constexpr uint32_t kSlotForward = 4;
constexpr uint32_t kSlotBackward = 5;
constexpr uint32_t kSlotLeft = 6;
constexpr uint32_t kSlotRight = 7;

template <class Move>
Move* MakeMove(KX_Player_Movement_System* system) {
    // A failed allocation gives null instead of an exception, so SetupMoves has to test the
    // pointers when it links the moves.
    return new (std::nothrow) Move(system);
}

}  // namespace

// ---- The move graph ------------------------------------------------------------------------------------------

void KX_ClientActor_Player::SetupMoves() {
    // The graph is built once. A second pass would replace the system and lose the first one with
    // its moves.
    if (m_pxMovementSystem != nullptr) {
        return;
    }
    m_pxMovementSystem = new (std::nothrow) KX_Player_Movement_System(this);
    KX_Player_Movement_System* const system = m_pxMovementSystem;
    // After a failed allocation the member stays null, so IsMoveRunning reports false and a later
    // call may try again.
    if (system == nullptr) {
        return;
    }
    // Polled in this order.
    KX_Player_Move* const crouch = MakeMove<KX_Player_Move_Crouch>(system);
    KX_Player_Move* const diveAndRoll = MakeMove<KX_Player_Move_DiveAndRoll>(system);
    KX_Player_Move* const startMantel = MakeMove<KX_Player_Move_StartMantel>(system);
    KX_Player_Move* const land = MakeMove<KX_Player_Move_Land>(system);
    KX_Player_Move* const startClimbDown = MakeMove<KX_Player_Move_StartClimbDownToHang>(system);
    KX_Player_Move* const blindFire = MakeMove<KX_Player_Move_BlindFire>(system);
    KX_Player_Move* const grenadeBlindFire = MakeMove<KX_Player_Move_GrenadeBlindFire>(system);
    KX_Player_Move* const peek = MakeMove<KX_Player_Move_Peek>(system);
    KX_Player_Move* const peekFiring = MakeMove<KX_Player_Move_PeekFiring>(system);
    KX_Player_Move* const startUsing = MakeMove<KX_Player_Move_StartUsingObject>(system);
    KX_Player_Move* const startShootVizaz = MakeMove<KX_Player_Move_StartShootVizaz>(system);
    KX_Player_Move* const melee = MakeMove<KX_Player_Move_MeleeAttack>(system);
    KX_Player_Move* const dropRoll = MakeMove<KX_Player_Move_DropRoll>(system);
    // Reached only as follow-ups.
    KX_Player_Move* const mantel = MakeMove<KX_Player_Move_Mantel>(system);
    KX_Player_Move* const vaultLand = MakeMove<KX_Player_Move_VaultLand>(system);
    KX_Player_Move* const hang = MakeMove<KX_Player_Move_Hang>(system);
    KX_Player_Move* const hangClimb = MakeMove<KX_Player_Move_HangClimb>(system);
    KX_Player_Move* const hangDrop = MakeMove<KX_Player_Move_HangDrop>(system);
    KX_Player_Move* const climbDown = MakeMove<KX_Player_Move_ClimbDownToHang>(system);
    KX_Player_Move* const peekStand = MakeMove<KX_Player_Move_PeekStand>(system);
    KX_Player_Move* const peekRoll = MakeMove<KX_Player_Move_PeekRoll>(system);
    KX_Player_Move* const unpeek = MakeMove<KX_Player_Move_Unpeek>(system);
    KX_Player_Move* const unpeekFiring = MakeMove<KX_Player_Move_UnpeekFiring>(system);
    KX_Player_Move* const doorwaySkip = MakeMove<KX_Player_Move_DoorwaySkip>(system);
    KX_Player_Move* const peekGrenade = MakeMove<KX_Player_Move_PeekGrenade>(system);
    KX_Player_Move* const unBlindFire = MakeMove<KX_Player_Move_UnBlindFire>(system);
    KX_Player_Move* const useObject = MakeMove<KX_Player_Move_UseObject>(system);
    KX_Player_Move* const shootVizaz = MakeMove<KX_Player_Move_ShootVizaz>(system);

    // Entries left out of a row are null, and the linking loop skips them just as it skips a move
    // that could not be made. Seven is the length of the longest row, that of peekStand, so a
    // longer row needs a larger array.
    struct Link {
        KX_Player_Move* m_pxMove;
        KX_Player_Move* m_apxNext[7];
    };
    // Each row names a move and the moves that may follow it, added in the order written. Cycles
    // are intended: peekStand leads to peekFiring, then unpeekFiring, and back to peekStand. A
    // move without a row, such as crouch or land, gets no successors here.
    const Link links[] = {
        {startMantel, {mantel}},
        {mantel, {hang, vaultLand}},
        {hang, {hangClimb, hangDrop}},
        {startClimbDown, {climbDown}},
        {climbDown, {hang}},
        {blindFire, {unBlindFire, peekFiring}},
        {unBlindFire, {peekStand}},
        {peek, {peekStand, unpeek, peekFiring, blindFire}},
        {peekStand, {unpeek, peekFiring, peekRoll, doorwaySkip, peekGrenade, blindFire, startMantel}},
        {peekFiring, {unpeekFiring, startShootVizaz}},
        {unpeekFiring, {peekStand, peekFiring}},
        {peekGrenade, {peekStand}},
        {startUsing, {useObject}},
        {startShootVizaz, {shootVizaz}},
    };
    // A move that could not be made leaves a gap in the graph, nothing worse.
    for (const Link& link : links) {
        if (link.m_pxMove == nullptr) {
            continue;
        }
        for (KX_Player_Move* const next : link.m_apxNext) {
            if (next != nullptr) {
                link.m_pxMove->AddNextMove(next);
            }
        }
    }
    // The order of this list is the order of registration, whatever the order of construction
    // above. Each move stands in exactly one of the two lists. Those that are polled and also
    // follow another move, such as peekFiring or blindFire, belong here, and their links come from
    // the table.
    for (KX_Player_Move* const move : {crouch, diveAndRoll, startMantel, land, startClimbDown, blindFire,
                                       grenadeBlindFire, peek, peekFiring, startUsing, startShootVizaz, melee,
                                       dropRoll}) {
        system->AddMove(move);
    }
    for (KX_Player_Move* const move : {mantel, vaultLand, hang, hangClimb, hangDrop, climbDown, peekStand, peekRoll,
                                       unpeek, unpeekFiring, doorwaySkip, peekGrenade, unBlindFire, useObject,
                                       shootVizaz}) {
        system->AddFollowUpMove(move);
    }
}

// ---- Placement -------------------------------------------------------------------------------------------------

bool KX_ClientActor_Player::GetPrimaryAnimVelocity(Tavik_Vector_3& velocity) const {
    return m_pxAnimation != nullptr && m_pxAnimation->GetVelocity(&velocity);
}

bool KX_ClientActor_Player::IsMoveRunning() const {
    return m_pxMovementSystem != nullptr && m_pxMovementSystem->IsMoveInProgress();
}

// The order of the steps matters. The velocity step still needs the facing of the previous update,
// a position-based move must place the body before its position is read back, and the landing test
// comes last because it replaces the stored vertical impulse.
void KX_ClientActor_Player::UpdatePositionAndOrientation() {
    Tavik_Dynamic_Object* const body = m_pxClientBody;
    if (body == nullptr) {
        return;
    }
    const float slice = Tavik_Timers::GetGameTimeSlice();
    const bool moving = IsMoveRunning();
    // The system may report a move in progress and still return no current move, so the velocity
    // branches test this pointer as well.
    KX_Player_Move* const move = moving ? m_pxMovementSystem->GetCurrentMove() : nullptr;
    // Starting from the present facing makes "no turn" the default when none of the facing
    // branches below applies.
    Tavik_Matrix_3x3 facing = m_xPlayerOrientation;

    // Velocity.
    if (GetHealth() <= 0.0f) {
        // Tested before the moves, so a move still in progress cannot push a dead player along.
        body->SetLinVelocity(Tavik_Vector_3());
    } else if (move != nullptr && m_pxMovementSystem->IsPositionBased()) {
        // A position-based move dictates where the body is, with or without floor contact.
        body->SetPosition(m_pxMovementSystem->GetMovementPos());
        body->SetLinVelocity(m_pxMovementSystem->GetMovementVel());
    } else if (IsInContactWithFloor()) {
        // On the floor the velocity comes from the running move, else from the animation, else it
        // stays at the default and the player stands. Off the floor, without a position-based
        // move, nothing is set and the body keeps the velocity it already has.
        Tavik_Vector_3 velocity;
        if (move != nullptr) {
            velocity = m_pxMovementSystem->GetMovementVel();
        } else if (Tavik_Vector_3 own; GetPrimaryAnimVelocity(own)) {
            // The animation's velocity is relative to the player, so it is turned into world space
            // by his facing.
            velocity = m_xPlayerOrientation * own;
        }
        body->SetLinVelocity(velocity);
    }

    // Facing.
    const Tavik_Matrix_3x3 cameraOrientation = m_pxCamera != nullptr ? m_pxCamera->GetOrientation() : facing;
    if (IsAimingMines() || IsAimingGrenade()) {
        facing = cameraOrientation;
        ResetAnimOrientation(facing, 0.0f);
        if (m_pxAnimation != nullptr) {
            m_pxAnimation->ResetAllOrientations();
        }
    } else if (IsInAimingAnimState() && m_pxWeapon != nullptr &&
               (!moving || m_pxMovementSystem->MoveAllowsPosing())) {
        // While a move runs, the weapon steers the facing only if that move allows posing.
        // Otherwise the camera branch below decides.
        facing = m_pxWeapon->GetOrientation();
    } else if (!TestPlayerFlag(kFlagAutoCameraActive)) {
        facing = cameraOrientation;
    }
    // Until the player has been placed, the facing is taken over directly, since there is no
    // earlier facing worth blending from.
    if (TestPlayerFlag(kFlagPlaced)) {
        Tavik_Quat from;
        from.FromMatrix(m_xPlayerOrientation);
        Tavik_Quat to;
        to.FromMatrix(facing);
        // The blend covers a share of the remaining angle. At a slice of 0.02 the share is 0.2, so
        // a turn of 90 degrees moves 18 degrees in the first update and 14.4 in the next.
        facing = Slerp(from, to, kOrientationSmoothing * slice).ToMatrix();
    }
    body->SetOrientation(facing);
    m_xPlayerOrientation = facing;

    // Position: on the floor the drawn height climbs a step at a rate that grows with the speed. The
    // update that lands takes the body's height: the dynamics may settle a body onto the floor in one
    // step, and a player standing still would otherwise float at the height it landed from.
    const Tavik_Vector_3& bodyPosition = body->GetPosition();
    const bool onFloor = IsInContactWithFloor();
    // Compares with the previous update's contact, so it must come before the member is
    // overwritten.
    const bool landed = onFloor && !m_bBodyWasOnFloor;
    m_bBodyWasOnFloor = onFloor;
    if (onFloor && !landed && !moving && m_uParentDynamicsGUID == kGuidNone) {
        Tavik_Vector_3 horizontal = body->GetLinVelocity();
        horizontal.y = 0.0f;
        // At a horizontal speed of 3 and a slice of 0.02 the height may change by 0.5 * 12 * 0.02
        // = 0.12. At speed 0 it may not change at all, which is why the landing update is excluded
        // above.
        const float allowed = std::min(horizontal.Length() / kStepSpeedForFullRise, 1.0f) * kStepRiseRate * slice;
        const float change = bodyPosition.y - m_xPlayerPosition.y;
        const float height = m_xPlayerPosition.y + std::clamp(change, -allowed, allowed);
        m_xPlayerPosition = Tavik_Vector_3(bodyPosition.x, height, bodyPosition.z);
    } else {
        // In the air, during a move, on a parent object or in the landing update, the drawn
        // position is exactly the body's, with no smoothing.
        m_xPlayerPosition = bodyPosition;
    }

    if (Tavik_PosAndOriInterpolator* const interpolator = GetInterpolator()) {
        Tavik_Quat quaternion;
        quaternion.FromMatrix(facing);
        // The interpolator gets the body's own position, not the smoothed drawn height.
        interpolator->ProcessNewData(bodyPosition, quaternion, Tavik_Timers::s_fServerAbsoluteTime, nullptr);
    }

    // A hard landing: the vertical movement stopped by more than a fall can take.
    const float verticalImpulse = body->GetLinImpulse().y;
    if (!body->IsExcludedFromMainUpdate()) {
        // y points down, so a fall has a positive vertical value. Falling at 15 and stopping dead
        // gives 15 - 0 - 12.5 = 2.5, which makes 25 damage.
        const float drop = (m_fPreviousVerticalImpulse - verticalImpulse) - kSafeImpulseDrop;
        const float damageAmount = kFallingDamageScale * drop;
        if (IsInContactWithFloor() && drop > 0.0f && damageAmount >= kMinimumFallingDamage) {
            KX_DamageBlock damage;
            damage[KX_DamageBlock::COMPONENT_FALLING] = damageAmount;
            const Tavik_Vector_3 zero;
            KX_Damage_System::DealDamage(kGuidNone, GetGuid(), zero, damage, KX_WEAPON_NONE, 0,
                                         KX_Damage_System::kFallPassedWord, zero, 0);
        }
    }
    // Stored even when the body is excluded from the main update, so that the first comparison
    // after its return does not use a value from long before.
    m_fPreviousVerticalImpulse = verticalImpulse;
}

// ---- Crouching -------------------------------------------------------------------------------------------------

void KX_ClientActor_Player::SetBodyBox(int32_t box) {
    if (m_pxClientBody != nullptr) {
        m_pxClientBody->SetCollisionObject(Tavik_Dynamic_Extents::GetCollisionObject(box, 0, GetGuid()));
    }
}

// Crouching takes effect at once, because the crouched box replaces the standing one without a
// test. Standing up is only a request: the crouched flag and box stay until UpdateCrouching finds
// room.
void KX_ClientActor_Player::SetCrouched(bool crouched) {
    if (crouched) {
        if (!IsCrouched()) {
            SetHumanFlag(kHumanFlagCrouched, true);
            SetBodyBox(kCrouchedBox);
        }
    } else if (IsCrouched()) {
        // Standing up waits for room: UpdateCrouching does it.
        m_uPlayerFlags |= kFlagCrouchRefreshNeeded;
    }
}

// Brings the crouched command bit in line with the crouched flag and carries out a pending request
// to stand. It has to be called repeatedly, since a request that finds no room is simply tried
// again in the next call.
void KX_ClientActor_Player::UpdateCrouching() {
    if (!IsCrouched()) {
        m_usPendingCommandBits &= static_cast<uint16_t>(~kCommandCrouched);
        return;
    }
    m_usPendingCommandBits |= kCommandCrouched;
    if (!TestPlayerFlag(kFlagCrouchRefreshNeeded)) {
        // Set again on each pass while crouched, so the box matches the flag even if something
        // else has changed it or the body is new.
        SetBodyBox(kCrouchedBox);
        return;
    }
    const Tavik_Collision_Object* const standing = Tavik_Dynamic_Extents::GetCollisionObject(kStandingBox, 0, GetGuid());
    // The player's own body is left out of the test, as it would otherwise block the very spot it
    // stands on.
    const int32_t ignored = m_pxClientBody != nullptr ? m_pxClientBody->GetRawHandle() : -1;
    // If the standing box does not fit, the request flag stays set and the player remains
    // crouched.
    if (standing != nullptr && Tavik_Dynamics_System::CanPlaceBoxAt(GetCurrentPosition(), *standing, ignored)) {
        m_uPlayerFlags &= ~kFlagCrouchRefreshNeeded;
        SetHumanFlag(kHumanFlagCrouched, false);
        SetBodyBox(kStandingBox);
        // Standing now: this pass's commands say so.
        m_usPendingCommandBits &= static_cast<uint16_t>(~kCommandCrouched);
    }
}

// ---- Other body operations ----------------------------------------------------------------------------------

void KX_ClientActor_Player::SetPosition(const Tavik_Vector_3& position) {
    if (m_pxClientBody != nullptr) {
        m_pxClientBody->SetPosition(position);
    }
    // The drawn position is set along with the body's. Left behind, it would creep towards the new
    // height through the step smoothing. The interpolator is not touched here; SnapInterpolator
    // does that.
    m_xPlayerPosition = position;
}

void KX_ClientActor_Player::SetIgnoreDynamics(bool ignore) {
    if (m_pxClientBody != nullptr) {
        m_pxClientBody->SetFlagsTo(Tavik_Dynamic_Object::FLAG_INACTIVE, ignore);
    }
}

void KX_ClientActor_Player::SetIgnoreGravity(bool ignore) {
    if (m_pxClientBody != nullptr) {
        // Inverted, because the flag means that gravity applies.
        m_pxClientBody->SetFlagsTo(Tavik_Dynamic_Object::FLAG_GRAVITY, !ignore);
    }
}

int32_t KX_ClientActor_Player::GetDynamicObjectHandle() const {
    return m_pxClientBody != nullptr ? m_pxClientBody->GetRawHandle() : -1;
}

void KX_ClientActor_Player::StopPlayer() {
    // Counts every call, including those in the air that stop nothing.
    ++m_uStops;
    if (!IsInContactWithFloor()) {
        return;
    }
    // A running move or the mine aiming state keeps its own animation; otherwise the motion
    // animations are updated for zero velocity.
    if (!IsMoveRunning() && m_ePlayerState != KX_PLAYER_STATE_AIMING_MINES) {
        UpdateMotionAnims(Tavik_Vector_3());
    }
    m_fForwardSpeed = 0.0f;
    if (m_pxClientBody != nullptr) {
        m_pxClientBody->SetLinVelocity(Tavik_Vector_3());
        m_pxClientBody->SetLinImpulse(Tavik_Vector_3());
    }
    // Moves the interpolator straight to the current place, so it does not glide on from older
    // data.
    SnapInterpolator();
}

void KX_ClientActor_Player::SnapInterpolator() {
    if (Tavik_PosAndOriInterpolator* const interpolator = GetInterpolator()) {
        interpolator->TeleportTo(GetCurrentPosition(), m_xPlayerOrientation);
    }
}

// ---- The movement stick ----------------------------------------------------------------------------------------

float KX_ClientActor_Player::ReadKeySlotValue(uint32_t slot) const {
    if (m_pxProfile == nullptr || slot >= KX_PlayerKeyConfig::kNumSlots) {
        return 0.0f;
    }
    const uint32_t key = m_pxProfile->GetKeyConfig().m_auKeys[slot];
    // A key id outside the table counts as not pressed, as do a missing profile and a slot out of
    // range.
    return key < TAVIK_KEYID_COUNT ? static_cast<float>(Tavik_UserInput::CurrentInput[key]) : 0.0f;
}

float KX_ClientActor_Player::ReadKeySlotAxis(uint32_t slot) const {
    if (m_pxProfile == nullptr || slot >= KX_PlayerKeyConfig::kNumSlots) {
        return 0.0f;
    }
    const uint32_t axis = m_pxProfile->GetKeyConfig().m_auKeys[slot];
    return axis < TAVIK_AXIS_COUNT ? Tavik_UserInput::GetAxisValue(axis) : 0.0f;
}

void KX_ClientActor_Player::ReadMovementStick(float& forward, float& strafe) const {
    const bool invertForward = m_pxProfile != nullptr && m_pxProfile->m_bWalkInverted;
    const bool invertStrafe = m_pxProfile != nullptr && m_pxProfile->m_bStrafeInverted;
    // Inversion applies to the axis only. The digital keys below keep their direction whatever the
    // profile says.
    forward = ReadKeySlotAxis(kSlotForwardAxis) * (invertForward ? -1.0f : 1.0f);
    // The keys count only while the axis reads exactly zero, so the slightest deflection of the
    // stick overrides them. A key value of 255 gives 1, and two opposite keys held equally cancel
    // out.
    if (forward == 0.0f) {
        forward = (ReadKeySlotValue(kSlotForward) - ReadKeySlotValue(kSlotBackward)) / 255.0f;
    }
    strafe = ReadKeySlotAxis(kSlotStrafeAxis) * (invertStrafe ? -1.0f : 1.0f);
    if (strafe == 0.0f) {
        strafe = (ReadKeySlotValue(kSlotRight) - ReadKeySlotValue(kSlotLeft)) / 255.0f;
    }
}

Tavik_Vector_3 KX_ClientActor_Player::GetStickDirection(bool mirrorAware) const {
    float forward = 0.0f;
    float strafe = 0.0f;
    ReadMovementStick(forward, strafe);
    // In a mirrored picture left and right are swapped, so the sideways part is flipped to match
    // what the player sees.
    if (mirrorAware && Tavik_Render::s_bRenderMirrored) {
        strafe = -strafe;
    }
    // Only the yaw is used, so looking up or down does not shorten the direction. Without a camera
    // the stick is taken along the world axes.
    const float yaw = m_pxCamera != nullptr ? ToEuler(m_pxCamera->GetOrientation()).y : 0.0f;
    Tavik_Vector_3 direction = FromEuler(Tavik_Euler_3(0.0f, yaw, 0.0f)) * Tavik_Vector_3(strafe, 0.0f, forward);
    // Each component is limited separately, not the length. With both stick parts at 1 and a yaw
    // of 0 the result is (1, 0, 1), about 1.41 long, so a caller that needs a pure direction must
    // normalise it.
    direction.x = std::clamp(direction.x, -1.0f, 1.0f);
    direction.z = std::clamp(direction.z, -1.0f, 1.0f);
    return direction;
}

bool KX_ClientActor_Player::IsPressingInMovementDirection(float threshold) const {
    if (m_pxClientBody == nullptr) {
        return false;
    }
    Tavik_Vector_3 motion;
    GetCurrentVelocity(motion);
    motion.y = 0.0f;
    motion.Normalise();
    Tavik_Vector_3 stick = GetStickDirection(true);
    stick.Normalise();
    // The threshold is a cosine: 0.5 accepts a stick held within 60 degrees of the horizontal
    // motion, and the limit itself does not pass.
    return motion.Dot(stick) > threshold;
}
