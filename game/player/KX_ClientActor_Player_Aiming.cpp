// The local player's aim: the pointer on the player's view becomes the reticle and a direction in the
// world; the sniper scope drifts (and the gyro holds it still for a while); there must be room to throw
// a grenade; micro mines are aimed and thrown, dropped, and set off from afar; the rifle's scope zooms;
// and a weak point, once hit, keeps the aim for a moment.
#include <algorithm>
#include <cmath>

#include "engine/core/Tavik_Maths.h"
#include "engine/core/Tavik_Random.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/input/Tavik_Cursor.h"
#include "engine/input/Tavik_UserInput.h"
#include "engine/physics/Tavik_Dynamic_Object.h"
#include "engine/physics/Tavik_Dynamics_System.h"
#include "engine/physics/Tavik_LOS_InputData.h"
#include "engine/physics/Tavik_LOS_OutputData.h"
#include "engine/render/Tavik_Camera.h"
#include "engine/render/Tavik_Render.h"
#include "engine/render/Tavik_Viewport.h"
#include "game/actors/KX_BoundingBox_System.h"
#include "game/actors/KX_ClientActor_Sounds.h"
#include "game/core/KX_CheatSystem.h"
#include "game/core/KX_GameRules.h"
#include "game/core/KX_MessageSender.h"
#include "game/core/KX_PlayerProfile.h"
#include "game/core/KX_Settings.h"
#include "game/entities/KX_ClientEntity_MicroMinePlacementVolume.h"
#include "game/hud/KX_HUD.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/player/KX_GameCamera.h"
#include "game/player/KX_Msg_MicroMines.h"
#include "game/player/KX_Player_Dazidi.h"
#include "game/player/KX_Player_Movement_System.h"
#include "game/weapons/KX_Upgradeable_Object.h"
#include "game/weapons/KX_Weapon.h"
#include "game/weapons/KX_Weapon_Dodeza.h"

namespace {

// Turns the player's pointer, keys and weapon state into aim data, camera drift and mine orders.
// HandleAiming writes the reticle position and the world direction, and HandleMineAiming later
// multiplies that direction by the throw speed, so the direction must be current before a throw.
// HandleMines passes control to HandleMineAiming while the player is in the mine-aiming state;
// otherwise it handles remote detonation and dropping. UpdateMines runs a separate countdown tied
// to the placement volumes, and HandleMines does nothing outside mine aiming while that countdown
// is above zero. Weak points are stored as an offset in the target's own frame and turned back
// into a world position on request.
constexpr float kPi = 3.14159265358979f;
constexpr float kTwoPi = 2.0f * kPi;
// The reticle drifts home once the pointer has been away this long.
constexpr float kPointerAwayTime = 1.0f;
// Screen units per second, in the same coordinates as the viewing area: a reticle 0.25 from the
// centre needs half a second to get home once it starts moving.
constexpr float kPointerReturnSpeed = 0.5f;

// The scope.
constexpr Tavik_Sound_ID kSoundGyro = 1522;
constexpr float kDefaultGyroDuration = 5.0f;
// The gyro's fade of the drift is written as 1 minus the elapsed seconds, without using this
// constant. Another value here would leave the fade ending at something other than zero.
constexpr float kGyroRampTime = 1.0f;
constexpr float kGyroMinimumVolume = 0.1f;
// Used both as the shortest period and as the width of the random part, so a drift period lasts
// between 0.5 and 1 second.
constexpr float kDriftPeriodBase = 0.5f;
constexpr float kSettleTime = 0.5f;
constexpr float kDriftNearZoom = 3.0f;
constexpr float kDriftFarZoom = 9.0f;
// The drift rate is this base plus a share of the near rate: 0.00125 + 0.00275 = 0.004 at zoom 3,
// falling to 0.00125 at zoom 9.
constexpr float kDriftRateBase = 0.00125f;
constexpr float kDriftRateNear = 0.00275f;
constexpr float kDriftRateLimit = 0.02f;
// In radians, 72 degrees. It keeps the drift well short of straight up or down, where yaw and roll
// can no longer be told apart.
constexpr float kPitchLimit = 1.2566371f;

// Room to throw.
constexpr int32_t kThrowBox = 4;
constexpr uint32_t kMaxThrowSteps = 10;
// In view axes. Its length is the square root of 0.81 + 0.04 + 0.36, which is 1.1, and turning it
// by the view does not change that, so the sweep in CanThrowGrenade covers 1.1 units.
const Tavik_Vector_3 kThrowProbeOffset(-0.9f, -0.2f, 0.6f);
constexpr float kMuzzleClearance = 1.0f;
constexpr uint32_t kMarkerHand = 0x031E85D7u;
// The throw starts above the feet, left of and ahead of the camera.
constexpr float kThrowStartCrouched = 1.0f;
constexpr float kThrowStartStanding = 2.0f;
constexpr float kThrowStartLeft = 0.5f;
constexpr float kThrowStartAhead = 0.9f;
constexpr float kThrowStartDrop = 0.05f;

// Micro mines.
constexpr uint32_t kAllowMines = 0x10;
constexpr uint32_t kSlotForwardAxis = 3;
constexpr uint32_t kSlotForward = 4;
constexpr uint32_t kSlotBackward = 5;
constexpr uint32_t kSlotFire = 9;
constexpr uint32_t kSlotSniping = 12;
constexpr uint32_t kSlotThrow = 19;
constexpr uint32_t kSlotGrenadeHold = 20;
constexpr uint32_t kSlotDetonate = 21;
constexpr uint32_t kSlotCancel = 37;
constexpr uint32_t kAnimMineAim = 81;
constexpr uint32_t kAnimMineAimEnd = 82;
constexpr float kMineSpeedRate = 10.0f;
constexpr float kMineSpeedMin = 8.0f;
constexpr float kMineSpeedMax = 30.0f;
constexpr float kMineSpeedReset = 15.0f;
constexpr float kMineThrowLift = 0.5f;
constexpr float kMineHoldTime = 0.35f;
constexpr float kMineDetonationDelay = 1.5f;
// Compared with a squared distance, so the reach is 4 units.
constexpr float kMineVolumeRangeSquared = 16.0f;
// Key readings run from 0 to 255. Mine aiming starts at a reading of 200 but is held down to 32,
// so a trigger that eases off a little does not drop out of the aim.
constexpr float kSlotHoldReading = 32.0f;
constexpr float kSlotDetonateReading = 128.0f;
constexpr float kSlotGrenadeReading = 200.0f;
constexpr uint32_t kMicroMineType = 0x8014;
constexpr int32_t kHintMineDropped = 73;

// 2147483648 is 2 to the power 31, the number of values left when a 32-bit step loses its lowest
// bit, which scales the draw to the range 0 to 1.
float UnitDraw() {
    return static_cast<float>(Tavik_Random::s_xSharedGenerator.Step() >> 1) / 2147483648.0f;
}

// The sign (+1, -1 or 0) of a wide single-precision value drawn around 0.
float RandomSign() {
    // The draw is stretched from 0..1 to -1e30..1e30, so 0.25 gives a negative value and 0.75 a
    // positive one. Zero needs a draw of exactly one half.
    const float value = -1.0e30f + 2.0e30f * UnitDraw();
    return value > 0.0f ? 1.0f : (value < 0.0f ? -1.0f : 0.0f);
}

// Adds or removes a single turn, which is enough for the difference of two angles that each lie
// within half a turn of zero. For example 3.0 - (-3.0) = 6.0 becomes about -0.283, the short way
// round.
float WrapAngle(float angle) {
    if (angle > kPi) {
        return angle - kTwoPi;
    }
    if (angle < -kPi) {
        return angle + kTwoPi;
    }
    return angle;
}

// Pitch, yaw and roll of a view quaternion.
Tavik_Euler_3 AnglesOf(const Tavik_Quat& q) {
    const float sinPitch = 2.0f * (q.w * q.x - q.y * q.z);
    // Rounding can push the sine slightly past 1 in size, where asin returns not-a-number, so both
    // ends are pinned to a quarter turn.
    const float pitch = sinPitch <= -1.0f ? -kPi / 2.0f : (sinPitch >= 1.0f ? kPi / 2.0f : std::asin(sinPitch));
    const float yaw = std::atan2(2.0f * (q.x * q.z + q.w * q.y), 1.0f - 2.0f * (q.x * q.x + q.y * q.y));
    const float roll = std::atan2(2.0f * (q.x * q.y + q.w * q.z), 1.0f - 2.0f * (q.x * q.x + q.z * q.z));
    return Tavik_Euler_3(pitch, yaw, roll);
}

// The rotation about y by the yaw, then about x by the pitch, then about z by the roll.
Tavik_Quat QuaternionOf(const Tavik_Euler_3& angles) {
    // Half angles, as a quaternion needs. The product order matches AnglesOf, so taking a view
    // apart, changing its pitch or yaw and rebuilding it here keeps the rest of the view as it
    // was, as long as the pitch stays short of vertical.
    const float p = angles.x * 0.5f;
    const float y = angles.y * 0.5f;
    const float r = angles.z * 0.5f;
    const float cp = std::cos(p), sp = std::sin(p), cy = std::cos(y), sy = std::sin(y), cr = std::cos(r),
                sr = std::sin(r);
    return Tavik_Quat(cr * sp * cy + sr * cp * sy, cr * cp * sy - sr * sp * cy, sr * cp * cy - cr * sp * sy,
                      cr * cp * cy + sr * sp * sy);
}

}  // namespace

// ---- The reticle and the aim direction ---------------------------------------------------------------------

void KX_ClientActor_Player::HandleAiming() {
    // While such a hint is shown the reticle, the direction and the off-screen time all keep their
    // last values.
    if (m_pxHUD != nullptr && m_pxHUD->IsHighPriorityHintDisplayed()) {
        return;
    }
    // The cursor is chosen first because the off-screen test and the pointer read below carry no
    // player index of their own.
    Tavik_Cursor::SetCursorIndex(m_uLocalPlayerIndex);
    MakeCameraCurrent();
    const Tavik_CameraData* const camera = Tavik_Camera::s_pxCurrentCamera;
    // The view this player's picture is drawn in. The aim comes before the camera's update, which is what
    // gives the engine camera that view: in the first frames of a split-screen game the engine camera
    // still shows the whole screen, whose centre lies on the dividing line.
    const Tavik_ViewingArea area = KX_GameCamera::GetSplitScreenViewingArea(m_uLocalPlayerIndex);
    const Tavik_Vector_2 centre(area.m_fX + 0.5f * area.m_fWidth, area.m_fY + 0.5f * area.m_fHeight);

    // A spectator's reticle is pinned to the centre whatever the pointer does, and the off-screen
    // time is left alone.
    if (m_pxCamera != nullptr && m_pxCamera->GetMode() == KX_GameCamera::MODE_SPECTATOR) {
        m_xAimPosition = centre;
    } else if (Tavik_Cursor::IsCursorOffscreen()) {
        // The reticle's way home runs on the frame clock, not the game step: while game time stops (the
        // pause page, the bio-chip menu, a frozen world) or crawls in slow motion, the player's hand has
        // still left the screen, and the reticle still comes back to the centre in real time.
        m_fPointerOffScreenTime += Tavik_Timers::GetFrameTime();
        if (m_fPointerOffScreenTime > kPointerAwayTime) {
            Tavik_Vector_2 home(centre.x - m_xAimPosition.x, centre.y - m_xAimPosition.y);
            const float distance = std::sqrt(home.x * home.x + home.y * home.y);
            const float step = kPointerReturnSpeed * Tavik_Timers::GetFrameTime();
            // Snapping within the last step stops the reticle from overshooting and swinging about
            // the centre. It also catches a distance of zero, which would otherwise be a divisor
            // below.
            if (distance <= step) {
                m_xAimPosition = centre;
            } else {
                m_xAimPosition.Set(m_xAimPosition.x + home.x / distance * step,
                                   m_xAimPosition.y + home.y / distance * step);
            }
        }
    } else {
        m_fPointerOffScreenTime = 0.0f;
        const Tavik_Cursor_PosInfo& pointer = Tavik_Cursor::s_axCursorPosInfo[Tavik_Cursor::s_uCurrentCursorIndex];
        // Clamping to this player's own view keeps the reticle out of the other half of a split
        // screen, and keeps the view coordinates below between -0.5 and 0.5.
        m_xAimPosition.Set(std::clamp(pointer.m_fX, area.m_fX, area.m_fX + area.m_fWidth),
                           std::clamp(pointer.m_fY, area.m_fY, area.m_fY + area.m_fHeight));
    }

    // Both sizes are divisors below. The reticle position has already been updated at this point;
    // the direction alone falls back to straight ahead.
    if (area.m_fWidth == 0.0f || area.m_fHeight == 0.0f) {
        // Without a viewing area there is no reticle to aim with: nothing for the body to turn onto.
        m_xAimDirection = Tavik_Vector_3(0.0f, 0.0f, 1.0f);
        m_bAimDirectionStored = false;
        return;
    }
    const bool mirrored = KX_Settings::IsMultiplayerGameType()
                              ? KX_GameRules::s_bMPMirrorWorld
                              : KX_CheatSystem::IsCheatActive(KX_CheatSystem::CHEAT_MIRRORED_WORLD);
    // Measured from the middle of the view in view widths, -0.5 at the left edge and 0.5 at the
    // right. A mirrored world is drawn flipped, so the sign is turned to make the aim match the
    // picture.
    float x = (m_xAimPosition.x - area.m_fX) / area.m_fWidth - 0.5f;
    if (mirrored) {
        x = -x;
    }
    // Dividing by the view's physical width over height puts y in the same unit as x. With a ratio
    // of 2, the bottom edge is 0.5 / 2 = 0.25 view widths below the centre.
    const float y = ((m_xAimPosition.y - area.m_fY) / area.m_fHeight - 0.5f) /
                    (area.m_fWidth / area.m_fHeight * Tavik_Camera::s_fPhysicalScreenXOverYAspectRatio);
    // The distance at which a plane one unit wide exactly fills the horizontal field of view. At
    // 90 degrees the stored factor is 1, so z is 0.5 and the right edge (x = 0.5) points 45
    // degrees aside. With no camera that same field of view is assumed.
    const float z = 0.5f * (camera != nullptr ? camera->m_fOneOverTanHalfHorizontalFOV : 1.0f);
    Tavik_Vector_3 direction(x, y, z);
    direction.Normalise();
    // The direction is in view space until the camera's orientation turns it into the world.
    // Without a player camera it stays in view space.
    m_xAimDirection = m_pxCamera != nullptr ? m_pxCamera->GetOrientation() * direction : direction;
    // From now on leaving the scope turns the body onto where the reticle pointed.
    m_bAimDirectionStored = true;
}

// The relative form is a fraction of the current camera's view, 0 to 1 from its left or top edge.
// If there is no current camera or its view has no size, the absolute position comes back even
// when the relative one was asked for.
void KX_ClientActor_Player::GetAimPosition(Tavik_Vector_2& out, bool relative) const {
    out = m_xAimPosition;
    if (!relative) {
        return;
    }
    MakeCameraCurrent();
    if (const Tavik_CameraData* const camera = Tavik_Camera::s_pxCurrentCamera) {
        const Tavik_ViewingArea& area = camera->m_xViewingArea;
        if (area.m_fWidth != 0.0f && area.m_fHeight != 0.0f) {
            out.Set((m_xAimPosition.x - area.m_fX) / area.m_fWidth, (m_xAimPosition.y - area.m_fY) / area.m_fHeight);
        }
    }
}

// ---- The sniper scope ------------------------------------------------------------------------------------------

float KX_ClientActor_Player::GetGyroDuration() const {
    if (m_pxWeapon == nullptr || m_pxWeapon->GetType() != kRifleSniperWeaponId) {
        return kDefaultGyroDuration;
    }
    // The level comes from set-up data and saves: only the table's levels index it.
    uint32_t level = KX_Upgradeable_Object::GetUpgradeLevelFromStaticData(KX_Upgradeable_Object::UPGRADEABLE_DODEZA,
                                                                          0, GetGuid());
    level = std::min(level, KX_Weapon_Dodeza::kNumGyroLevels - 1);
    return KX_Weapon_Dodeza::s_afGyroDurations[level];
}

// One step of the scope's drift. The gyro's cooldown runs down in every state while the gyro is
// off, so it is handled before the sniping test. After that either the gyro or the random drift
// acts on the camera, depending on the flag, which can be cleared halfway through this method.
void KX_ClientActor_Player::ApplySniperViewDrift() {
    const float slice = Tavik_Timers::GetGameTimeSlice();
    const bool gyro = TestPlayerFlag(kFlagGyroActive);
    if (!gyro && m_fGyroCooldown > 0.0f) {
        m_fGyroCooldown -= slice;
    }
    if (m_ePlayerState != KX_PLAYER_STATE_SNIPING || m_pxCamera == nullptr) {
        return;
    }
    // One clock with two uses: the seconds the gyro has run while its flag is set, and otherwise
    // the seconds into the current drift period.
    m_fSniperDriftAmount += slice;
    const float amount = m_fSniperDriftAmount;
    KX_ClientActor_Sounds* const sounds = GetSounds();
    if (gyro) {
        const float duration = GetGyroDuration();
        float volume = -1.0f;
        if (amount < kGyroRampTime) {
            // The hum fades in over the first second, never below 0.1: at 0.05 seconds the volume
            // is 0.1, at 0.5 seconds it is 0.5. The last second mirrors this, so with a duration
            // of 5 the volume at 4.5 seconds is 0.5 again.
            volume = std::min(std::max(amount, kGyroMinimumVolume), 1.0f);
        } else if (amount < duration - kGyroRampTime) {
            volume = 1.0f;
        } else if (amount < duration) {
            volume = std::min(std::max(duration - amount, kGyroMinimumVolume), 1.0f);
        } else {
            m_uPlayerFlags &= ~kFlagGyroActive;
            // Making the period equal to the elapsed time lets the drift block below, now that the
            // flag is clear, start a new period in this same frame. With the current rates zeroed,
            // that period begins from rest and the view does not jerk when the gyro ends.
            m_fSniperDriftState = amount;
            m_afSniperDrift[2] = 0.0f;
            m_afSniperDrift[3] = 0.0f;
            if (sounds != nullptr) {
                sounds->StopGeneralSound(kSoundGyro);
            }
        }
        // The volume is still -1 in the frame the gyro ends, so the sound just stopped is not
        // adjusted again.
        if (volume >= 0.0f && sounds != nullptr) {
            sounds->AdjustGeneralSoundVolume(kSoundGyro, volume);
        }
    }
    // Comes after the volume above so that it overrides it. The hum is muted, not stopped, so the
    // next frame without a cutscene sets its volume again if the gyro is still running.
    if (Tavik_Render::s_bCutsceneHasCameraControl && sounds != nullptr && sounds->GeneralSoundIsPlaying(kSoundGyro)) {
        sounds->AdjustGeneralSoundVolume(kSoundGyro, 0.0f);
    }

    Tavik_Euler_3 angles = AnglesOf(m_pxCamera->GetQuaternion());
    float* const previous = &m_afSniperDrift[0];
    float* const current = &m_afSniperDrift[2];
    if (!TestPlayerFlag(kFlagGyroActive)) {
        float& period = m_fSniperDriftState;
        if (m_fSniperDriftAmount >= period) {
            m_fSniperDriftAmount = 0.0f;
            const float draw = UnitDraw();
            // The old target becomes the new starting point, so the drift rate runs on without a
            // jump from one period to the next.
            previous[0] = current[0];
            previous[1] = current[1];
            period = kDriftPeriodBase + kDriftPeriodBase * draw;
            if (TestPlayerFlag(kFlagSniperViewSettled) && m_fSniperDriftPhase >= kSettleTime) {
                // Back toward where the view came to rest.
                current[0] = WrapAngle(m_xSniperLookAngles.x - angles.x);
                current[1] = WrapAngle(m_xSniperLookAngles.y - angles.y);
            } else {
                // 0 at zoom 3 and 1 at zoom 9. At zoom 6 it is 0.5, which gives a rate of 0.00125
                // + 0.00275 * 0.5 = 0.002625, so a stronger zoom drifts more slowly.
                const float zoom = (m_pxCamera->GetZoom() - kDriftNearZoom) / (kDriftFarZoom - kDriftNearZoom);
                const float rate = kDriftRateBase + kDriftRateNear * (1.0f - zoom);
                for (uint32_t axis = 0; axis < 2; ++axis) {
                    // The stored sway sets the size and a fresh random sign sets the way for each
                    // axis. At zoom 6 a sway of 4 gives 0.0105, while a sway of 10 gives 0.02625
                    // and is cut to 0.02.
                    const float value = m_afSniperSway[axis] * rate * RandomSign();
                    current[axis] = std::clamp(value, -kDriftRateLimit, kDriftRateLimit);
                }
                // The sway is used up here, so the next period reacts to what has gathered since
                // and not to the same movement twice.
                m_afSniperSway[0] = 0.0f;
                m_afSniperSway[1] = 0.0f;
            }
        }
        // Runs from 0 to 1 across the period and blends the old rate into the new one. The test
        // avoids dividing by a period of zero.
        const float fraction = period > 0.0f ? m_fSniperDriftAmount / period : 0.0f;
        const float pitchRate = previous[0] + (current[0] - previous[0]) * fraction;
        const float yawRate = previous[1] + (current[1] - previous[1]) * fraction;
        angles.x = std::clamp(angles.x + slice * pitchRate, -kPitchLimit, kPitchLimit);
        // The yaw needs no wrapping, since it goes straight into sines and cosines and is read
        // back from the quaternion next time.
        angles.y += slice * yawRate;
        m_pxCamera->SetQuaternion(QuaternionOf(angles), false);
        m_fSniperDriftPhase += slice;
    } else if (TestPlayerFlag(kFlagGyroActive) && m_fSniperDriftAmount < kGyroRampTime) {
        // The first second of the gyro: the drift fades out.
        const float fade = 1.0f - m_fSniperDriftAmount;
        angles.x = std::clamp(angles.x + slice * previous[0] * fade, -kPitchLimit, kPitchLimit);
        angles.y += slice * previous[1] * fade;
        m_pxCamera->SetQuaternion(QuaternionOf(angles), false);
    }
}

bool KX_ClientActor_Player::IsZoomingIn() const {
    if (m_pxWeapon == nullptr || m_pxCamera == nullptr) {
        return false;
    }
    const uint32_t type = m_pxWeapon->GetType();
    // The stored index is limited to the table before it is used. The chosen level is compared
    // with the camera's present zoom, so this is true while the camera still has to catch up; when
    // the two are equal neither this nor IsZoomingOut is true.
    const uint32_t index = std::min<uint32_t>(m_ucSniperZoomIndex, KX_Weapon_Dodeza::kNumZoomLevels - 1);
    return (type == kRifleWeaponId || type == kRifleSniperWeaponId) &&
           KX_Weapon_Dodeza::s_afZoomLevels[index] > m_pxCamera->GetZoom();
}

bool KX_ClientActor_Player::IsZoomingOut() const {
    if (m_pxWeapon == nullptr || m_pxCamera == nullptr) {
        return false;
    }
    const uint32_t type = m_pxWeapon->GetType();
    const uint32_t index = std::min<uint32_t>(m_ucSniperZoomIndex, KX_Weapon_Dodeza::kNumZoomLevels - 1);
    return (type == kRifleWeaponId || type == kRifleSniperWeaponId) &&
           KX_Weapon_Dodeza::s_afZoomLevels[index] < m_pxCamera->GetZoom();
}

// ---- Throwing ------------------------------------------------------------------------------------------------

bool KX_ClientActor_Player::CanThrowGrenade() {
    // No throw while the player is attached to a parent object.
    if (m_uParentDynamicsGUID != kGuidNone) {
        return false;
    }
    const Tavik_Collision_Box* const box = KX_BoundingBox_System::GetPredefinedDynamicExtents(kThrowBox);
    if (box == nullptr) {
        return true;
    }
    const int32_t ignored = GetDynamicObjectHandle();
    const uint32_t anim = m_uPrimaryAnim;
    // In these animations the hand marker gives the real place of the throw, so one box there
    // decides the answer and both the sweep from the head and the muzzle test are skipped. Without
    // the marker the throw is allowed.
    if ((anim >= 83 && anim <= 88) || (anim >= 99 && anim <= 103)) {
        Tavik_Vector_3 hand;
        if (GetMarkerPositionAndOrientation(kMarkerHand, &hand, nullptr, 0)) {
            return Tavik_Dynamics_System::CanPlaceBoxAt(hand, *box, ignored);
        }
        return true;
    }
    Tavik_Vector_3 head;
    GetHeadPosition(head);
    const Tavik_Matrix_3x3 view = m_pxCamera != nullptr ? m_pxCamera->GetOrientation() : m_xPlayerOrientation;
    // The sweep runs from the head to this point, placing the box along the way, so a thin wall
    // between the two is found even when the end point itself is free.
    const Tavik_Vector_3 target = head + view * kThrowProbeOffset;
    Tavik_Vector_3 along = target - head;
    const float length = along.Normalise();
    const Tavik_Bounding_Box& extents = box->GetBoundingBox();
    // The narrower side of the box, less a hair, so that neighbouring boxes overlap instead of
    // merely touching.
    float step = std::min(extents.maxX - extents.minX, extents.maxZ - extents.minZ) - 0.0001f;
    uint32_t steps = kMaxThrowSteps;
    if (step > 0.0f) {
        // Compared before it is converted: a head or view that is not a number gives a length that is
        // not one either, and such a quotient has no whole number of steps.
        const float quotient = length / step;
        // The extra step covers the remainder. For a box 0.4 wide the step is 0.3999 and 1.1 /
        // 0.3999 is about 2.75, giving 3 steps with boxes at 0, 0.3999, 0.7998 and 1.1.
        steps = quotient >= 0.0f && quotient < static_cast<float>(kMaxThrowSteps) ? static_cast<uint32_t>(quotient) + 1
                                                                                   : kMaxThrowSteps + 1;
    }
    if (steps > kMaxThrowSteps) {
        // Caps the number of box tests per call by spreading ten equal steps over the length, 0.11
        // each for 1.1 units.
        steps = kMaxThrowSteps;
        step = length / static_cast<float>(kMaxThrowSteps);
    }
    // Index 0 tests the head position itself, and the minimum below keeps the last box from going
    // past the end point.
    for (uint32_t index = 0; index <= steps; ++index) {
        const float distance = std::min(step * static_cast<float>(index), length);
        if (!Tavik_Dynamics_System::CanPlaceBoxAt(head + along * distance, *box, ignored)) {
            return false;
        }
        if (distance >= length) {
            break;
        }
    }
    if (m_pxWeapon != nullptr && !IsMoveRunning()) {
        // A ray along the weapon's forward axis, with the player's own GUID passed in. Anything
        // hit closer than 1 unit blocks the throw; a missing result or a ray that meets nothing
        // does not.
        Tavik_LOS_InputData input;
        input.Initialise(m_pxWeapon->GetPosition(), m_pxWeapon->GetOrientation().GetColumn(2), GetGuid(),
                         m_pxWeapon->GetRange());
        const Tavik_LOS_OutputData* const output = LOSTestAgainstEverything(&input);
        if (output != nullptr && (output->m_bHitEnvironment || output->m_uEntityGUID != 0) &&
            output->m_fDistance < kMuzzleClearance) {
            return false;
        }
    }
    return true;
}

void KX_ClientActor_Player::GetAimGrenadeStartPosition(Tavik_Vector_3& out) const {
    out = GetCurrentPosition();
    // The y axis points down, so subtracting raises the point. Standing at y = 0 with a level
    // view, the start is at -2 + 0.05 = -1.95, and crouched at -0.95.
    out.y -= IsCrouched() ? kThrowStartCrouched : kThrowStartStanding;
    if (m_pxCamera != nullptr) {
        const Tavik_Matrix_3x3& view = m_pxCamera->GetOrientation();
        out = out - view.GetColumn(0) * kThrowStartLeft + view.GetColumn(2) * kThrowStartAhead;
    }
    out.y += kThrowStartDrop;
}

// ---- Micro mines -----------------------------------------------------------------------------------------------

bool KX_ClientActor_Player::IsKeySlotReleased(uint32_t slot) const {
    // A release is true for one frame, when the key reads zero now and did not in the previous
    // input. An unknown slot or a key outside the input arrays counts as not released, which also
    // keeps the array reads in range.
    if (m_pxProfile == nullptr || slot >= KX_PlayerKeyConfig::kNumSlots) {
        return false;
    }
    const uint32_t key = m_pxProfile->GetKeyConfig().m_auKeys[slot];
    return key < TAVIK_KEYID_COUNT && Tavik_UserInput::CurrentInput[key] == 0 && Tavik_UserInput::PreviousInput[key] != 0;
}

bool KX_ClientActor_Player::AreMicroMinesUnlocked() const {
    return m_pxInventory != nullptr && m_pxInventory->GetUpgradeLevel(KX_Player_Dazidi::FEATURE_MINE_DETONATION) >= 1;
}

uint32_t KX_ClientActor_Player::GetMicroMineCount() const {
    return m_pxInventory != nullptr ? m_pxInventory->GetNumInInventory(KX_Player_Dazidi::INV_MICRO_MINE) : 0;
}

// One step of the mine-aiming state. The raise animation is started and left to finish, then
// speed, throw and cancel are read, and the end animation leads back to the normal state. A
// crouched player skips that end animation.
void KX_ClientActor_Player::HandleMineAiming() {
    const float slice = Tavik_Timers::GetGameTimeSlice();
    if (m_uPrimaryAnim != kAnimMineAim && m_uPrimaryAnim != kAnimMineAimEnd) {
        SetPrimaryAnim(kAnimMineAim, false, true, 0.0f);
        return;
    }
    // Input is ignored while the stance is being lowered. The state changes once the animation's
    // timer reaches 1, its end.
    if (m_uPrimaryAnim == kAnimMineAimEnd) {
        if (GetPrimaryAnimTimer() >= 1.0f) {
            EnterState(KX_PLAYER_STATE_NORMAL);
        }
        return;
    }
    if (GetPrimaryAnimTimer() < 1.0f) {
        return;
    }
    const bool invert = m_pxProfile != nullptr && m_pxProfile->m_bWalkInverted;
    float stick = ReadKeySlotAxis(kSlotForwardAxis) * (invert ? -1.0f : 1.0f);
    // The keys are read when the axis rests at zero. Their difference, divided by 255, gives the
    // same range of -1 to 1.
    if (stick == 0.0f) {
        stick = (ReadKeySlotValue(kSlotForward) - ReadKeySlotValue(kSlotBackward)) / 255.0f;
    }
    // Full deflection changes the speed by 10 per second, so going from the reset value of 15 to
    // the limit of 30 takes 1.5 seconds. Scaling by the time slice keeps this independent of the
    // frame rate.
    m_fThrowSpeed = std::clamp(m_fThrowSpeed + stick * kMineSpeedRate * slice, kMineSpeedMin, kMineSpeedMax);

    const bool allowed = (m_uAllowedControls & kAllowMines) != 0;
    // Tested before the throw, so a cancel in the same frame as a fire release wins and no mine is
    // launched.
    if (!allowed || IsKeySlotPressed(kSlotCancel) || IsKeySlotPressed(kSlotSniping)) {
        m_uPlayerFlags |= kFlagMineAimingToEnd;
    } else if (IsKeySlotReleased(kSlotFire) || IsKeySlotPressed(kSlotThrow)) {
        if (m_pxHUD != nullptr) {
            m_pxHUD->ShowAimHelper(false, KX_HUD_AimArc::TYPE_GRENADE);
        }
        KX_Msg_MineLaunch launch;
        // With y pointing down, subtracting the lift tilts the throw upward. A level aim of (0, 0,
        // 1) at speed 15 gives (0, -7.5, 15).
        launch.m_xVelocity = (m_xAimDirection - Tavik_Vector_3(0.0f, kMineThrowLift, 0.0f)) * m_fThrowSpeed;
        launch.m_uMineCount = GetMicroMineCount();
        KX_MessageSender::Send(launch, GetGuid(), GetGuid(), false);
        m_uPlayerFlags |= kFlagMineLaunched;
        m_fThrowSpeed = kMineSpeedReset;
    }
    // Once the mines are thrown the aiming waits for the server: its last "mine placed" answer ends it,
    // however the grenade key is held meanwhile.
    if (!TestPlayerFlag(kFlagMineLaunched) && ReadKeySlotValue(kSlotGrenadeHold) < kSlotHoldReading) {
        m_fThrowHoldTime += slice;
        if (m_fThrowHoldTime > kMineHoldTime) {
            m_uPlayerFlags |= kFlagMineAimingToEnd;
        }
    } else {
        m_fThrowHoldTime = 0.0f;
    }
    // Checked last, so a cancel or a lapsed hold from this same call takes effect at once. Both
    // flags are cleared together to let the next aiming start without an old launch or ending
    // pending.
    if (TestPlayerFlag(kFlagMineAimingToEnd)) {
        if (IsCrouched()) {
            EnterState(KX_PLAYER_STATE_NORMAL);
        } else {
            SetPrimaryAnim(kAnimMineAimEnd, false, false, 0.0f);
        }
        m_uPlayerFlags &= ~(kFlagMineAimingToEnd | kFlagMineLaunched);
        if (m_pxHUD != nullptr) {
            m_pxHUD->ShowAimHelper(false, KX_HUD_AimArc::TYPE_GRENADE);
        }
    }
}

// The per-frame entry for mines. Holding the detonation key sets mines off, holding the grenade
// key with mines selected enters aiming, and releasing the throw key drops one. The hold time is
// shared by the first two.
void KX_ClientActor_Player::HandleMines() {
    if (m_ePlayerState == KX_PLAYER_STATE_AIMING_MINES) {
        HandleMineAiming();
        return;
    }
    if (IsChipDisabled(KX_BIOCHIP_DAZIDI) || m_fMineDetonationDelay > 0.0f) {
        return;
    }
    const float slice = Tavik_Timers::GetGameTimeSlice();
    const bool allowed = (m_uAllowedControls & kAllowMines) != 0;
    if (IsKeySlotPressed(kSlotThrow) && allowed) {
        m_fDetonationHoldTime = 0.0f;
    }
    const bool ready = allowed && AreMicroMinesUnlocked();
    const bool minesSelected = m_uSelectedGrenadeType == kMicroMineType;
    if (ready && ReadKeySlotValue(kSlotDetonate) >= kSlotDetonateReading &&
        !KX_ClientEntity_MicroMinePlacementVolume::AnyVolumesOn()) {
        // The hold is counted until the countdown has begun. The running flag then stays set after
        // the explosion, so keeping the key down does not start a second countdown; the last
        // branch has to clear the flag first.
        if (!TestPlayerFlag(kFlagRemoteDetonationRunning)) {
            m_fDetonationHoldTime += slice;
        }
        // Two stages: 0.35 seconds of holding arms the countdown, and another 1.5 seconds sets the
        // mines off, about 1.85 seconds in all. The first slice of the countdown is taken off in
        // the frame that starts it.
        if (m_fDetonationHoldTime >= kMineHoldTime && TestPlayerFlag(kFlagMicroMinesPlaced) &&
            m_fRemoteDetonationTime <= 0.0f) {
            m_fRemoteDetonationTime = kMineDetonationDelay;
        }
        if (m_fRemoteDetonationTime > 0.0f) {
            m_fDetonationHoldTime = 0.0f;
            m_uPlayerFlags |= kFlagRemoteDetonationRunning;
            m_fRemoteDetonationTime -= slice;
            if (m_fRemoteDetonationTime <= 0.0f) {
                if (m_pxInventory != nullptr) {
                    m_pxInventory->DetonateMines();
                }
                m_fRemoteDetonationTime = 0.0f;
            }
        }
    } else if (ready && ReadKeySlotValue(kSlotGrenadeHold) >= kSlotGrenadeReading && minesSelected) {
        if (!TestPlayerFlag(kFlagRemoteDetonationRunning)) {
            m_fDetonationHoldTime += slice;
        }
        if (m_fDetonationHoldTime >= kMineHoldTime && GetMicroMineCount() > 0 && !IsHugging() && !IsMoveRunning() &&
            m_uParentDynamicsGUID == kGuidNone) {
            EnterState(KX_PLAYER_STATE_AIMING_MINES);
        }
    } else {
        // With no branch above being held, everything goes back to the start, so letting go of the
        // detonation key early calls off a countdown that is still running.
        m_uPlayerFlags &= ~kFlagRemoteDetonationRunning;
        m_fRemoteDetonationTime = 0.0f;
        m_fDetonationHoldTime = 0.0f;
    }
    // Acts on release, not on press, so a press can still turn into a hold. A running detonation,
    // a wall hug, a running move or a parent object each prevent the drop.
    if (IsKeySlotReleased(kSlotThrow) && allowed && !IsHugging() && !TestPlayerFlag(kFlagRemoteDetonationRunning) &&
        GetMicroMineCount() > 0 && AreMicroMinesUnlocked() && !IsMoveRunning() &&
        m_uParentDynamicsGUID == kGuidNone && minesSelected) {
        if (m_pxInventory != nullptr) {
            // The mine is taken from the local inventory straight away, and the command bit marks
            // the drop to be passed on.
            m_pxInventory->DeductItemsFromInventory(KX_Player_Dazidi::INV_MICRO_MINE, 1);
        }
        m_usPendingCommandBits |= kCommandMineLaid;
        if (m_pxHUD != nullptr) {
            m_pxHUD->RemoveHintMessage(kHintMineDropped, false, false);
        }
        m_fDetonationHoldTime = 0.0f;
        m_fRemoteDetonationTime = 0.0f;
    }
}

// Sets placed mines off once the player has moved away from the active placement volumes. The
// countdown of 1.5 seconds runs while at least one volume is on and none of those is within 4
// units; coming back into range, or all volumes going off, cancels it.
void KX_ClientActor_Player::UpdateMines() {
    if (!TestPlayerFlag(kFlagMicroMinesPlaced)) {
        return;
    }
    const Tavik_Vector_3 position = GetCurrentPosition();
    bool anyOn = false;
    bool near = false;
    Tavik_Hashed_List_It<KX_ClientEntity_MicroMinePlacementVolume> iterator(KX_ClientEntity_MicroMinePlacementVolume::s_xList,
                                                                           false);
    for (; !iterator.Done(); iterator.Next(false)) {
        const KX_ClientEntity_MicroMinePlacementVolume* const volume = iterator.GetCurrent();
        if (volume == nullptr || !volume->IsOn()) {
            continue;
        }
        anyOn = true;
        if (position.SqdDistanceTo(volume->GetCurrentPosition()) <= kMineVolumeRangeSquared) {
            near = true;
            // One near volume settles the matter. A farther one seen earlier in the list may
            // already have started the countdown, which the test after the loop sets back to zero.
            break;
        }
        // Starts the countdown if it is not running. The test keeps later volumes and later frames
        // from winding it back to 1.5.
        if (m_fMineDetonationDelay <= 0.0f) {
            m_fMineDetonationDelay = kMineDetonationDelay;
        }
    }
    if (!anyOn || near) {
        m_fMineDetonationDelay = 0.0f;
        return;
    }
    m_fMineDetonationDelay -= Tavik_Timers::GetGameTimeSlice();
    if (m_fMineDetonationDelay <= 0.0f) {
        m_fMineDetonationDelay = 0.0f;
        if (m_pxInventory != nullptr) {
            m_pxInventory->DetonateMines();
        }
    }
}

// ---- Weak points -----------------------------------------------------------------------------------------------

bool KX_ClientActor_Player::GetWeakpointFrame(uint32_t weakPoint, Tavik_Vector_3& position,
                                              Tavik_Matrix_3x3& orientation) const {
    // The target is looked up by GUID on each call, so one that has since gone is noticed. When it
    // is missing or dead the result is false and both outputs are left unwritten.
    KX_ClientEntity_Actor* const target = KX_ClientEntity_Actor::s_xList.FindObject(m_uWeakPointTargetGUID);
    if (target == nullptr || target->IsDead()) {
        return false;
    }
    // The bone or attachment named by the weak point; the body's own frame when it has none.
    if (!target->GetMarkerPositionAndOrientation(weakPoint, &position, &orientation, 0)) {
        position = target->GetCurrentPosition();
        orientation = target->GetBodyOrientation();
    }
    return true;
}

// The target's GUID must be stored before this call, since the frame comes from it. The weak point
// passed here should be the one kept in m_uWeakPointIndex, because GetWeakpointTargetPosition
// applies the offset to that one's frame.
void KX_ClientActor_Player::CalculateWeakpointTargetOffset(uint32_t weakPoint, const Tavik_Vector_3& point) {
    Tavik_Vector_3 position;
    Tavik_Matrix_3x3 orientation;
    if (!GetWeakpointFrame(weakPoint, position, orientation)) {
        m_xWeakPointOffset = Tavik_Vector_3();
        return;
    }
    // For a pure rotation the transpose is the inverse, so this expresses the hit point in the
    // target's own axes and it then moves and turns with the target. With an unturned frame at
    // (10, 0, 0), a hit at (10, -1, 0) is stored as (0, -1, 0).
    m_xWeakPointOffset = orientation.TransposeTransform(point - position);
}

void KX_ClientActor_Player::GetWeakpointTargetPosition(Tavik_Vector_3& out) const {
    Tavik_Vector_3 position;
    Tavik_Matrix_3x3 orientation;
    if (!GetWeakpointFrame(m_uWeakPointIndex, position, orientation)) {
        out = Tavik_Vector_3();
        return;
    }
    // Undoes the step above with the frame as it is now: once that unturned frame has moved to
    // (12, 0, 0), the stored (0, -1, 0) gives (12, -1, 0).
    out = position + orientation * m_xWeakPointOffset;
}
