/*
 * Runs the client side of a launcher that a player lifts, aims, locks on with and puts down. Use,
 * AbortUse and FinishUsing handle the lift and the put-down, paced by the launcher's own
 * animation. While he holds it, HandleFiring turns the trigger into a short hold timer, and Update
 * keeps or seeks a target, counts the lock by that timer, passes the target position to the weapon
 * and picks the sound. The shared value m_fLockOn runs downwards, from 1 with no lock to 0 when
 * complete.
 */
#include "game/machines/KX_ClientEntity_ZovadazEmplacement.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "engine/animation/Tavik_Animation.h"
#include "engine/core/Tavik_Bounding_Box.h"
#include "engine/core/Tavik_Maths.h"
#include "engine/core/Tavik_Quat.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/entity/Tavik_Hashed_List.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/physics/Tavik_LOS_InputData.h"
#include "engine/physics/Tavik_LOS_OutputData.h"
#include "engine/render/Tavik_Camera.h"
#include "engine/sound/Tavik_Sound_System.h"
#include "game/actors/KX_Animation_Posable.h"
#include "game/actors/KX_ClientEntity_Actor.h"
#include "game/core/KX_PlayerProfile.h"
#include "game/hud/KX_HUD.h"
#include "game/machines/KX_EmplacementOrientation.h"
#include "game/machines/KX_Msg_GunEmplacement.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/player/KX_GameCamera.h"
#include "game/weapons/KX_Weapon.h"
#include "game/weapons/KX_Weapon_VizazLauncher.h"

namespace {

using LauncherAngles = KX_EmplacementOrientation;
using Launcher = KX_ClientEntity_ZovadazEmplacement;

constexpr const char* kPickUp = "zovadaz_pick_up";
constexpr const char* kPutDown = "zovadaz_drop";
constexpr const char* kShoot = "zovadaz_shoot";
constexpr const char* kDeath = "zovadaz_death";
constexpr int kPoseHeld = 0;
constexpr int kPoseJumpBack = 2;
constexpr float kPoseTween = 0.2f;
constexpr float kJumpBackTween = 1.0f;
constexpr uint32_t kSlotFire = KX_ClientEntity_GunEmplacement::kSlotFire;
const Tavik_Vector_3 kAutoCameraTargetOffset(0.0f, 0.0f, 0.0f);
const Tavik_Vector_3 kAutoCameraPositionOffset(0.0f, -1.0f, -6.0f);
// The launcher's line-of-sight box about its use position (y grows downwards).
const Tavik_Vector_3 kBoxLow(-2.0f, -1.0f, -2.0f);
const Tavik_Vector_3 kBoxHigh(2.0f, 2.0f, 2.0f);

// For the autoaim rectangle both half sides are 1/6, so the squares add up to about 0.0556 and the
// result is about 0.2357. A rectangle of almost no size gives exactly 0, which FindTarget tests
// for before it divides.
float HalfDiagonal(const float (&rectangle)[4]) {
    const float halfWidth = 0.5f * std::fabs(rectangle[2] - rectangle[0]);
    const float halfHeight = 0.5f * std::fabs(rectangle[3] - rectangle[1]);
    const float squared = halfWidth * halfWidth + halfHeight * halfHeight;
    return squared > 1.0e-15f ? std::sqrt(squared) : 0.0f;
}

// Having no animation counts as done, so nobody waits for one. Reaching the end time finishes a
// one-shot animation but not a looped one.
bool PrimaryAnimDone(const Tavik_Animation& animation) {
    if (animation.GetPrimaryAnimHashID() == 0 || animation.HasFinished(0)) {
        return true;
    }
    return !animation.GetLooped(0) && animation.GetTimer(0) >= animation.GetEndTime(0);
}

void PlayUnplaced(Tavik_Sound_ID sound) { Tavik_Sound_System::PlayOneShotSound(sound, nullptr, -1.0f, -1.0f, 1.0f, 1.0f); }

bool IsReady(const KX_Weapon* weapon) { return weapon != nullptr && weapon->IsReadyToFire(); }

}  // namespace

const float KX_ClientEntity_ZovadazEmplacement::fAUTOAIM_MAX_2D_DIST = HalfDiagonal(xAUTOAIM_RECTANGLE);

KX_ClientEntity_ZovadazEmplacement::KX_ClientEntity_ZovadazEmplacement(const Tavik_Message& message)
    : KX_ClientEntity_GunEmplacement(message, kClassification) {
    // Failed memory leaves the launcher null, so the methods that call into it test the pointer
    // first.
    m_pxLauncher = new (std::nothrow) Tavik_Animation(kLauncherSkin);
    if (m_pxLauncher != nullptr) {
        m_pxLauncher->PlayAnimToPos(kPickUp, 0.0f, 0.0f, kPoseHeld, kPoseTween);
    }
}

KX_ClientEntity_ZovadazEmplacement::~KX_ClientEntity_ZovadazEmplacement() {
    delete m_pxLauncher;
    m_pxLauncher = nullptr;
    DestroyLockTone();
}

KX_ClientEntity_ZovadazEmplacement* KX_ClientEntity_ZovadazEmplacement::Create(const Tavik_Message* message) {
    // Made only from a create message that reads whole: one too short or refused makes nothing.
    if (!Tavik_MessageData::ReadsWhole<KX_Msg_GunEmplacement_Create>(message)) {
        return nullptr;
    }
    return new (std::nothrow) KX_ClientEntity_ZovadazEmplacement(*message);
}

// Only the yaw is kept: an orientation pitched 0.3 and turned 1.2 gives a level frame turned 1.2.
// The holder's body and the drawn model use it, so the pitch of the aim does not tilt them.
Tavik_Matrix_3x3 KX_ClientEntity_ZovadazEmplacement::GetHeadingFrame() const {
    const Tavik_Euler_3 angles = LauncherAngles::SplitEuler(GetCurrentOrientation());
    return LauncherAngles::BuildEuler(Tavik_Euler_3(0.0f, angles.y, 0.0f));
}

// Putting the handle back to -1 allows repeated calls with nothing playing, as UpdateSounds makes
// on each frame without a complete lock.
void KX_ClientEntity_ZovadazEmplacement::DestroyLockTone() {
    if (m_iLockTone >= 0) {
        Tavik_Sound_System::DestroySound(m_iLockTone);
    }
    m_iLockTone = -1;
}

// ---- Picking up and putting down ------------------------------------------------------------------------

uint32_t KX_ClientEntity_ZovadazEmplacement::Use(uint32_t userGuid) {
    // Read before the base class handles the use: on means this use puts the launcher down, off
    // means it picks it up.
    const bool up = IsOn();
    if (m_pxLauncher != nullptr) {
        m_pxLauncher->StartAnim(up ? kPutDown : kPickUp, false, false, false);
    }
    if (KX_ClientActor_Player* const player = KX_ClientActor_Player::s_xList.FindObject(userGuid)) {
        if (up) {
            player->StopAutoCamera();
        } else {
            // Picking it up turns his view to where the launcher points.
            player->SetAutoCameraOrient(Tavik_Quat::FromRotationMatrix(GetCurrentOrientation()),
                                        kAutoCameraTargetOffset, kAutoCameraPositionOffset, kAutoCameraTime, false);
        }
    }
    return KX_ClientEntity_GunEmplacement::Use(userGuid);
}

bool KX_ClientEntity_ZovadazEmplacement::IsFinishedUsing() const {
    return m_pxLauncher == nullptr || PrimaryAnimDone(*m_pxLauncher);
}

void KX_ClientEntity_ZovadazEmplacement::AbortUse() {
    if (!IsFinishedUsing() && m_pxLauncher != nullptr) {
        m_pxLauncher->PlayAnimToPos(kPickUp, 0.0f, 0.0f, kPoseJumpBack, kJumpBackTween);
    }
}

void KX_ClientEntity_ZovadazEmplacement::FinishUsing(uint32_t userGuid) {
    KX_ClientActor_Player* const player = KX_ClientActor_Player::s_xList.FindObject(userGuid);
    if (player == nullptr) {
        return;
    }
    // The camera is released after both moves, but the rest is for the put-down only; a player who
    // still has the launcher keeps his place and animation.
    player->StopAutoCamera();
    if (IsOn()) {
        return;
    }
    // The put-down's root motion is kept: he stands where the animation's compass point took him. Without
    // an offset to read he goes to the launcher's use position (adding that position, turned, to his
    // own would throw him across the level).
    Tavik_Vector_3 position;
    GetUsePosition(position, kHolderNone);
    Tavik_Vector_3 offset;
    const Tavik_Animation* const animation = player->GetPosableAnimation();
    if (animation != nullptr && animation->GetOffsetFromCompassPoint(offset)) {
        // Dropping y keeps the animation's vertical drift out of his position: (0, 0.4, 1.5) is
        // turned as (0, 0, 1.5) and added to where he stands.
        offset.y = 0.0f;
        position = player->GetCurrentPosition() + player->GetCurrentOrientation() * offset;
    }
    player->SetPosition(position);
    // This must come after the offset is read, since it replaces the put-down animation that
    // supplies it.
    player->SetPrimaryAnim(kHolderStandAnim, kHolderStandMode, 0.0f, 0.0f, false, false);
    if (KX_Weapon* const weapon = player->GetWeapon()) {
        weapon->RequestDraw();
    }
}

// Each call first stores the current position, so the base class answers for where the launcher is
// now. Calls from Render and LOSTest write it too.
void KX_ClientEntity_ZovadazEmplacement::GetUsePosition(Tavik_Vector_3& out, uint32_t userGuid) {
    StoreWorldUsePosition(GetCurrentPosition());
    KX_ClientEntity_GunEmplacement::GetUsePosition(out, userGuid);
}

float KX_ClientEntity_ZovadazEmplacement::GetUseOrientation(uint32_t userGuid) {
    StoreWorldUseYaw(LauncherAngles::SplitEuler(GetCurrentOrientation()).y);
    return KX_ClientEntity_GunEmplacement::GetUseOrientation(userGuid);
}

// ---- Holder ---------------------------------------------------------------------------------------------

void KX_ClientEntity_ZovadazEmplacement::ReturnFocus() {
    // The holder is looked up before the base ReturnFocus runs, so the death animation and the HUD
    // call do not depend on what that does to him.
    const KX_ClientEntity_Actor* const holder = KX_ClientEntity_Actor::s_xList.FindObject(m_uHolderGUID);
    if (holder != nullptr && !holder->IsDestroyed() && holder->GetHealth() <= 0.0f && m_pxLauncher != nullptr) {
        m_pxLauncher->StartAnim(kDeath, false, false, false);
    }
    if (KX_ClientActor_Player* const player = GetHoldingPlayer(); player != nullptr && player->GetHUD() != nullptr) {
        player->GetHUD()->ShowAimHelper(false, KX_HUD_AimArc::TYPE_GRENADE);
    }
    DestroyLockTone();
    KX_ClientEntity_GunEmplacement::ReturnFocus();
    m_xTargetPosition = Tavik_Vector_3();
    // Zero is also the value of a complete lock, so it has to be read together with m_uTarget.
    // With no target HandleFiring refuses to fire, and the next KeepLock raises the value to 1,
    // which starts a search.
    m_fLockOn = 0.0f;
    m_uTarget = kHolderNone;
    m_uTargetPoint = 0;
    m_fBeepTimer = 0.0f;
    m_fHoldTimer = 0.0f;
}

void KX_ClientEntity_ZovadazEmplacement::UpdateControllerAnims() {
    KX_ClientActor_Player* const player = GetHoldingPlayer();
    if (player == nullptr) {
        return;
    }
    player->ResetAnimOrientation(GetHeadingFrame(), 0.0f);
    const Tavik_Animation* const body = player->GetPosableAnimation();
    if (body != nullptr) {
        const bool shooting = player->GetPrimaryAnim() == kHolderShootAnim;
        if (!shooting || PrimaryAnimDone(*body)) {
            player->SetPrimaryAnim(kHolderAimAnim, true, false, 0.0f);
        }
    }
    // The flag starts the shot on player and launcher together. While the shoot animation is his
    // primary one this is skipped, so a flag that stays up does not restart it each frame.
    if (m_pxWeapon != nullptr && m_pxWeapon->HasFlag(KX_Weapon::FLAG_ROUND_FIRED_LAST) &&
        player->GetPrimaryAnim() != kHolderShootAnim) {
        player->SetPrimaryAnim(kHolderShootAnim, 0, 0.0f, 0.0f, false, false);
        if (m_pxLauncher != nullptr) {
            m_pxLauncher->StartAnim(kShoot, false, false, false);
        }
    }
}

void KX_ClientEntity_ZovadazEmplacement::HandleFiring() {
    KX_ClientActor_Player* const player = GetHoldingPlayer();
    if (player == nullptr || player->GetProfile() == nullptr) {
        return;
    }
    if (player->IsControlHeld(kSlotFire)) {
        // Above 0.95 the count has barely begun, and one press lasts 0.3 seconds. From 0.95 down
        // the timer gets only 0.01, less than a frame of 1/60 second, so the trigger must stay
        // held to renew it.
        m_fHoldTimer = m_fLockOn > kLockedHoldThreshold ? kHeldWhileLocked : kHeldWhileSearching;
    }
    if (!player->IsControlReleased(kSlotFire)) {
        return;
    }
    // Compared as squares to avoid a root: 31 units give 961 and pass, exactly 30 gives 900 and
    // does not.
    const bool farEnough = (m_xTargetPosition - GetCurrentPosition()).LengthSquared() > kMinimumFiringDistanceSquared;
    if (m_fLockOn <= 0.0f && m_uTarget != kHolderNone && farEnough && m_pxWeapon != nullptr) {
        m_pxWeapon->RequestPrimaryFire();
    } else {
        PlayUnplaced(kSoundRefused);
    }
}

// ---- The lock -------------------------------------------------------------------------------------------

void KX_ClientEntity_ZovadazEmplacement::Update() {
    KX_ClientActor_Player* const player = GetHoldingPlayer();
    KX_ClientEntity_GunEmplacement::Update();
    // A player's launcher runs inside his own update; the entity system's pass would count the lock
    // twice in the frame.
    if (player == nullptr || !player->TestPlayerFlag(KX_ClientActor_Player::kFlagInsideUpdate) ||
        player->GetProfile() == nullptr || player->GetCamera() == nullptr) {
        return;
    }
    // Saved before the search, because FindTarget clears both fields and CountLock must know
    // whether the same point was found again.
    const uint32_t previousTarget = m_uTarget;
    const uint32_t previousPoint = m_uTargetPoint;
    if (m_fLockOn == 0.0f) {
        KeepLock(*player);
    }
    // This is no else branch: KeepLock may just have raised the value on giving up its target, and
    // the search then runs in the same frame.
    if (m_fLockOn != 0.0f) {
        FindTarget(*player);
    }
    CountLock(previousTarget, previousPoint);
    if (m_pxWeapon != nullptr && m_pxWeapon->GetType() == kWeaponType) {
        m_pxWeapon->SetTargetPosition(m_xTargetPosition);
    }
    // The timers run down after CountLock has used them, so even a hold of 0.01 seconds counts for
    // one frame.
    const float step = Tavik_Timers::GetGameTimeSlice();
    if (m_fHoldTimer > 0.0f) {
        m_fHoldTimer -= step;
    }
    if (m_fBeepTimer > 0.0f) {
        m_fBeepTimer -= step;
    }
    UpdateSounds();
}

// A complete lock is kept on looser terms than it was won: the target must exist, have health, not
// be invisible and stay within 300 units of the player, but it may leave the aim rectangle or pass
// behind a wall.
void KX_ClientEntity_ZovadazEmplacement::KeepLock(const KX_ClientActor_Player& player) {
    const KX_ClientEntity_PhysicalObject* const target =
        m_uTarget == kHolderNone ? nullptr : KX_ClientEntity_PhysicalObject::s_xList.FindObject(m_uTarget);
    bool keep = target != nullptr && !target->IsDestroyed() && target->GetHealth() > 0.0f &&
                target->GetInvisibleFlags() == 0;
    if (keep) {
        // Read again each frame so that the lock follows a moving target, and before the range
        // test that uses it.
        target->GetAutoTargetPosition(m_xTargetPosition, m_uTargetPoint);
        keep = (m_xTargetPosition - player.GetCurrentPosition()).LengthSquared() <= kRange * kRange;
    }
    if (!keep) {
        m_fLockOn = fAUTOAIM_LOCKON_DELAY;
    }
}

void KX_ClientEntity_ZovadazEmplacement::FindTarget(KX_ClientActor_Player& player) {
    // Cleared first, so a search without a match ends with no target; m_xTargetPosition keeps its
    // old value in that case.
    m_uTarget = kHolderNone;
    m_uTargetPoint = 0;
    const uint32_t holder = player.GetGuid();
    const uint32_t self = GetGuid();
    // Projection goes through the current camera, so this player's must be selected before any
    // point is projected.
    Tavik_Camera::SetCurrentCamera(player.GetLocalPlayerIndex());
    const Tavik_Vector_3 playerPosition = player.GetCurrentPosition();
    Tavik_Vector_3 playerOnScreen = playerPosition;
    Tavik_Camera::ProjectWorldCoordsToScreenSpace(playerOnScreen, false);
    Tavik_Vector_2 aim;
    player.GetAimPosition(aim, true);
    const Tavik_Vector_3 eye = player.GetCamera() != nullptr ? player.GetCamera()->GetPosition() : playerPosition;
    const float halfWidth = 0.5f * std::fabs(xAUTOAIM_RECTANGLE[2] - xAUTOAIM_RECTANGLE[0]);
    const float halfHeight = 0.5f * std::fabs(xAUTOAIM_RECTANGLE[3] - xAUTOAIM_RECTANGLE[1]);
    float best = 0.0f;
    // The walk holds the list open: entities leaving meanwhile are taken off when it ends.
    for (Tavik_Hashed_List_ConstIt<KX_ClientEntity_HittableObject> it(KX_Weapon_VizazLauncher::s_xVizazTargetList);
         !it.Done(); it.Next()) {
        const KX_ClientEntity_HittableObject* const entity = it.GetCurrent();
        const uint32_t guid = entity->GetGuid();
        if (entity->IsDestroyed() || guid == holder || guid == self || !entity->IsHostile(holder)) {
            continue;
        }
        const uint32_t points = entity->GetNumAutoTargetPositions();
        // Each point competes by itself, so the lock is on one point of an entity and not on the
        // entity as a whole.
        for (uint32_t index = 0; index < points; ++index) {
            if (!entity->IsCurrentlySuitableForAutoaim(index)) {
                continue;
            }
            Tavik_Vector_3 point;
            entity->GetAutoTargetPosition(point, index);
            const float distance = (point - playerPosition).Length();
            if (distance > kRange) {
                continue;
            }
            Tavik_Vector_3 onScreen = point;
            Tavik_Camera::ProjectWorldCoordsToScreenSpace(onScreen, false);
            // The player's own screen depth is the near limit, so points between the camera and
            // him are passed over.
            if (onScreen.z < playerOnScreen.z || onScreen.y < 0.0f || onScreen.y > 1.0f) {
                continue;
            }
            const float dx = onScreen.x - aim.x;
            const float dy = onScreen.y - aim.y;
            // Each axis is tested alone: with half sides of 1/6, an offset of 0.15 on both passes,
            // although the straight distance is 0.21.
            if (std::fabs(dx) > halfWidth || std::fabs(dy) > halfHeight) {
                continue;
            }
            const float offset = std::sqrt(dx * dx + dy * dy);
            const float centred = fAUTOAIM_MAX_2D_DIST > 0.0f ? 1.0f - offset / fAUTOAIM_MAX_2D_DIST : 0.0f;
            // A point 0.1 from the aim and 150 units away has centred at 0.576 and scores 20 *
            // 0.576 + 10 * 0.5, about 16.5. One in the rectangle's corner at 300 units scores 0
            // and is not taken.
            const float score = kOffsetWeight * centred + kDistanceWeight * (1.0f - distance / kRange);
            if (score <= best) {
                continue;
            }
            // Only an improvement pays for a ray, and only the level may stand in the way.
            Tavik_Vector_3 direction = point - eye;
            direction.Normalise();
            Tavik_LOS_InputData input;
            input.Initialise(eye, direction, holder);
            input.m_fMaxDistance = distance;
            const Tavik_LOS_OutputData* const wall = player.LOSTestAgainstEnvironment(&input);
            if (wall != nullptr && wall->m_bHitEnvironment) {
                continue;
            }
            // The best score rises only after the ray test, so a hidden point does not shut out a
            // weaker one in view.
            best = score;
            m_uTarget = guid;
            m_uTargetPoint = index;
            m_xTargetPosition = point;
        }
    }
}

// Moves the lock value by one frame. It falls only while the hold timer runs, the weapon is ready
// and the target and point are those of the frame before; at 60 frames a second a full lock takes
// about 60 such frames.
void KX_ClientEntity_ZovadazEmplacement::CountLock(uint32_t previousTarget, uint32_t previousPoint) {
    const float step = Tavik_Timers::GetGameTimeSlice();
    const bool sameTarget = m_uTarget == previousTarget && m_uTargetPoint == previousPoint;
    if (m_fHoldTimer > 0.0f && IsReady(m_pxWeapon) && sameTarget && m_uTarget != kHolderNone) {
        m_fLockOn -= step;
        if (m_fLockOn <= 0.0f) {
            // Set to exactly 0, because Update and UpdateSounds recognise a complete lock with an
            // equality test.
            m_fLockOn = 0.0f;
        }
        return;
    }
    // Another target, or another point on the same one, starts the count afresh; the frame that
    // finds it does not count yet.
    if (!sameTarget) {
        m_fLockOn = fAUTOAIM_LOCKON_DELAY;
    }
    // Without a hold the lock fades twice as fast as it builds, a complete one included: from 0.4,
    // a step of 0.1 leads to 0.6. The clamp below cuts an overshoot such as 1.15 back to 1.
    if (m_fLockOn < fAUTOAIM_LOCKON_DELAY) {
        m_fLockOn += 2.0f * step;
    }
    m_fLockOn = std::clamp(m_fLockOn, 0.0f, fAUTOAIM_LOCKON_DELAY);
}

void KX_ClientEntity_ZovadazEmplacement::UpdateSounds() {
    if (m_fLockOn == 0.0f) {
        // A stored handle does not prove that the tone is playing: it must be in use and belong to
        // this very sound, or a new tone is started.
        const bool toneOn = m_iLockTone >= 0 && Tavik_Sound_System::SoundHandleIsInUse(m_iLockTone) &&
                            Tavik_Sound_System::GetSoundID(m_iLockTone) == kSoundLockTone;
        if (!toneOn) {
            DestroyLockTone();
            m_iLockTone = Tavik_Sound_System::PlayLoopingSound(kSoundLockTone, nullptr, -1.0f, -1.0f);
        }
        return;
    }
    DestroyLockTone();
    if (m_fBeepTimer <= 0.0f && IsReady(m_pxWeapon)) {
        PlayUnplaced(kSoundBeep);
        // The wait shrinks with the lock value: 0.5 seconds at 1, 0.2 at 0.4, and 0.1 from 0.2
        // down. With no target the value rests at 1, so the slow beep also sounds during a search.
        m_fBeepTimer = std::max(kBeepIntervalFactor * m_fLockOn, kShortestBeepInterval);
    }
}

// ---- Drawing and the points its weapon and camera use ---------------------------------------------------

void KX_ClientEntity_ZovadazEmplacement::Render() {
    if (!ShouldRender()) {
        return;
    }
    if (m_pxLauncher != nullptr) {
        Tavik_Vector_3 place;
        GetUsePosition(place, kHolderNone);
        m_pxLauncher->Update(place, GetHeadingFrame(), -1.0f, 0);
    }
    KX_ClientEntity_GunEmplacement::Render();
}

void KX_ClientEntity_ZovadazEmplacement::GetCameraPivotPosition(Tavik_Vector_3& out) const {
    out = GetCurrentPosition();
    out.y -= 0.5f;
}

void KX_ClientEntity_ZovadazEmplacement::GetMuzzleFlashPosition(Tavik_Vector_3& position, uint32_t /*barrel*/,
                                                                 Tavik_Matrix_3x3* orientation) const {
    Tavik_Vector_3 offset;
    Tavik_Matrix_3x3 marker;
    if (m_pxLauncher != nullptr) {
        m_pxLauncher->GetMarkerLocationFromHash(kMuzzleMarker, &offset, &marker, false);
    }
    const Tavik_Matrix_3x3 facing = GetCurrentOrientation();
    // Unlike the drawn model, this uses the full orientation with its pitch, so the muzzle follows
    // the aim up and down.
    position = GetCurrentPosition() + facing * offset;
    if (orientation != nullptr) {
        *orientation = facing * marker;
    }
}

bool KX_ClientEntity_ZovadazEmplacement::LOSTest(const Tavik_LOS_InputData* input, Tavik_LOS_OutputData* output) {
    if (input == nullptr || output == nullptr) {
        return false;
    }
    Tavik_Vector_3 place;
    GetUsePosition(place, kHolderNone);
    // With the launcher at height 10 the box spans 9 to 12. The bones are tested only when the box
    // test returns TestModel; any other step ends here, and only Answered gives true.
    const LOSBoxStep step = LOSTestBox(input, output, Tavik_Bounding_Box(place + kBoxLow, place + kBoxHigh), 0);
    if (step != LOSBoxStep::TestModel) {
        return step == LOSBoxStep::Answered;
    }
    return LOSTestPart(m_pxLauncher, place, GetHeadingFrame(), input, output);
}
