/*
 * Turns a press of the action key into a roll, a dive or a dodge in place. ShouldStart filters by
 * controls, floor contact, weapon state, nearby walls and headroom; Start then reads the stick
 * again and picks the slot from aim, stick direction and stance. Update follows the animation's
 * time to switch the weapon off, crouch the player through the tuck and stand it up again where
 * there is room. The slot being played is the shared state: it decides whether Update changes the
 * stance at all.
 */
#include "game/player/KX_Player_Move_DiveAndRoll.h"

#include <cmath>

#include "engine/animation/Tavik_AnimationStatus.h"
#include "game/actors/KX_Animation_Posable.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/player/KX_GameCamera.h"
#include "game/player/KX_Player_Movement_System.h"
#include "game/weapons/KX_Weapon.h"

namespace {

constexpr float kStickAtRest = 0.01f;
constexpr float kStickAwayFromWall = 0.1f;
constexpr float kDodgeRoomAbove = 0.5f;
// The cosine of 45 degrees, which splits the directions around the camera into forward, backward
// and side sectors.
constexpr float kDiagonal = 0.70710677f;

// The crouched dive (46) and the dodge (135) are left out, so Update applies neither the weapon
// switch-off nor the stance changes to them.
bool IsDiveSlot(uint32_t slot) {
    switch (slot) {
        case 94: case 95: case 96: case 98: case 134: case 148: case 149: case 150:
            return true;
        default:
            return false;
    }
}

bool IsStandingRollSlot(uint32_t slot) { return slot == 94 || slot == 95 || slot == 96 || slot == 98; }

// Yaw is measured from +z towards +x: direction (0, 0, 1) gives 0 and (1, 0, 0) gives a quarter
// turn.
Tavik_Matrix_3x3 FacingAlong(const Tavik_Vector_3& direction) {
    return KX_ClientEntity_Actor::FromEuler(Tavik_Euler_3(0.0f, std::atan2(direction.x, direction.z), 0.0f));
}

}  // namespace

KX_Player_Move_DiveAndRoll::KX_Player_Move_DiveAndRoll(KX_Player_Movement_System* system)
    : KX_Player_Move_Anim(system, "DiveAndRoll") {
    m_usProperties = kProperties;
    m_fBlendTime = kBlend;
}

uint32_t KX_Player_Move_DiveAndRoll::CrouchedTwin(uint32_t slot) {
    switch (slot) {
        case kSlotRollLeft: return kSlotRollLeftCrouched;
        case kSlotRollRight: return kSlotRollRightCrouched;
        case kSlotRollBackward: return kSlotRollBackwardCrouched;
        case kSlotRollForward: return kSlotRollForwardCrouched;
        default: return slot;
    }
}

// The player must exist, as there is no null check here. The length is taken before normalising
// because callers need it to tell a resting stick from a pushed one.
void KX_Player_Move_DiveAndRoll::ReadStick(Tavik_Vector_3& direction, float& magnitude) const {
    float forward = 0.0f;
    float strafe = 0.0f;
    Player()->GetMovementAxes(forward, strafe, true);
    direction = Tavik_Vector_3(strafe, 0.0f, forward);
    magnitude = direction.Length();
    direction.Normalise();
}

bool KX_Player_Move_DiveAndRoll::ShouldStart() {
    KX_ClientActor_Player* const player = Player();
    if (player == nullptr || (player->GetAllowedControlsFlags() & kAllowDive) == 0 || player->GetProfile() == nullptr ||
        !player->IsInContactWithFloor()) {
        return false;
    }
    const KX_Weapon* const weapon = player->GetWeapon();
    if (weapon != nullptr) {
        // A weapon on its way in or out of the holster, or already in it, blocks the move; having
        // no weapon at all does not.
        if (weapon->IsHolstering() || weapon->IsHolstered() || weapon->IsDrawing()) {
            return false;
        }
        if (weapon->GetType() == KX_ClientActor_Player::kRifleWeaponId &&
            (weapon->GetState() == kRifleLoadingState || weapon->GetState() == kRifleUnloadingState)) {
            return false;
        }
    }
    if (!player->TestPlayerFlag(KX_ClientActor_Player::kFlagActionPressed)) {
        return false;
    }
    Tavik_Vector_3 direction;
    float magnitude = 0.0f;
    ReadStick(direction, magnitude);

    // While the weapon is firing the wall test is skipped, so a dive may then start in any
    // direction.
    if (weapon == nullptr || !weapon->IsFiring()) {
        const KX_ClientActor_Tolvo::WallData& wall = player->GetWallData();
        const bool nearWall = wall.m_fMantleHeight > 0.0f || wall.m_fFarVaultHeight > 0.0f || wall.m_fNearVaultHeight > 0.0f;
        if (nearWall || player->IsHugging()) {
            // Never into the wall: the dive must point away from it.
            Tavik_Vector_3 normal(wall.m_xNormal.x, 0.0f, wall.m_xNormal.z);
            normal.Normalise();
            // The normal is flattened first, so only the horizontal angle counts. With normal (0,
            // 0, 1), a stick of (0, 0, -1) gives -1 and is refused, and so is one along the wall,
            // which gives 0. A resting stick fails too, so there is no dodge in place here.
            if (magnitude < kStickAwayFromWall || direction.Dot(normal) <= 0.0f) {
                return false;
            }
        }
    }
    if (magnitude >= kStickAtRest) {
        // Sniping ends before the base class has its say, so the player leaves it even if the move
        // is then refused.
        if (player->IsSniping()) {
            player->EnterState(KX_PLAYER_STATE_NORMAL);
        }
        return KX_Player_Move::ShouldStart();
    }
    if (player->IsSniping()) {
        return false;
    }
    Tavik_Vector_3 above = player->GetCurrentPosition();
    // Y grows downwards, so subtracting tests a place half a unit above the player. The dodge
    // needs full standing room there; room for crouching only is not enough.
    above.y -= kDodgeRoomAbove;
    bool crouchOnly = false;
    if (m_pxSystem == nullptr || !m_pxSystem->CanPlayerStandAtPosition(above, &crouchOnly, nullptr) || crouchOnly) {
        return false;
    }
    return KX_Player_Move::ShouldStart();
}

bool KX_Player_Move_DiveAndRoll::Start() {
    KX_ClientActor_Player* const player = Player();
    if (player == nullptr || player->GetCamera() == nullptr) {
        return false;
    }
    const Tavik_Matrix_3x3 camera = player->GetCamera()->GetOrientation();
    Tavik_Vector_3 cameraForward = camera.GetColumn(2);
    cameraForward.Normalise();
    Tavik_Vector_3 direction;
    float magnitude = 0.0f;
    ReadStick(direction, magnitude);
    const bool crouched = player->IsCrouched();
    const bool aiming = player->IsInAimingAnimState();

    if (magnitude < kStickAtRest) {
        if (aiming) {
            // Aiming in place keeps the pose and orientation under the player's control instead of
            // the animation's.
            SetProperty(kResetsPose, false);
            SetProperty(kDrivesOrientation, false);
            SetProperty(kAllowsPosing, true);
            SetAnimProperty(kAnimLevelled, true);
        }
        m_uAnimation = kSlotDodge;
    } else if (aiming) {
        SetProperty(kIgnoresGravity, true);
        // Both vectors are in world space. With a level camera along +z, a stick of (0.8, 0, 0.6)
        // gives 0.6, short of 0.707, so it is a sideways roll; its camera-space x of 0.8 is not
        // negative, which picks the right.
        const float along = cameraForward.Dot(direction);
        if (along >= kDiagonal) {
            m_uAnimation = crouched ? kSlotRollForwardCrouched : kSlotRollForward;
        } else if (along < -kDiagonal) {
            m_uAnimation = crouched ? kSlotRollBackwardCrouched : kSlotRollBackward;
        } else {
            const float side = camera.TransposeTransform(direction).x;
            if (side < 0.0f) {
                m_uAnimation = crouched ? kSlotRollLeftCrouched : kSlotRollLeft;
            } else {
                m_uAnimation = crouched ? kSlotRollRightCrouched : kSlotRollRight;
            }
            // Sideways of the camera: the body turns to where the player aims first.
            player->ResetAnimOrientation(KX_ClientEntity_Actor::YawOnly(player->GetCurrentOrientation()), 0.0f);
        }
        // The slot was chosen from the stance read earlier, so standing the player up here does
        // not alter it. Update crouches it again for the tuck.
        if (crouched) {
            player->SetCrouched(false);
        }
    } else {
        // Without aiming there is no sideways or backward choice: the body is turned to face the
        // stick and the forward move carries it that way. Only the standing roll ignores gravity;
        // the crouched dive keeps it.
        m_uAnimation = crouched ? kSlotDiveCrouched : kSlotRollForward;
        player->ResetAnimOrientation(FacingAlong(direction), 0.0f);
        SetProperty(kIgnoresGravity, m_uAnimation == kSlotRollForward);
    }
    // Done after all the refusals in this method, so those leave the hug untouched.
    if (player->IsHugging()) {
        player->StopHugging();
    }
    return KX_Player_Move_Anim::Start();
}

KX_Player_Move* KX_Player_Move_DiveAndRoll::Update() {
    KX_ClientActor_Player* const player = Player();
    KX_Animation_Posable* const animation = player != nullptr ? player->GetPosableAnimation() : nullptr;
    const uint32_t slot = player != nullptr ? player->GetPrimaryAnim() : 0;
    if (animation != nullptr && IsDiveSlot(slot)) {
        const Tavik_AnimationStatus* const primary = animation->GetPrimaryStatus();
        // With no status the time counts as 0, which lies outside the tuck and before the weapon
        // switch-off.
        const float time = primary != nullptr ? primary->GetTime() : 0.0f;
        if (!HasProperty(kDisablesWeapon) && time > kWeaponOffAfter) {
            SetProperty(kDisablesWeapon, true);
        }
        // At 0.5 the player is made to crouch; at 0.3 or 0.8 the other branch runs and a standing
        // roll tries to get up.
        if (time > kTuckStart && time < kTuckEnd) {
            if (!player->IsCrouched()) {
                player->SetCrouched(true);
            }
        } else if (player->IsCrouched() && IsStandingRollSlot(slot)) {
            bool crouchOnly = false;
            // Tried on each update until the player stands or the slot changes. Once the crouched
            // twin plays, IsStandingRollSlot no longer matches, so the roll stays crouched to its
            // end.
            if (m_pxSystem->CanPlayerStandAtPosition(player->GetCurrentPosition(), &crouchOnly, nullptr) && !crouchOnly) {
                player->SetCrouched(false);
            } else {
                // No room to stand: the roll carries on crouched from the same moment.
                player->SetPrimaryAnim(CrouchedTwin(slot), false, kCrouchedSwitchBlend, time);
            }
        }
    }
    if (player != nullptr) {
        // Raised again on every update, for the dodge and the crouched dive as well as the rolls.
        player->m_uSecondFlags |= KX_ClientActor_Player::kSecondFlagRolling;
    }
    return KX_Player_Move_Anim::Update();
}
