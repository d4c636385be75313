// The local player's state machine: every change runs the old state's exit action and the new state's
// entry action (sniping and mine aiming may refuse), and the request that starts or ends the hologram
// decoy, which prepares the places the decoy swap uses.
#include <cmath>

#include "engine/ai/Tavik_AI_Navigation_System.h"
#include "engine/core/Tavik_Euler_3.h"
#include "engine/core/Tavik_Maths.h"
#include "engine/core/Tavik_Matrix_3x3.h"
#include "engine/core/Tavik_Quat.h"
#include "engine/core/Tavik_Vector_3.h"
#include "engine/net/Tavik_Message.h"
#include "engine/physics/Tavik_Collision_Box.h"
#include "engine/physics/Tavik_Dynamic_Extents.h"
#include "engine/physics/Tavik_Dynamic_Object.h"
#include "engine/physics/Tavik_Dynamics_System.h"
#include "engine/render/Tavik_Camera.h"
#include "game/actors/KX_Animation_Posable.h"
#include "game/actors/KX_BoundingBox_System.h"
#include "game/actors/KX_ClientActor_DummyTolvo.h"
#include "game/actors/KX_ClientActor_Sounds.h"
#include "game/core/KX_MessageSender.h"
#include "game/fx/KX_SFX_Blur.h"
#include "game/fx/KX_Special_Skin_Renderer.h"
#include "game/hud/KX_HUD.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/player/KX_GameCamera.h"
#include "game/player/KX_Msg_PlayerEvents.h"
#include "game/player/KX_Player_Movement_System.h"
#include "game/player/KX_ServerActor_Player.h"
#include "game/weapons/KX_Weapon.h"
#include "game/weapons/KX_Weapon_Dodeza.h"

namespace {

constexpr int32_t kHintAimGrenade = 22;
constexpr int32_t kHintScope = 27;
constexpr int32_t kHintMineAiming = 41;
constexpr int32_t kHintMineAimingEnd = 42;
constexpr int32_t kHintSniperZoom = 46;
// The rifle swaps an attachment in these states and cannot take the scope.
constexpr uint32_t kRifleLoadingAttachment = 7;
constexpr uint32_t kRifleUnloadingAttachment = 8;
constexpr Tavik_Sound_ID kSoundGyro = 1522;
constexpr float kLookPointRange = 999.9f;
// The third-person camera's place depends on its orientation: a few rounds let it settle on the point.
constexpr int kCameraSettleRounds = 4;
// Leaving the scope turns the body only when the aim differs this much from its facing (squared).
constexpr float kRefaceDistanceSquared = 0.01f;
constexpr uint32_t kScopeExitPoseFlags = 0x03000000u;
constexpr int32_t kStandingBox = 2;
constexpr int32_t kCrouchedBox = 3;

// Guards the static casts to KX_Weapon_Dodeza in the sniping actions: a null weapon gives false,
// and an id added here must belong to an object of that class, or the casts become undefined
// behaviour.
bool IsRifle(const KX_Weapon* weapon) {
    return weapon != nullptr && (weapon->GetType() == KX_ClientActor_Player::kRifleWeaponId ||
                                 weapon->GetType() == KX_ClientActor_Player::kRifleSniperWeaponId);
}

Tavik_Vector_3 EulerOf(const Tavik_Matrix_3x3& orientation) {
    const Tavik_Euler_3 angles = KX_ClientEntity_Actor::ToEuler(orientation);
    return Tavik_Vector_3(angles.x, angles.y, angles.z);
}

Tavik_Quat LookAlong(const Tavik_Vector_3& direction) {
    Tavik_Matrix_3x3 orientation;
    Tavik_Maths::OrientationFromDirection(orientation, direction);
    return Tavik_Quat::FromRotationMatrix(orientation);
}

}  // namespace

// ---- The state machine ---------------------------------------------------------------------------------------

bool KX_ClientActor_Player::EnterState(KX_PLAYER_STATE state) {
    switch (m_ePlayerState) {
        case KX_PLAYER_STATE_SNIPING:
            ExitState_Sniping();
            break;
        case KX_PLAYER_STATE_AIMING_GRENADE:
            if (m_pxHUD != nullptr) {
                m_pxHUD->ShowAimHelper(false, KX_HUD_AimArc::TYPE_GRENADE);
            }
            break;
        case KX_PLAYER_STATE_AIMING_MINES:
            if (m_pxHUD != nullptr) {
                m_pxHUD->ShowAimHelper(false, KX_HUD_AimArc::TYPE_GRENADE);
                m_pxHUD->RemoveHintMessage(kHintMineAimingEnd, false, false);
            }
            break;
        case KX_PLAYER_STATE_HOLO_DECOY:
            ExitState_HoloDecoy();
            break;
        default:
            break;
    }

    // Stays false for a state with no case below, so such a value is refused like a failed entry
    // and is not stored.
    bool entered = false;
    switch (state) {
        case KX_PLAYER_STATE_NORMAL:
        case KX_PLAYER_STATE_DEAD:
            entered = true;
            break;
        case KX_PLAYER_STATE_SNIPING:
            entered = EnterState_Sniping();
            break;
        case KX_PLAYER_STATE_AIMING_GRENADE: {
            m_fThrowSpeed = kGrenadeThrowSpeed;
            // Column 2 is the forward axis and y points down, so taking kThrowAimRaise off y tilts
            // the throw upwards. Without normalising again the tilted vector would no longer have
            // a length of one, and the launch speed would differ from kGrenadeThrowSpeed.
            Tavik_Vector_3 aim = m_xPlayerOrientation.GetColumn(2);
            aim.y -= kThrowAimRaise;
            aim.Normalise();
            m_xThrowVelocity = aim * kGrenadeThrowSpeed;
            if (m_pxHUD != nullptr) {
                m_pxHUD->ShowAimHelper(true, KX_HUD_AimArc::TYPE_GRENADE);
                m_pxHUD->RemoveHintMessage(kHintAimGrenade, false, false);
            }
            entered = true;
            break;
        }
        case KX_PLAYER_STATE_AIMING_MINES:
            entered = EnterState_AimingMines();
            break;
        case KX_PLAYER_STATE_PLANTING_DODEZA:
            m_uPlayerFlags &= ~kFlagDodezaPlantInProgress;
            if (m_pxCamera != nullptr) {
                m_fYaw = ToEuler(m_pxCamera->GetOrientation()).y;
            }
            entered = true;
            break;
        case KX_PLAYER_STATE_HOLO_DECOY:
            // Coming back into the hologram while it returns keeps the running timers.
            if (m_ePlayerState != KX_PLAYER_STATE_HOLO_DECOY && m_uHoloDecoyMode != kDecoyModeReturning) {
                // Lifetime and cooldown are both loaded at the first entry. m_ePlayerState still
                // holds the old state at this point, which is how a repeated entry is told from a
                // first one.
                m_uPlayerFlags |= kFlagDecoyTimerRunning;
                m_uPlayerFlags &= ~kFlagDecoyReleased;
                m_fHoloDecoyTimeLeft = s_fHoloDecoyLifetime;
                m_fHoloDecoyCooldown = s_fHoloDecoyCooldownTime;
            }
            if (m_uFireEffect != 0) {
                ResetSFX(false);
            }
            // Undone by RemoveHolographicEntity in ExitState_HoloDecoy. On a repeated entry the
            // exit action has just removed the player, so the GUID has to be registered again even
            // though the timers are kept.
            KX_Special_Skin_Renderer::AddHolographicEntity(GetGuid());
            if (IsCrouched()) {
                m_uPlayerFlags |= kFlagCrouchRefreshNeeded;
            }
            UpdateCrouching();
            entered = true;
            break;
        default:
            break;
    }
    if (entered) {
        m_ePlayerState = state;
    }
    return entered;
}

// ---- Sniping -------------------------------------------------------------------------------------------------

bool KX_ClientActor_Player::EnterState_Sniping() {
    // The refusals all come before the first change, so a false return leaves camera, weapon and
    // movement as they were. This test also rules out a null weapon, which the lines below use
    // unchecked, and makes the cast to KX_Weapon_Dodeza valid.
    if (!IsRifle(m_pxWeapon)) {
        return false;
    }
    // A running move blocks the scope unless its flags carry kMoveAllowsSniping; without a
    // movement system the player counts as standing still.
    const bool moving = m_pxMovementSystem != nullptr && m_pxMovementSystem->IsMoveInProgress();
    if (moving && (m_pxMovementSystem->GetRunningMoveFlags() & KX_Player_Movement_System::kMoveAllowsSniping) == 0) {
        return false;
    }
    const uint32_t weaponState = m_pxWeapon->GetState();
    if (m_pxWeapon->IsHolstering() || m_pxWeapon->IsHolstered() || weaponState == kRifleLoadingAttachment ||
        weaponState == kRifleUnloadingAttachment) {
        return false;
    }

    m_ucSniperZoomIndex = 1;
    if (m_pxCamera != nullptr) {
        m_pxCamera->SetZoom(KX_Weapon_Dodeza::s_afZoomLevels[m_ucSniperZoomIndex]);
        m_pxCamera->SetMode(KX_GameCamera::MODE_FIRST_PERSON);
    }
    if (!moving && m_pxMovementSystem != nullptr) {
        m_pxMovementSystem->Reset();
    }
    if (!IsInAimingAnimState()) {
        ChangeAnimState(m_pxWeapon->GetAnimState(true));
    }
    // Weapons 3 and 4 are always made as the rifle.
    static_cast<KX_Weapon_Dodeza*>(m_pxWeapon)->SetMode(KX_Weapon_Dodeza::MODE_SNIPER);
    if (m_pxHUD != nullptr) {
        m_pxHUD->RemoveHintMessage(kHintScope, false, false);
        m_pxHUD->RemoveHintMessage(kHintSniperZoom, false, false);
    }
    if (m_pxCamera == nullptr) {
        m_uPlayerFlags |= kFlagSniperViewSettled;
        return true;
    }

    // The scope opens on the point the reticle was on.
    m_pxCamera->Update();
    // The change to first person needs the Update just above before GetPosition gives the scope's
    // own place; a direction taken from the old third-person place would send the view past the
    // target.
    Tavik_Matrix_3x3 toAimPoint;
    Tavik_Maths::OrientationFromDirection(toAimPoint, m_xAimPoint - m_pxCamera->GetPosition());
    const Tavik_ViewingArea& area =
        Tavik_Camera::s_axCameraStorage[m_uLocalPlayerIndex % Tavik_Camera::kNumCameras].m_xViewingArea;
    const float fieldOfView = KX_GameCamera::GetStandardFOV() / m_pxCamera->GetZoom();
    const float width = area.m_fWidth > 0.0f ? area.m_fWidth : 1.0f;
    const float height = area.m_fHeight > 0.0f ? area.m_fHeight : 1.0f;
    // How far the reticle lies from the middle of the view, as a share of its width, with the sign
    // turned round: for an area starting at 0 and 1280 wide, a reticle at 320 gives 0.5 - 0.25 =
    // 0.25. dy is divided by the aspect ratio so that it is in widths too: in a 1280 by 720 area
    // with a factor of 1, a reticle at 180 gives 0.25 / 1.78 = 0.14.
    const float dx = 0.5f - (m_xAimPosition.x - area.m_fX) / width;
    const float dy = (0.5f - (m_xAimPosition.y - area.m_fY) / height) /
                     (width / height * Tavik_Camera::s_fPhysicalScreenXOverYAspectRatio);
    // The z part is the depth at which the view is exactly one width across, so it fits dx and dy:
    // a field of view of 60 degrees gives 0.5 / tan(30) = 0.87. Since the offsets have their signs
    // turned, the middle of the view ends up beside the target and the target itself falls under
    // the reticle. A centred reticle gives (0, 0, 1), the plain direction to the aim point.
    Tavik_Vector_3 reticle(dx, dy, 0.5f / std::tan(fieldOfView * 0.5f));
    reticle.Normalise();
    Tavik_Matrix_3x3 view;
    Tavik_Maths::OrientationFromDirection(view, toAimPoint * reticle);

    m_pxCamera->SetQuaternion(Tavik_Quat::FromRotationMatrix(view), true);
    m_uPlayerFlags |= kFlagSniperViewSettled;
    m_xSniperLookAngles = ToEuler(view);
    return true;
}

void KX_ClientActor_Player::ExitState_Sniping() {
    m_fForwardSpeed = 0.0f;
    KX_SFX_Blur::UpdateScopeBlur(m_uLocalPlayerIndex, 0.0f, false);
    if (m_pxCamera != nullptr) {
        m_pxCamera->SetZoom(1.0f);
        m_pxCamera->SetMode(KX_GameCamera::MODE_AIM);
        m_pxCamera->StopShake(KX_GameCamera::kAllShakes);
    }
    if (IsRifle(m_pxWeapon)) {
        static_cast<KX_Weapon_Dodeza*>(m_pxWeapon)->SetMode(KX_Weapon_Dodeza::MODE_NORMAL);
    }
    m_uPlayerFlags &= ~kFlagGyroActive;
    m_fSniperDriftAmount = 0.0f;
    if (m_pxSounds != nullptr) {
        m_pxSounds->StopGeneralSound(kSoundGyro);
    }
    // SettleCameraOnScopeTarget uses the camera unchecked, so the test belongs here. It follows
    // the change to MODE_AIM because its Update calls have to place the camera by the third-person
    // rules.
    if (m_pxCamera != nullptr) {
        SettleCameraOnScopeTarget();
    }

    // The body comes out of the scope facing where the player aimed, its spine and head untwisted, and
    // posed once so that its first drawn frame already stands that way.
    const Tavik_Vector_3 facing = m_xBodyOrientation.GetColumn(2);
    // For unit vectors a squared difference of 0.01 is a length of 0.1, or about 5.7 degrees;
    // smaller turns are left alone. Without a stored aim direction the body keeps its facing.
    if (m_bAimDirectionStored && (m_xAimDirection - facing).LengthSquared() >= kRefaceDistanceSquared) {
        Tavik_Matrix_3x3 aimed;
        Tavik_Maths::OrientationFromDirection(aimed, m_xAimDirection);
        ResetAnimOrientation(aimed, 0.0f);
    }
    if (m_pxAnimation != nullptr) {
        if (m_pxAnimation->IsPosable()) {
            m_pxAnimation->ResetAllOrientations();
        }
        m_pxAnimation->Update(GetCurrentPosition(), m_xBodyOrientation, -1.0f, kScopeExitPoseFlags);
    }
}

void KX_ClientActor_Player::SettleCameraOnScopeTarget() {
    // The third-person view comes back looking at what the scope looked at.
    const Tavik_Vector_3 origin = m_pxCamera->GetPosition();
    const Tavik_Vector_3 forward = m_pxCamera->GetOrientation().GetColumn(2);
    Tavik_LOS_InputData query;
    query.Initialise(origin, forward, GetGuid(), kLookPointRange);
    const Tavik_LOS_OutputData* const result = LOSTestAgainstEverything(&query);
    Tavik_Vector_3 lookPoint = m_xAimPoint;
    if (result != nullptr && (result->m_bHitEnvironment || result->m_uEntityGUID != 0)) {
        const float distance = result->m_fDistance < kLookPointRange ? result->m_fDistance : kLookPointRange;
        lookPoint = origin + forward * distance;
    }
    for (int round = 0; round < kCameraSettleRounds; ++round) {
        // Update comes first because it moves the camera to where its present orientation puts it;
        // the direction to the look point is then taken from that new place. The turn shifts the
        // place again at the next Update, which the next round corrects.
        m_pxCamera->Update();
        m_pxCamera->SetQuaternion(LookAlong(lookPoint - m_pxCamera->GetPosition()), true);
    }
}

// ---- Mines ---------------------------------------------------------------------------------------------------

bool KX_ClientActor_Player::EnterState_AimingMines() {
    // Having no weapon does not refuse, but a weapon that is disabled, barred from firing or
    // holstered does. The test comes before the HUD change, so a refusal shows no arc.
    if (m_pxWeapon != nullptr &&
        (m_pxWeapon->IsDisabled() || m_pxWeapon->IsFiringDisabled() || m_pxWeapon->IsHolstered())) {
        return false;
    }
    if (m_pxHUD != nullptr) {
        m_pxHUD->ShowAimHelper(true, KX_HUD_AimArc::TYPE_MICRO_MINE);
    }
    m_fThrowSpeed = kMineThrowSpeed;
    SendBiochipEvent(KX_Msg_BiochipEvent::kCodeMineAiming);
    if (m_pxHUD != nullptr) {
        m_pxHUD->RemoveHintMessage(kHintMineAiming, false, false);
    }
    return true;
}

void KX_ClientActor_Player::SendBiochipEvent(uint32_t code) {
    KX_Msg_BiochipEvent event;
    event.m_uCode = code;
    event.m_uPlayerGuid = GetGuid();
    // The player's own server half shares its GUID.
    KX_MessageSender::Send(event, GetGuid(), GetGuid(), true);
}

// ---- The hologram decoy --------------------------------------------------------------------------------------

void KX_ClientActor_Player::ExitState_HoloDecoy() {
    // The place for ending the decoy is tested with the crouched box in
    // RequestChangeHoloDecoyMode, so the player has to leave this state crouched to fit there.
    // Flag and collision box change together; with the flag alone the body would still collide at
    // standing height.
    if (!IsCrouched()) {
        SetHumanFlag(kHumanFlagCrouched, true);
        if (m_pxClientBody != nullptr) {
            m_pxClientBody->SetCollisionObject(Tavik_Dynamic_Extents::GetCollisionObject(kCrouchedBox, 0, GetGuid()));
        }
        UpdateCrouching();
    }

    // A destroyed hologram leaves the player where the body stood: body and double change places.
    if (GetHealth() <= 0.0f) {
        if (KX_ClientActor_DummyTolvo* const body = KX_ClientActor_DummyTolvo::FindByOwner(GetGuid())) {
            // Both places are copied before either teleport. Read after the first TeleportTo, the
            // player's place would already be the body's, and both would end up at one spot.
            const Tavik_Vector_3 hologramPosition = GetCurrentPosition();
            const Tavik_Matrix_3x3 hologramOrientation = m_xPlayerOrientation;
            const Tavik_Vector_3 bodyPosition = body->GetCurrentPosition();
            const Tavik_Matrix_3x3 bodyOrientation = body->GetBodyOrientation();

            KX_Msg_HoloDecoyRequest request;
            request.m_uCode = KX_Msg_HoloDecoyRequest::CODE_HOLOGRAM_DESTROYED;
            request.m_fRange = GetHoloDecoyMaxRange();
            request.m_xFirstPosition = bodyPosition;
            request.m_xFirstEuler = EulerOf(bodyOrientation);
            request.m_xSecondPosition = hologramPosition;
            request.m_xSecondEuler = EulerOf(hologramOrientation);
            KX_MessageSender::Send(request, GetGuid(), GetGuid(), true);

            TeleportTo(bodyPosition, bodyOrientation);
            body->TeleportTo(hologramPosition, hologramOrientation);
        }
    }
    KX_Special_Skin_Renderer::RemoveHolographicEntity(GetGuid());
}

// Works out a place and sends it with the request; neither the mode nor the player's state is
// changed here. With no decoy out, the place is ahead of the player, otherwise it is where the
// double stands. If the double cannot be found, the player's own place is sent in both pairs.
void KX_ClientActor_Player::RequestChangeHoloDecoyMode() {
    const Tavik_Vector_3 position = GetCurrentPosition();
    Tavik_Vector_3 place = position;
    Tavik_Matrix_3x3 placeOrientation = m_xPlayerOrientation;

    if (m_uHoloDecoyMode == kDecoyModeNone) {
        place = position + m_xPlayerOrientation * Tavik_Vector_3(0.0f, 0.0f, kDecoyPlaceDistance);
        const Tavik_Collision_Object* const standing = Tavik_Dynamic_Extents::GetCollisionObject(kStandingBox, 0, 999);
        if (standing != nullptr) {
            const int32_t ignored = m_pxClientBody != nullptr ? m_pxClientBody->GetRawHandle() : -1;
            const bool fits = Tavik_AI_Navigation_System::s_xHandler.IsPositionInWaypoint(place) &&
                              Tavik_Dynamics_System::CanPlaceBoxAt(place, *standing, ignored);
            if (!fits) {
                Tavik_Euler_3 angles = ToEuler(placeOrientation);
                if (KX_ServerActor_Player::GetFreeWaypointNearPosition(place, angles)) {
                    placeOrientation = FromEuler(angles);
                }
            }
        }
    } else if (KX_ClientActor_DummyTolvo* const body = KX_ClientActor_DummyTolvo::FindByOwner(GetGuid())) {
        place = body->GetCurrentPosition();
        placeOrientation = body->GetBodyOrientation();
        // A player who is the hologram returns to the double's place crouched, as
        // ExitState_HoloDecoy makes sure, so the crouched box is enough; in the other modes a
        // standing box is tested.
        const int32_t box = m_uHoloDecoyMode == kDecoyModePlayerIsHologram ? kCrouchedBox : kStandingBox;
        const Tavik_Collision_Box* const extents = KX_BoundingBox_System::GetPredefinedDynamicExtents(box);
        if (extents != nullptr) {
            const Tavik_Dynamic_Object* const bodyObject = body->GetClientBody();
            // The double stands on the very spot being tested; if its own body counted, the test
            // would fail there.
            const int32_t ignored = bodyObject != nullptr ? bodyObject->GetRawHandle() : -1;
            // Raised a little at a time (y points down) until the box fits; the last place tried is sent.
            for (uint32_t retry = 0; retry < kDecoyPlaceRetries && !Tavik_Dynamics_System::CanPlaceBoxAt(place, *extents, ignored);
                 ++retry) {
                place.y -= kDecoyPlaceRaise;
            }
        }
    }

    KX_Msg_HoloDecoyRequest request;
    // Every mode other than kDecoyModePlayerIsHologram asks for a start, kDecoyModeReturning
    // included; that is the case in which EnterState keeps the running timers.
    request.m_uCode = m_uHoloDecoyMode == kDecoyModePlayerIsHologram ? KX_Msg_HoloDecoyRequest::CODE_END
                                                                     : KX_Msg_HoloDecoyRequest::CODE_START;
    request.m_fRange = GetHoloDecoyMaxRange();
    request.m_xFirstPosition = place;
    request.m_xFirstEuler = EulerOf(placeOrientation);
    request.m_xSecondPosition = position;
    request.m_xSecondEuler = EulerOf(m_xPlayerOrientation);
    KX_MessageSender::Send(request, GetGuid(), GetGuid(), true);
}
