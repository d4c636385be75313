// Camera control: each drawn frame the local player turns this frame's look input into camera angles,
// keeps them inside the limits of its situation (free, scope, throw, dead, cover), runs the auto camera
// and the lookspring, and places its game camera behind itself.
#include <algorithm>
#include <cmath>

#include "engine/core/Tavik_Timers.h"
#include "engine/menu/Tavik_MenuSystem.h"
#include "engine/physics/Tavik_Dynamic_Object.h"
#include "engine/render/Tavik_Render.h"
#include "game/core/KX_PlayerProfile.h"
#include "game/core/KX_Settings.h"
#include "game/player/KX_ClientActor_Player.h"

#include "game/machines/KX_ClientEntity_TakeFocusObject.h"
#include "game/player/KX_GameCamera.h"
#include "game/player/KX_Lookspring.h"
#include "game/weapons/KX_Weapon.h"

// Pitch limits in radians; the y axis points down, so a negative pitch looks down.
float dbg_fMinViewAngleDead = -1.2566371f;
// Still negative, so a dead player's view looks down by at least 0.314 rad (18 degrees); a level
// view cannot pass the clamp.
float dbg_fMaxViewAngleDead = -0.31415927f;
float dbg_fMinViewAngleThirdPerson = -0.9424778f;
float dbg_fMaxViewAngleThirdPerson = 0.9424778f;
float dbg_fMinViewAngleSnipeMode = -1.2566371f;
float dbg_fMaxViewAngleSnipeMode = 1.2566371f;
float dbg_fMinViewAngleAiming = -0.9424778f;
// Narrower upwards than in the normal view: a throw can be aimed 54 degrees down but only 36
// degrees up.
float dbg_fMaxViewAngleAiming = 0.62831855f;
// Caps the scaled horizontal value, which SetCamera multiplies by the time step, so this is a turn
// rate of 7.5 rad per second before zoom divides it.
float dbg_fLookAxisHMaxValue = 7.5f;

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kHalfPi = kPi * 0.5f;
constexpr uint32_t kAllowLook = 0x2u;
constexpr uint32_t kSlotMoveAxis = 1;
constexpr uint32_t kSlotStrafeAxis = 2;
constexpr uint32_t kSlotLeft = 6;
constexpr uint32_t kSlotRight = 7;
// Beyond this the horizontal look value is at the stick's edge.
constexpr float kEdgeValue = 0.99f;
constexpr float kEdgeBoost = 1.25f;
constexpr float kAccelerationDelay = 0.2f;
constexpr float kAccelerationRate = 3.0f;
// Caps the added part, not the whole factor: turning speeds up to 1 + 3 = 4 times, reached 1.2 s
// after the value arrives at the edge (0.2 s delay plus 3 / 3 s).
constexpr float kAccelerationLimit = 3.0f;
constexpr float kReduceY = 0.8f;
// Turning slows while auto-aim holds a target and the trigger is down.
constexpr float kAutoAimSensitivity = 0.8f;
// How far the camera may turn away from the wall direction in cover.
constexpr float kPeekNearLimitLeft = 0.2f;
constexpr float kPeekNearLimitRight = 0.4f;
constexpr float kPeekBlendIn = 6.0f;
constexpr float kPeekBlendOut = 2.0f;

// Gives pitch in x, yaw in y and roll in z. QuaternionOf is the way back, so SetCamera can add to
// and clamp single angles between the two.
Tavik_Euler_3 AnglesOf(const Tavik_Quat& orientation) {
    return KX_ClientEntity_Actor::ToEuler(orientation.ToMatrix());
}

Tavik_Quat QuaternionOf(const Tavik_Euler_3& angles) {
    return Tavik_Quat::FromRotationMatrix(KX_ClientEntity_Actor::FromEuler(angles));
}

// In these primary animations SetCamera drops the sideways aim shift to 0 at once instead of
// blending it.
bool IsPeekBlendFreeAnim(uint32_t animation) {
    switch (animation) {
        case 74: case 77: case 85: case 88: case 89: case 90: case 101:
            return true;
        default:
            return false;
    }
}

}  // namespace

// Turns raw look values into turn rates in a fixed order: mirror, curve, edge boost, acceleration,
// scale, clamp. Only x is boosted, accelerated and clamped. edgeTime belongs to the caller and
// must persist between frames, because it counts how long x has stayed at the edge; it may be
// null, which switches acceleration off.
void KX_ClientActor_Player::AdjustLookAxisValues(float* x, float* y, float xScale, float yScale, bool reduceY,
                                                 bool squareCurve, bool edgeBoost, bool accelerate,
                                                 float* edgeTime) {
    if (Tavik_Render::s_bRenderMirrored) {
        *x = -*x;
    }
    // Taken before the curve, which shrinks values below 1: a raw 0.992 squares to 0.984 and would
    // no longer count as the edge.
    const bool atEdge = std::fabs(*x) > kEdgeValue;
    // Both curves keep the sign and soften small values. An input of 0.25 becomes 0.0625 with the
    // square curve and 0.125 with the other one, so the square curve gives finer control near the
    // centre.
    const auto curve = [squareCurve](float value) {
        const float magnitude = std::fabs(value);
        if (squareCurve) {
            return value * magnitude;
        }
        return magnitude <= 1.0e-15f ? 0.0f : value * std::sqrt(magnitude);
    };
    *x = curve(*x);
    *y = curve(*y);
    if (edgeBoost && atEdge) {
        *x *= kEdgeBoost;
    }
    if (accelerate && edgeTime != nullptr) {
        if (atEdge) {
            *edgeTime += Tavik_Timers::GetGameTimeSlice();
            // Held at the edge for 0.7 s, x is multiplied by 1 + 3 * (0.7 - 0.2) = 2.5. Leaving
            // the edge for one frame restarts the delay.
            if (*edgeTime > kAccelerationDelay) {
                *x *= 1.0f + std::min(kAccelerationRate * (*edgeTime - kAccelerationDelay), kAccelerationLimit);
            }
        } else {
            *edgeTime = 0.0f;
        }
    }
    if (reduceY) {
        yScale *= kReduceY;
    }
    *x *= xScale;
    *y *= yScale;
    *x = std::clamp(*x, -dbg_fLookAxisHMaxValue, dbg_fLookAxisHMaxValue);
}

// Works from the camera's current orientation: reads look input, steers by it or lets the auto
// camera or lookspring act, clamps to the situation, then hands orientation and offsets to the
// camera. The early returns leave the steering state, such as the acceleration time and the peek
// blend, as it was.
void KX_ClientActor_Player::SetCamera() {
    MakeCameraCurrent();
    KX_GameCamera* const camera = m_pxCamera;
    if (camera == nullptr) {
        return;
    }
    // In these two modes the camera only runs its own update; look input and the player's limits
    // play no part.
    if (camera->GetMode() == KX_GameCamera::MODE_RESPAWN || camera->GetMode() == KX_GameCamera::MODE_FOLLOW_ENTITY) {
        camera->Update();
        return;
    }
    // Multiplayer with a menu layer up: the view is neither steered nor updated here for this
    // frame.
    if (KX_Settings::IsMultiplayerGameType() && Tavik_MenuSystem::IsAnyCurrentLayers()) {
        return;
    }
    if (!TestPlayerFlag(kFlagCameraPlaced)) {
        // Behind the player, looking down a little.
        m_uPlayerFlags |= kFlagCameraPlaced;
        camera->Restart();
        Tavik_Euler_3 start = ToEuler(m_xPlayerOrientation);
        // A level player (pitch 0) starts at -0.314, the upper end of the range borrowed from the
        // dead view.
        start.x = std::clamp(start.x, dbg_fMinViewAngleDead, dbg_fMaxViewAngleDead);
        // At once: the steering below starts from the camera's current orientation, so a desired one
        // alone would be overwritten before the camera ever turned to it.
        camera->SetQuaternion(QuaternionOf(start), true);
        camera->RegenerateOrientationMatrix();
    }
    // A manned object drives its holder's camera.
    if (KX_ClientEntity_TakeFocusObject* const focus = KX_ClientEntity_TakeFocusObject::FindEntity(GetTakeFocusObject())) {
        focus->SetCamera(*camera);
        return;
    }

    const float timeStep = Tavik_Timers::GetGameTimeSlice();
    const bool sniping = m_ePlayerState == KX_PLAYER_STATE_SNIPING;
    // Both throws share the key steering and pitch limits below, but only the grenade gets its own
    // camera offset.
    const bool aimingThrow =
        m_ePlayerState == KX_PLAYER_STATE_AIMING_GRENADE || m_ePlayerState == KX_PLAYER_STATE_AIMING_MINES;
    Tavik_Vector_3 positionOffset = m_ePlayerState == KX_PLAYER_STATE_AIMING_GRENADE ? s_xGrenadeAimPlayerOffset
                                                                                       : s_xDefaultCameraPlayerOffset;
    Tavik_Vector_3 targetOffset = s_xDefaultCameraTargetOffset;
    camera->SetFirstPersonCameraOffset(Tavik_Vector_3());

    float lookX = 0.0f;
    float lookY = 0.0f;
    // Without this permission both values stay 0, so the frame takes the no-input path and the
    // auto camera or lookspring can still run.
    if ((m_uAllowedControls & kAllowLook) != 0) {
        // The reticle's distance from the centre of the view turns the camera; no dead zone.
        Tavik_Vector_2 aim;
        GetAimPosition(aim, true);
        // Maps 0..1 across the view to -1..1: 0.5 gives 0 and 0.75 gives 0.5.
        lookX += 2.0f * aim.x - 1.0f;
        lookY += 2.0f * aim.y - 1.0f;
        if (aimingThrow) {
            const bool strafeBound = m_pxProfile != nullptr && m_pxProfile->GetKeyConfig().m_auKeys[kSlotStrafeAxis] != 0;
            lookX += ReadKeySlotAxis(strafeBound ? kSlotStrafeAxis : kSlotMoveAxis);
            // The left and right keys count only when reticle and axis together give exactly 0; a
            // full 255 on the right slot then adds 1.
            if (lookX == 0.0f) {
                lookX += (ReadKeySlotValue(kSlotRight) - ReadKeySlotValue(kSlotLeft)) / 255.0f;
            }
        }
    }

    Tavik_Euler_3 angles = AnglesOf(camera->GetQuaternion());
    const bool firing = m_pxWeapon != nullptr && m_pxWeapon->HasFlag(KX_Weapon::FLAG_PRIMARY_FIRE);
    const bool autoCamera = TestPlayerFlag(kFlagAutoCameraActive);
    const bool lookInput = lookX != 0.0f || lookY != 0.0f;
    // A running auto camera ignores look input unless it was flagged to leave control with the
    // player; in that case the first input takes over and stops it.
    if (lookInput && !(autoCamera && !TestPlayerFlag(kFlagAutoCameraKeepsControl))) {
        float sensitivityX = 1.0f;
        float sensitivityY = 1.0f;
        if (m_pxProfile != nullptr) {
            m_pxProfile->GetControlSensitivity(sensitivityX, sensitivityY);
        }
        // The weapon pointer needs no test of its own here, since firing is true only when there
        // is a weapon.
        if (firing && m_pxWeapon->GetAutoAimTarget() != kGuidNone) {
            sensitivityX *= kAutoAimSensitivity;
            sensitivityY *= kAutoAimSensitivity;
        }
        // Sniping uses the square curve, full vertical speed and no acceleration; every other
        // state uses the softer curve, 0.8 of the vertical speed and acceleration at the edge.
        AdjustLookAxisValues(&lookX, &lookY, sensitivityX, sensitivityY, !sniping, sniping, true, !sniping,
                             &m_fLookAccelerationTime);
        // A zoom of 0 counts as 1 to avoid dividing by zero. At zoom 4 the same input turns the
        // view a quarter as fast.
        const float zoom = camera->GetZoom() != 0.0f ? camera->GetZoom() : 1.0f;
        angles.x -= lookY * timeStep / zoom;
        angles.y += lookX * timeStep / zoom;
        // Leftover roll is halved on each frame with look input, for example 0.08, 0.04, 0.02, so
        // the view levels out without a jump.
        angles.z *= 0.5f;
        if (!TestPlayerFlag(kFlagGyroActive)) {
            m_afSniperSway[0] -= lookY;
            m_afSniperSway[1] += lookX;
        } else {
            m_afSniperSway[0] = 0.0f;
            m_afSniperSway[1] = 0.0f;
        }
        // Cleared so that the next frame without input stores the angles the player stopped at and
        // restarts the drift from phase 0.
        m_uPlayerFlags &= ~kFlagSniperViewSettled;
        StopAutoCamera();
        if (m_pxLookspring != nullptr) {
            m_pxLookspring->Reset();
        }
    } else {
        m_fLookAccelerationTime = 0.0f;
        if (!TestPlayerFlag(kFlagSniperViewSettled)) {
            m_uPlayerFlags |= kFlagSniperViewSettled;
            m_xSniperLookAngles = angles;
            m_fSniperDriftPhase = 0.0f;
        }
        if (autoCamera) {
            // Real time: the auto camera keeps its pace through slowed game time.
            m_fAutoCameraTime += Tavik_Timers::GetFrameTime();
            // A duration of 0 or less jumps straight to the target. Once t reaches 1 the target
            // view is held, as this branch does not stop the auto camera.
            const float t = m_fAutoCameraDuration > 0.0f
                                ? std::clamp(m_fAutoCameraTime / m_fAutoCameraDuration, 0.0f, 1.0f)
                                : 1.0f;
            angles = AnglesOf(Slerp(m_xAutoCameraStartOrientation, m_xAutoCameraTargetOrientation, t));
            positionOffset = m_xSavedCameraPositionOffset + (m_xAutoCameraPositionOffset - m_xSavedCameraPositionOffset) * t;
            targetOffset = m_xSavedCameraTargetOffset + (m_xAutoCameraTargetOffset - m_xSavedCameraTargetOffset) * t;
        } else if (!sniping && !IsHugging() && !firing) {
            const bool enabled = m_pxProfile == nullptr || m_pxProfile->IsLookspringEnabled();
            const Tavik_Vector_3 velocity =
                m_pxClientBody != nullptr ? m_pxClientBody->GetLinVelocity() : Tavik_Vector_3();
            if (enabled && m_pxLookspring != nullptr && m_pxLookspring->IsActive(velocity, angles, timeStep)) {
                m_pxLookspring->GetLookspringEuler(angles, ToEuler(m_xPlayerOrientation));
            }
        } else if (m_pxLookspring != nullptr) {
            m_pxLookspring->Reset();
        }
    }

    if (IsHugging()) {
        const Tavik_Vector_3 normal = GetWallNormal();
        // The yaw that looks straight into the wall, opposite to its normal: a normal of (-1, 0,
        // 0) gives pi/2.
        const float wallYaw = std::atan2(-normal.x, -normal.z);
        float difference = angles.y - wallYaw;
        // Brings the difference back into half a turn either way. Yaw 3.0 against a wall yaw of
        // -3.0 gives 6.0, which becomes about -0.28; unwrapped, it would be clamped to the wrong
        // side.
        if (difference > kPi) {
            difference -= 2.0f * kPi;
        } else if (difference < -kPi) {
            difference += 2.0f * kPi;
        }
        // Leaning left allows a quarter turn left but only 0.2 rad right of the wall direction;
        // leaning right allows 0.4 left and a quarter turn right. Otherwise a quarter turn either
        // way is the limit.
        if (IsPeekingLeft() || IsSteppingOutLeft()) {
            if (difference < -kHalfPi) {
                angles.y = wallYaw - kHalfPi;
            } else if (difference > kPeekNearLimitLeft) {
                angles.y = wallYaw + kPeekNearLimitLeft;
            }
        } else if (IsPeekingRight() || IsSteppingOutRight()) {
            if (difference < -kPeekNearLimitRight) {
                angles.y = wallYaw - kPeekNearLimitRight;
            } else if (difference > kHalfPi) {
                angles.y = wallYaw + kHalfPi;
            }
        } else if (std::fabs(difference) >= kHalfPi) {
            angles.y = wallYaw + (difference < 0.0f ? -kHalfPi : kHalfPi);
        }
        angles.x = std::clamp(angles.x, dbg_fMinViewAngleThirdPerson, dbg_fMaxViewAngleThirdPerson);
    } else if (sniping) {
        // The first matching case wins, so cover limits come before sniping, and sniping before
        // the dead view.
        angles.x = std::clamp(angles.x, dbg_fMinViewAngleSnipeMode, dbg_fMaxViewAngleSnipeMode);
    } else if (m_ePlayerState == KX_PLAYER_STATE_DEAD || GetHealth() <= 0.0f) {
        angles.x = std::clamp(angles.x, dbg_fMinViewAngleDead, dbg_fMaxViewAngleDead);
    } else if (aimingThrow) {
        angles.x = std::clamp(angles.x, dbg_fMinViewAngleAiming, dbg_fMaxViewAngleAiming);
    } else {
        angles.x = std::clamp(angles.x, dbg_fMinViewAngleThirdPerson, dbg_fMaxViewAngleThirdPerson);
    }
    camera->SetQuaternion(QuaternionOf(angles), false);
    ApplySniperViewDrift();

    // The weapon's aim point slides sideways along the wall while the player leans out of cover.
    const bool leaningOut = IsHugging() && (IsSteppingOut() || (IsPeeking() && !IsPeekingUp()) ||
                                            IsBlindFiring(false) || IsBlindFiringGrenade());
    if (leaningOut) {
        if (IsPeekBlendFreeAnim(m_uPrimaryAnim)) {
            m_fPeekSideBlend = 0.0f;
        } else {
            // The blend runs from -1 (right) to 1 (left). At 6 per second it needs 1/6 s from the
            // middle and 1/3 s from side to side; the clamp removes overshoot and makes the exact
            // comparison with the target work.
            const float target = IsRightPeekOffset() ? -1.0f : 1.0f;
            if (m_fPeekSideBlend != target) {
                m_fPeekSideBlend += (target > 0.0f ? 1.0f : -1.0f) * kPeekBlendIn * timeStep;
            }
            m_fPeekSideBlend = std::clamp(m_fPeekSideBlend, -1.0f, 1.0f);
        }
    } else if (m_fPeekSideBlend > 0.0f) {
        // Fades out in half a second from full. Stopping the clamp at 0 keeps a long frame from
        // carrying the blend over to the other side.
        m_fPeekSideBlend = std::clamp(m_fPeekSideBlend - kPeekBlendOut * timeStep, 0.0f, 1.0f);
    } else if (m_fPeekSideBlend < 0.0f) {
        m_fPeekSideBlend = std::clamp(m_fPeekSideBlend + kPeekBlendOut * timeStep, -1.0f, 0.0f);
    }

    camera->SetThirdPersonTargetOffset(targetOffset);
    camera->SetThirdPersonCameraOffset(positionOffset);
    camera->Update();
}
