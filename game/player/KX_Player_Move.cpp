/*
 * Runs one player move at a time. Start notes where the player stands and faces, each Update
 * returns the move that is active afterwards, and Finish or Abort gives the player's state back.
 * Animated moves take velocity, position and orientation from the primary animation's root motion,
 * turned by the orientation noted at Start, so Start must come before those getters. Positioned
 * moves steer from the player's present place to a target instead, and two timers end a walk that
 * is blocked or takes too long.
 */
#include "game/player/KX_Player_Move.h"

#include <algorithm>
#include <cmath>

#include "engine/animation/Tavik_AnimationStatus.h"
#include "engine/core/Tavik_Maths.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/input/Tavik_UserInput.h"
#include "engine/menu/Tavik_MenuSystem.h"
#include "engine/render/Tavik_Render.h"
#include "game/actors/KX_Animation_Posable.h"
#include "game/core/KX_PlayerProfile.h"
#include "game/hud/KX_HUD.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/player/KX_Player_Movement_System.h"
#include "game/weapons/KX_Weapon.h"

namespace {

// Play-mode bits of the player's primary animation.
constexpr int32_t kPlayLooped = 0x1;
constexpr int32_t kPlayReversed = 0x4;
constexpr int32_t kPlaySystemBit = 0x40;
constexpr int32_t kPlayBlend = 0x80;
// The standing idle a Position move rests on while it turns.
constexpr uint32_t kSlotStandingIdle = 0;
constexpr float kIdleBlend = 0.2f;
// Spherical interpolation below this cosine; linear above (the angle is too small for sin θ).
constexpr float kSlerpCosineLimit = 0.99945068359375f;

// A null player, animation or status all come out as null, so callers need one check only.
const Tavik_AnimationStatus* PrimaryStatus(const KX_ClientActor_Player* player) {
    const KX_Animation_Posable* const animation = player != nullptr ? player->GetPosableAnimation() : nullptr;
    return animation != nullptr ? animation->GetPrimaryStatus() : nullptr;
}

const Tavik_Hierarchy_Skin* PlayerSkin(const KX_ClientActor_Player* player) {
    const KX_Animation_Posable* const animation = player != nullptr ? player->GetPosableAnimation() : nullptr;
    return animation != nullptr ? animation->GetSkin() : nullptr;
}

// Drops the height, so arrival and stuck tests built on it ignore steps and slopes.
Tavik_Vector_3 Horizontal(const Tavik_Vector_3& vector) { return Tavik_Vector_3(vector.x, 0.0f, vector.z); }

}  // namespace

// ---- KX_Player_Move --------------------------------------------------------------------------------------

KX_Player_Move::KX_Player_Move(KX_Player_Movement_System* system, const char* name)
    : m_pxSystem(system), m_pszName(name) {}

// The order of the calls is the priority order, because FirstFollowUpToStart scans from index 0.
// Duplicates are accepted and a ninth move is refused. Only the pointer is kept, so the follow-up
// must outlive its use here.
bool KX_Player_Move::AddNextMove(KX_Player_Move* move) {
    if (move == nullptr || m_uNumNextMoves >= kMaxNextMoves) {
        return false;
    }
    m_apxNextMoves[m_uNumNextMoves++] = move;
    return true;
}

KX_ClientActor_Player* KX_Player_Move::Player() const {
    return m_pxSystem != nullptr ? m_pxSystem->GetPlayer() : nullptr;
}

// Only asks and does not start anything: the caller must call Start on the result. Moves after the
// first willing one are not asked.
KX_Player_Move* KX_Player_Move::FirstFollowUpToStart() {
    for (uint32_t index = 0; index < m_uNumNextMoves; ++index) {
        if (m_apxNextMoves[index]->ShouldStart()) {
            return m_apxNextMoves[index];
        }
    }
    return nullptr;
}

bool KX_Player_Move::IsProfileKeyDown(const KX_PlayerProfile* profile, uint32_t entry, bool previous) {
    if (profile == nullptr || entry >= KX_PlayerKeyConfig::kNumSlots) {
        return false;
    }
    const uint32_t key = profile->GetKeyConfig().m_auKeys[entry];
    if (key >= TAVIK_KEYID_COUNT) {
        return false;
    }
    return (previous ? Tavik_UserInput::PreviousInput[key] : Tavik_UserInput::CurrentInput[key]) != 0;
}

// True only on the frame the key goes down, since the previous frame must show it up. Without a
// player or profile both reads give false, and so does this.
bool KX_Player_Move::IsKeyPressed(uint32_t entry) const {
    const KX_ClientActor_Player* const player = Player();
    const KX_PlayerProfile* const profile = player != nullptr ? player->GetProfile() : nullptr;
    return IsProfileKeyDown(profile, entry, false) && !IsProfileKeyDown(profile, entry, true);
}

bool KX_Player_Move::IsKeyHeld(uint32_t entry) const {
    const KX_ClientActor_Player* const player = Player();
    return IsProfileKeyDown(player != nullptr ? player->GetProfile() : nullptr, entry, false);
}

bool KX_Player_Move::GetWallRelativeInput(WallInput& out) const {
    // Cleared first, so a call that fails leaves zeros rather than old input.
    out = WallInput();
    const KX_ClientActor_Player* const player = Player();
    if (player == nullptr) {
        return false;
    }
    float forward = 0.0f;
    float strafe = 0.0f;
    player->GetMovementAxes(forward, strafe, true);
    Tavik_Vector_3 stick(strafe, 0.0f, forward);
    // With unit length the dead zone judges the direction of the stick, not how far it is pushed.
    stick.Normalise();
    Tavik_Matrix_3x3 wallFrame;
    Tavik_Maths::OrientationFromDirection(wallFrame, player->GetWallNormal());
    // The transpose of a rotation is its inverse, so this brings the stick into the wall's frame.
    const Tavik_Vector_3 local = wallFrame.TransposeTransform(stick);
    out.m_fRawLateral = local.x;
    out.m_fRawDepth = local.z;
    out.m_fLateral = local.x;
    out.m_fDepth = local.z;
    // Exactly one axis is zeroed. Wall-frame input (0.3, 0.95) becomes lateral 0 and depth 0.95,
    // while (0.6, 0.8) becomes lateral 0.6 and depth 0. A lateral of exactly 0.4 already counts as
    // outside the dead zone.
    if (out.m_fLateral > -kLateralDeadZone && out.m_fLateral < kLateralDeadZone) {
        out.m_fLateral = 0.0f;
    } else {
        out.m_fDepth = 0.0f;
    }
    return true;
}

float KX_Player_Move::GetPrimaryTime() const {
    const Tavik_AnimationStatus* const primary = PrimaryStatus(Player());
    return primary != nullptr ? primary->GetTime() : 0.0f;
}

// A null weapon does not block, so a caller that needs a weapon must test for one itself.
bool KX_Player_Move::IsWeaponBlocking(const KX_Weapon* weapon) {
    if (weapon == nullptr) {
        return false;
    }
    if (weapon->IsHolstering() || weapon->IsHolstered() || weapon->IsDrawing()) {
        return true;
    }
    if (weapon->IsOutOfAmmo() && weapon->GetAutoAimIndex() == 0) {
        return true;
    }
    constexpr uint32_t kRifleLoadingAttachment = 7;
    constexpr uint32_t kRifleUnloadingAttachment = 8;
    const uint32_t type = weapon->GetType();
    // The state numbers are compared for the two rifle types only; another weapon type in state 7
    // or 8 is not blocked here.
    return (type == KX_ClientActor_Player::kRifleWeaponId || type == KX_ClientActor_Player::kRifleSniperWeaponId) &&
           (weapon->GetState() == kRifleLoadingAttachment || weapon->GetState() == kRifleUnloadingAttachment);
}

bool KX_Player_Move::ShouldStart() {
    if (Tavik_MenuSystem::IsAnyCurrentLayers() || Tavik_Render::s_bCutsceneHasCameraControl) {
        return false;
    }
    const KX_ClientActor_Player* const player = Player();
    if (player == nullptr) {
        // The gate passes without a player, so derived moves that need one must check again after
        // calling it.
        return true;
    }
    if (player->GetHUD() != nullptr && player->GetHUD()->IsBiochipMenuActive()) {
        return false;
    }
    if (player->IsSniping()) {
        return HasProperty(kMayStartWhileSniping);
    }
    return true;
}

bool KX_Player_Move::Start() {
    KX_ClientActor_Player* const player = Player();
    if (player == nullptr) {
        return false;
    }
    if (HasProperty(kResetsPose) && player->GetPosableAnimation() != nullptr) {
        player->GetPosableAnimation()->ResetAllOrientations();
    }
    if (HasProperty(kCrouches)) {
        player->SetCrouched(true);
    }
    // Speed from before the move is dropped here; with kKeepsSpeed, Finish sets it again from the
    // move's own velocity.
    player->m_fForwardSpeed = 0.0f;
    // Position and orientation are the anchor for the animated moves' root motion. Each Start
    // takes them afresh, so a follow-up continues from where the previous move left the player.
    m_xStartPosition = player->GetCurrentPosition();
    m_xStartOrientation = Tavik_Quat::FromRotationMatrix(player->GetBodyOrientation());
    return true;
}

void KX_Player_Move::Abort() {
    KX_ClientActor_Player* const player = Player();
    if (player == nullptr) {
        return;
    }
    // Undoes only what the property bits claim, so a bit cleared while the move runs leaves its
    // effect on the player. Unlike Finish, this does not touch the forward speed.
    if (HasProperty(kCrouches)) {
        player->SetCrouched(false);
    }
    if (HasProperty(kIgnoresDynamics)) {
        player->SetIgnoreDynamics(false);
    }
    if (HasProperty(kIgnoresGravity)) {
        player->SetIgnoreGravity(false);
    }
}

void KX_Player_Move::Finish() {
    KX_ClientActor_Player* const player = Player();
    if (player == nullptr) {
        return;
    }
    if (HasProperty(kCrouches)) {
        player->SetCrouched(false);
    }
    player->SetIgnoreDynamics(false);
    if (HasProperty(kKeepsSpeed)) {
        // GetVelocity is virtual, so the speed comes from the concrete move. It is the vector's
        // length, vertical part included: (3, 0, 4) gives 5. An animated move holding at its end
        // reports zero and so leaves no speed.
        Tavik_Vector_3 velocity;
        GetVelocity(velocity);
        player->m_fForwardSpeed = velocity.Length();
    } else {
        player->StopPlayer();
    }
}

// ---- KX_Player_Move_Anim ---------------------------------------------------------------------------------

KX_Player_Move_Anim::KX_Player_Move_Anim(KX_Player_Movement_System* system, const char* name)
    : KX_Player_Move(system, name) {}

// Expands q v q* into 2(u·v)u + (w² − u·u)v + 2w(u × v), with u the vector part. For a quarter
// turn about y, u = (0, 0.707, 0) and w = 0.707: the first two terms vanish for v = (0, 0, 1) and
// the cross term gives (1, 0, 0). The quaternion must have unit length, as any other length would
// scale the result by its square.
Tavik_Vector_3 KX_Player_Move_Anim::RotateByQuat(const Tavik_Quat& rotation, const Tavik_Vector_3& vector) {
    const Tavik_Vector_3 axis(rotation.x, rotation.y, rotation.z);
    const float w = rotation.w;
    return axis * (2.0f * axis.Dot(vector)) + vector * (w * w - axis.Dot(axis)) + axis.Cross(vector) * (2.0f * w);
}

bool KX_Player_Move_Anim::Start() {
    // The base goes first because it may reset the pose and must note the anchor before the new
    // animation is set. Its success also proves that Player() is not null below.
    if (!KX_Player_Move::Start()) {
        return false;
    }
    int32_t mode = 0;
    if (HasAnimProperty(kAnimLooped)) {
        mode |= kPlayLooped;
    }
    if (HasAnimProperty(kAnimReversed)) {
        mode |= kPlayReversed;
    }
    if (HasAnimProperty(kAnimPlayModeBit)) {
        mode |= kPlaySystemBit;
    }
    // The blend bit is set only for a positive blend time; a looped move with a blend of 0.2 plays
    // with mode 0x1 | 0x80 = 0x81.
    if (m_fBlendTime > 0.0f) {
        mode |= kPlayBlend;
    }
    return Player()->SetPrimaryAnim(m_uAnimation, mode, m_fBlendTime, m_fStartTime, HasAnimProperty(kAnimLevelled),
                                    HasAnimProperty(kAnimByHash));
}

KX_Player_Move* KX_Player_Move_Anim::Update() {
    const KX_ClientActor_Player* const player = Player();
    if (player == nullptr || player->GetPosableAnimation() == nullptr) {
        return nullptr;
    }
    const bool looped = HasAnimProperty(kAnimLooped);
    const bool polls = HasProperty(kPollsFollowUps);
    const bool holds = HasAnimProperty(kAnimHoldsAtEnd);
    const bool finished = HasFinished();
    // A plain or holding move still playing asks no follow-up; a looped or polling one goes on to
    // ask them every update.
    if (!looped && !polls && !finished) {
        return this;
    }
    // Finish runs before the follow-ups are asked, so its clean-up cannot undo what the next Start
    // sets, such as crouching. A holding move with no willing follow-up comes here again on every
    // update, so a Finish override must bear being repeated.
    if (finished) {
        Finish();
    }
    if (KX_Player_Move* const next = FirstFollowUpToStart()) {
        // Runs only at the held end; a holding move that is cut short by polling skips it. It
        // comes before the follow-up's Start for the same reason as Finish.
        if (holds && HasFinished()) {
            LoopAtEnd_Finish();
        }
        // A follow-up whose start fails still becomes the active move; its own update ends it.
        next->Start();
        return next;
    }
    if (looped || holds) {
        return this;
    }
    if (polls && !finished) {
        return this;
    }
    return nullptr;
}

// A missing status counts as finished, so a plain move without an animation ends instead of
// waiting forever.
bool KX_Player_Move_Anim::HasFinished() const {
    const Tavik_AnimationStatus* const primary = PrimaryStatus(Player());
    return primary == nullptr || primary->HasFinished();
}

void KX_Player_Move_Anim::GetVelocity(Tavik_Vector_3& out) const {
    const KX_ClientActor_Player* const player = Player();
    const Tavik_AnimationStatus* const primary = PrimaryStatus(player);
    // On this path and the failed query below, out is left as it was, so callers must pass in an
    // initialised vector.
    if (player == nullptr || player->GetPosableAnimation() == nullptr) {
        return;
    }
    // A held last frame must not go on pushing the player, so the velocity is forced to zero.
    if (HasAnimProperty(kAnimHoldsAtEnd) && HasFinished()) {
        out = Tavik_Vector_3();
        return;
    }
    Tavik_Vector_3 velocity;
    if (primary == nullptr || !primary->GetVelocity(PlayerSkin(player), &velocity)) {
        return;
    }
    // Uses the start orientation, as GetPosition does, so velocity and position follow the same
    // path.
    out = RotateByQuat(m_xStartOrientation, velocity);
}

void KX_Player_Move_Anim::GetPosition(Tavik_Vector_3& out) const {
    const KX_ClientActor_Player* const player = Player();
    if (player == nullptr || player->GetPosableAnimation() == nullptr) {
        return;
    }
    // The offset is added to the start position, not to the present one, so errors do not build up
    // from frame to frame. A start at (10, 0, 5) with a turned offset of (0, 0, 2) gives (10, 0,
    // 7); without an offset the start position stands.
    out = m_xStartPosition;
    const Tavik_AnimationStatus* const primary = PrimaryStatus(player);
    Tavik_Vector_3 offset;
    if (primary != nullptr && primary->GetMovementOffset(PlayerSkin(player), &offset, nullptr)) {
        out += RotateByQuat(m_xStartOrientation, offset);
    }
}

void KX_Player_Move_Anim::GetOrient(Tavik_Matrix_3x3& out) const {
    const KX_ClientActor_Player* const player = Player();
    const Tavik_AnimationStatus* const primary = PrimaryStatus(player);
    Tavik_Quat rotation;
    if (player != nullptr && primary != nullptr && primary->GetMovementOffset(PlayerSkin(player), nullptr, &rotation)) {
        // Quaternion products do not commute, so the order of animation turn and start orientation
        // must stay.
        out = (rotation * m_xStartOrientation).ToMatrix();
        return;
    }
    out = m_xStartOrientation.ToMatrix();
}

// ---- KX_Player_Move_Hugging ------------------------------------------------------------------------------

KX_Player_Move* KX_Player_Move_Hugging::Update() {
    const KX_ClientActor_Player* const player = Player();
    // Checked before the base update, so no follow-up can start once the hug is lost. Abort is
    // virtual, which lets a derived move's own clean-up run as well.
    if (player != nullptr && !player->IsHugging()) {
        Abort();
        return nullptr;
    }
    return KX_Player_Move_Anim::Update();
}

void KX_Player_Move_Hugging::Abort() {
    KX_Player_Move::Abort();
    if (m_pxSystem != nullptr) {
        m_pxSystem->RestoreHuggingAbortPos();
    }
}

// ---- KX_Player_Move_Position -----------------------------------------------------------------------------

KX_Player_Move_Position::KX_Player_Move_Position(KX_Player_Movement_System* system, const char* name)
    : KX_Player_Move(system, name) {
    // Gives the turn a valid unit target until a caller sets one.
    m_xTargetOrientation.SetIdentity();
}

// The base gate passes without a player, but there would be nobody to walk.
bool KX_Player_Move_Position::ShouldStart() { return KX_Player_Move::ShouldStart() && Player() != nullptr; }

bool KX_Player_Move_Position::Start() {
    // Both timers are refilled here because the same object can be started again, and would
    // otherwise begin with what the last walk left.
    m_fStuckTimeLeft = kStuckTime;
    m_fTimeLeft = kTimeLimit;
    return KX_Player_Move::Start();
}

bool KX_Player_Move_Position::IsAtTargetPosition() const {
    const KX_ClientActor_Player* const player = Player();
    if (player == nullptr) {
        return false;
    }
    // Both limits are squared distances: 0.075 is about 0.27 and 0.3 about 0.55. The wider one
    // applies while the player has a parent dynamics object.
    const float limit = player->m_uParentDynamicsGUID != KX_ClientActor_Player::kGuidNone ? kArrivalSquaredIndependent
                                                                                          : kArrivalSquared;
    return Horizontal(m_xTargetPosition - player->GetCurrentPosition()).LengthSquared() < limit;
}

void KX_Player_Move_Position::GetVelocity(Tavik_Vector_3& out) const {
    const KX_ClientActor_Player* const player = Player();
    if (player == nullptr) {
        return;
    }
    // Exactly zero, which Update relies on to choose the idle over the walk.
    if (IsAtTargetPosition()) {
        out = Tavik_Vector_3();
        return;
    }
    Tavik_Vector_3 direction = Horizontal(m_xTargetPosition - player->GetCurrentPosition());
    const float distance = direction.Length();
    direction.Normalise();
    float speed = m_fWalkSpeed;
    // With 0.5 left and the default 5.017, the speed is 5.017 × 0.51, about 2.56. The added 0.01
    // keeps it from shrinking to nothing.
    if (distance < 1.0f) {
        // The last metre slows with the distance left, so the player arrives without overshooting.
        speed *= distance + 0.01f;
    }
    out = direction * speed;
}

Tavik_Quat KX_Player_Move_Position::TurnTowards(const Tavik_Quat& current, const Tavik_Quat& target, float fraction) {
    // A frame longer than 1/6 s would carry f past 1 and the turn past its target.
    const float f = std::min(fraction, 1.0f);
    float cosine = current.Dot(target);
    float targetSign = 1.0f;
    // A quaternion and its negative are the same rotation; flipping the target's sign takes the
    // shorter way round.
    if (cosine < 0.0f) {
        cosine = -cosine;
        targetSign = -1.0f;
    }
    float currentWeight = 1.0f - f;
    float targetWeight = f;
    // Rotations 90° apart have cosine 0.707 and angle 0.785. With f = 0.1 the weights become about
    // 0.918 and 0.111. Near a cosine of 1 the sine tends to 0, so the linear weights stay in
    // place.
    if (cosine < kSlerpCosineLimit) {
        const float angle = std::acos(cosine);
        const float sine = std::sin(angle);
        currentWeight = std::sin((1.0f - f) * angle) / sine;
        targetWeight = std::sin(f * angle) / sine;
    }
    targetWeight *= targetSign;
    Tavik_Quat sum(current.x * currentWeight + target.x * targetWeight, current.y * currentWeight + target.y * targetWeight,
                   current.z * currentWeight + target.z * targetWeight, current.w * currentWeight + target.w * targetWeight);
    // Linear weights give a sum slightly shorter than 1, which this corrects; a zero sum has no
    // direction to normalise.
    if (sum.LengthSquared() != 0.0f) {
        sum.Normalise();
    }
    return sum;
}

void KX_Player_Move_Position::GetOrient(Tavik_Matrix_3x3& out) const {
    const KX_ClientActor_Player* const player = Player();
    if (player == nullptr) {
        out = m_xStartOrientation.ToMatrix();
        return;
    }
    // The turn starts only on arrival; until then the body keeps its own facing.
    if (!IsAtTargetPosition()) {
        out = player->GetBodyOrientation();
        return;
    }
    const Tavik_Quat current = Tavik_Quat::FromRotationMatrix(player->GetBodyOrientation());
    // Each frame turns by a share of what is left: at 1/30 s the share is 0.2, so the turn is
    // quick at first and eases out.
    out = TurnTowards(current, m_xTargetOrientation, kTurnRate * Tavik_Timers::GetGameTimeSlice()).ToMatrix();
}

bool KX_Player_Move_Position::HasFinished() const {
    const KX_ClientActor_Player* const player = Player();
    if (player == nullptr || !IsAtTargetPosition()) {
        return false;
    }
    if (HasProperty(kDrivesOrientation)) {
        const Tavik_Quat current = Tavik_Quat::FromRotationMatrix(player->GetBodyOrientation());
        // The absolute value accepts either sign of the same rotation. The dot is the cosine of
        // half the angle, so 0.9 allows up to about 52° of error, which Finish then removes.
        return std::fabs(current.Dot(m_xTargetOrientation)) >= kFacingDot;
    }
    return true;
}

KX_Player_Move* KX_Player_Move_Position::Update() {
    KX_ClientActor_Player* const player = Player();
    if (player == nullptr) {
        return nullptr;
    }
    Tavik_Vector_3 velocity;
    GetVelocity(velocity);
    if (velocity.x == 0.0f && velocity.y == 0.0f && velocity.z == 0.0f) {
        player->SetPrimaryAnim(kSlotStandingIdle, true, kIdleBlend, 0.0f);
    } else {
        player->UpdateMotionAnims(velocity);
    }
    if (HasFinished()) {
        Finish();
        KX_Player_Move* const next = FirstFollowUpToStart();
        if (next == nullptr) {
            return nullptr;
        }
        // Here a follow-up that fails to start ends the chain, unlike in the animated move.
        return next->Start() ? next : nullptr;
    }
    const float frame = Tavik_Timers::GetGameTimeSlice();
    m_fTimeLeft -= frame;
    // The stuck timer runs only away from the target, because a player turning on the spot is
    // meant to stand still.
    if (!IsAtTargetPosition()) {
        Tavik_Vector_3 current;
        player->GetCurrentVelocity(current);
        // 0.04 is a speed of 0.2 squared. One faster frame refills the timer, so only 0.25 s of
        // unbroken slowness ends the move.
        if (Horizontal(current).LengthSquared() < kStuckSpeedSquared) {
            m_fStuckTimeLeft -= frame;
        } else {
            m_fStuckTimeLeft = kStuckTime;
        }
    }
    // The overall limit also covers a turn that does not complete. The base Abort moves nothing,
    // so the player stays where the walk got to.
    if (m_fStuckTimeLeft < 0.0f || m_fTimeLeft < 0.0f) {
        Abort();
        return nullptr;
    }
    return this;
}

void KX_Player_Move_Position::Finish() {
    KX_ClientActor_Player* const player = Player();
    if (player != nullptr) {
        if (HasProperty(kDrivesOrientation)) {
            player->ResetAnimOrientation(m_xTargetOrientation.ToMatrix(), 0.0f);
        }
        if (m_bSnapOnFinish) {
            Tavik_Vector_3 place = m_xTargetPosition;
            // Arrival was judged without height, so the player's own height is kept and only x and
            // z snap.
            place.y = player->GetCurrentPosition().y;
            // Direct placement skips the standing test. Otherwise a spot where the player cannot
            // stand is left alone, and the player stays where it arrived.
            if (m_bPlaceDirectly) {
                player->SetPosition(place);
            } else if (bool crouchOnly = false; m_pxSystem->CanPlayerStandAtPosition(place, &crouchOnly, nullptr)) {
                // The player crouches before being placed where only a crouched body fits.
                if (crouchOnly && !player->IsCrouched()) {
                    player->SetCrouched(true);
                }
                m_pxSystem->FixPlayerPosition(place);
            }
        }
    }
    // Comes last, so the kept speed is measured after the placement; within arrival range this
    // class's GetVelocity gives zero.
    KX_Player_Move::Finish();
}
