/*
 * Works out where one local view stands and looks each frame and hands the result to its engine
 * camera. Update runs the function of the current mode, adds the shakes on top, writes position,
 * orientation, viewing area and field of view, and then clears the snap flag. The aim and locked
 * views share a path: UpdatePlayerPosition gives a pivot and offset, and PlaceSteeredCamera turns
 * the Euler angles into a matrix and sweeps a collision box out from the focus. First-person,
 * spectator and respawn views instead blend a quaternion towards its target. Up is negative y
 * throughout.
 */
#include "game/player/KX_GameCamera.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "engine/animation/Tavik_Animation.h"
#include "engine/core/Tavik_Maths.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/cutscene/Tavik_Cutscene_Actor.h"
#include "engine/cutscene/Tavik_Cutscene_Actor_Hierarchy.h"
#include "engine/cutscene/Tavik_Cutscene_System.h"
#include "engine/entity/Tavik_Entity_Renderable.h"
#include "engine/physics/Tavik_Dynamic_Extents.h"
#include "engine/physics/Tavik_Dynamic_Object.h"
#include "engine/physics/Tavik_Dynamics_System.h"
#include "engine/physics/Tavik_LOS.h"
#include "engine/physics/Tavik_LOS_InputData.h"
#include "engine/physics/Tavik_LOS_OutputData.h"
#include "engine/render/Tavik_Camera.h"
#include "game/actors/KX_Animation_Posable.h"
#include "game/actors/KX_ClientEntity_Actor.h"
#include "game/core/KX_CheatSystem.h"
#include "game/core/KX_Connection.h"
#include "game/core/KX_GameRules.h"
#include "game/core/KX_Game_Core.h"
#include "game/core/KX_PlayerProfile.h"
#include "game/core/KX_Settings.h"
#include "game/machines/KX_ClientEntity_GunEmplacement.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/weapons/KX_Weapon.h"

// Standard fields of view in degrees: [widescreen][tall viewport].
float dbg_aafFOVs[2][2] = {{62.5f, 62.5f}, {75.0f, 65.0f}};
// The aim camera pulls in to this share of its distance while the player stands.
float dbg_fCameraPullInMinScale = 0.5f;
// The smallest step of the swept distance's smoothing, so it always moves a little.
float dbg_fPosInterpMinValue = 0.001f;
// In the view's own axes: 0.3 above the gun's pivot and 0.75 behind it.
Tavik_Vector_3 dbg_xVirudSideGunCameraOffset(0.0f, -0.3f, -0.75f);

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kQuarterPi = 0.25f * kPi;
constexpr float kDegreesToRadians = 0.017453292f;
// A cosine of about 1.9 degrees. Above it HalfwaySlerp uses plain half weights, because the sine
// it would divide by is close to 0.
constexpr float kSlerpFlat = 0.99945068359375f;
constexpr float kSmallestSquare = 1.0e-15f;
// Bounds the sweep's loop, so a box that keeps touching things without using up its distance
// cannot hold the frame.
constexpr uint32_t kMaxExtraMoves = 24;
// The flag bit the camera's box keeps while it is not being swept: nothing collides with it.
constexpr uint16_t kInactive = Tavik_Dynamic_Object::FLAG_INACTIVE;
constexpr uint16_t kIgnoreObjects = Tavik_Dynamic_Object::FLAG_IGNORE_OBJECTS;
// The rifle in its first mode.
constexpr uint32_t kRifleNormalType = 3;
constexpr uint32_t kMirrorCheat = 2;
constexpr uint32_t kPlantingState = 5;
constexpr uint32_t kSnipingState = 2;
constexpr float kPlantingSpeed = 4.5f;
// From this speed on the camera stands at its full distance; below it UpdatePlayerPosition pulls
// the camera in.
constexpr float kFullDistanceSpeed = 6.0f;
// Slowing down is taken in at two thirds of the rate of speeding up, so the camera is slower to
// close in after a stop.
constexpr float kSlowingShare = 0.6666667f;
constexpr float kTrackingClimbRate = 6.0f;
constexpr float kAirborneTrackingDelay = 0.5f;
constexpr float kDeadPivotHeight = 0.75f;
constexpr float kSpectatorMinDistance = 1.5f;
constexpr const char* kEyesMarker = "eyes";
constexpr uint32_t kModeLogFlags = 2;

float Clamp01(float value) { return std::min(std::max(value, 0.0f), 1.0f); }

// min(max(k * dt, lower), 1), 0 for a paused frame.
float SmoothingRate(float k, float lower, float dt) {
    // Tested before the lower bound is applied; otherwise the smallest step would keep the view
    // moving during a pause. With k = 2 and a frame of 0.05 the rate is 0.1.
    if (dt == 0.0f) {
        return 0.0f;
    }
    return std::min(std::max(k * dt, lower), 1.0f);
}

Tavik_Matrix_3x3 OrientationFromDirection(const Tavik_Vector_3& direction) {
    Tavik_Matrix_3x3 matrix;
    Tavik_Maths::OrientationFromDirection(matrix, direction);
    return matrix;
}

// The focus from the camera's target offset: sideways along the camera's right axis, straight up or
// down, and along its forward axis.
Tavik_Vector_3 OffsetFocus(const Tavik_Vector_3& base, const Tavik_Vector_3& offset, const Tavik_Matrix_3x3& m) {
    return base + m.GetColumn(0) * offset.x + Tavik_Vector_3(0.0f, offset.y, 0.0f) + m.GetColumn(2) * offset.z;
}

// The Euler angles read back from an emplacement's base orientation.
Tavik_Euler_3 BaseAngles(const KX_ClientEntity_GunEmplacement* emplacement) {
    return KX_GameCamera::MatrixToEuler(emplacement->GetBaseOrientation());
}

}  // namespace

// ---- Conversions -------------------------------------------------------------------------------------------

Tavik_Matrix_3x3 KX_GameCamera::EulerToMatrix(const Tavik_Euler_3& angles) {
    // Roll is applied first, then pitch, then yaw. Column 2 is the forward axis: a pitch of 30
    // degrees gives it y = -0.5, so positive pitch looks up. MatrixToEuler reads these same
    // elements back and must change together with them.
    const float cP = std::cos(angles.x);
    const float sP = std::sin(angles.x);
    const float cY = std::cos(angles.y);
    const float sY = std::sin(angles.y);
    const float cR = std::cos(angles.z);
    const float sR = std::sin(angles.z);
    Tavik_Matrix_3x3 m;
    m.m[0][0] = cY * cR + sR * sP * sY;
    m.m[0][1] = -cY * sR + cR * sP * sY;
    m.m[0][2] = cP * sY;
    m.m[1][0] = cP * sR;
    m.m[1][1] = cP * cR;
    m.m[1][2] = -sP;
    m.m[2][0] = -sY * cR + sR * sP * cY;
    m.m[2][1] = sY * sR + cR * sP * cY;
    m.m[2][2] = cP * cY;
    return m;
}

Tavik_Euler_3 KX_GameCamera::MatrixToEuler(const Tavik_Matrix_3x3& matrix) {
    // Looking straight up or down, yaw and roll turn about the same axis and only their
    // combination can be read back. It all goes into yaw and roll becomes 0. The two tests also
    // catch a sine that rounding pushed past 1, for which asin has no answer.
    const float sinePitch = -matrix.m[1][2];
    if (sinePitch >= 1.0f) {
        return Tavik_Euler_3(0.5f * kPi, std::atan2(matrix.m[0][1], matrix.m[2][1]), 0.0f);
    }
    if (sinePitch <= -1.0f) {
        return Tavik_Euler_3(-0.5f * kPi, std::atan2(-matrix.m[2][0], matrix.m[0][0]), 0.0f);
    }
    return Tavik_Euler_3(std::asin(sinePitch), std::atan2(matrix.m[0][2], matrix.m[2][2]),
                         std::atan2(matrix.m[1][0], matrix.m[1][1]));
}

// The trace method, as the engine's quaternion does it.
Tavik_Matrix_3x3 KX_GameCamera::QuaternionToMatrix(const Tavik_Quat& q) { return q.ToMatrix(); }

Tavik_Quat KX_GameCamera::MatrixToQuaternion(const Tavik_Matrix_3x3& matrix) {
    return Tavik_Quat::FromRotationMatrix(matrix);
}

// Moves current half of the remaining way to target on each call, so 40 degrees shrink to 20, then
// 10, then 5. The per-frame callers get their smoothing from repeating this.
void KX_GameCamera::HalfwaySlerp(Tavik_Quat& current, const Tavik_Quat& target) {
    float d = target.Dot(current);
    float w2Sign = 1.0f;
    // A quaternion and its negative are the same rotation. With a negative dot product the sign of
    // current is turned, so the blend takes the shorter way round.
    if (d <= 0.0f) {
        w2Sign = -1.0f;
        d = -d;
    }
    float w1 = 0.5f;
    float w2 = 0.5f;
    if (d < kSlerpFlat) {
        const float theta = std::acos(d);
        // The slerp weights at the halfway point are equal. For an angle of 90 degrees both are
        // 0.7071, which keeps the length at 1.
        w1 = w2 = std::sin(0.5f * theta) / std::sin(theta);
    }
    w2 *= w2Sign;
    Tavik_Quat blended(w1 * target.x + w2 * current.x, w1 * target.y + w2 * current.y,
                       w1 * target.z + w2 * current.z, w1 * target.w + w2 * current.w);
    const float lengthSquared = blended.LengthSquared();
    // Too short to normalise: current stays as it was.
    if (lengthSquared <= kSmallestSquare) {
        return;
    }
    const float scale = 1.0f / std::sqrt(lengthSquared);
    current.Set(blended.x * scale, blended.y * scale, blended.z * scale, blended.w * scale);
}

// Game type 1 follows the multiplayer rule, the others the cheat. Code that turns the view from a
// screen position must ask this and reverse its yaw.
bool KX_GameCamera::IsWorldMirrored() {
    if (KX_Settings::s_eGameType == 1) {
        return KX_GameRules::s_bMPMirrorWorld;
    }
    return KX_CheatSystem::s_abCheatStatus[kMirrorCheat];
}

// Opaque from 1.3 on and invisible up to 0.45. In between the share is squared, so the body thins
// out quickly: at 0.875 the share is 0.5 and the fade 0.25.
float KX_GameCamera::FadeForDistance(float distance) {
    if (distance >= 1.3f) {
        return 1.0f;
    }
    const float fade = Clamp01((distance - 0.45f) / 0.85f);
    return fade * fade;
}

// While one of these slots plays, UpdatePlayerPosition leaves the tracked position and the
// vertical offset alone, so the view does not follow what the animation does to the character's
// position.
bool KX_GameCamera::IsTrackingFrozenSlot(uint32_t slot) {
    return (slot >= 47 && slot <= 54) || (slot >= 88 && slot <= 90) || slot == 101 || (slot >= 111 && slot <= 114);
}

bool KX_GameCamera::IsTallCoverSlot(uint32_t slot) {
    return slot == 26 || slot == 27 || slot == 77 || slot == 89 || slot == 90;
}

// ---- Life cycle ----------------------------------------------------------------------------------------------

KX_GameCamera::KX_GameCamera(uint32_t targetGuid, int32_t cameraIndex)
    : m_uTargetGUID(targetGuid), m_iCameraIndex(cameraIndex) {
    SetUpCollisionObject();
}

KX_GameCamera::~KX_GameCamera() { Tavik_Dynamics_System::ReleaseDynamicsBlock(m_pxCollisionObject); }

// The block comes from a shared pool and may be refused. The camera then works without collision,
// and Restart tries again.
void KX_GameCamera::SetUpCollisionObject() {
    Tavik_Dynamics_System::AllocateDynamicsBlock(m_pxCollisionObject, TAVIK_DYNAMIC_BLOCK_DYNAMIC);
    if (m_pxCollisionObject == nullptr) {
        return;
    }
    m_pxCollisionObject->SetCollisionObject(&g_xCameraCollBox);
    // Both flags rest on the box outside a sweep; UpdateDynamics lifts the inactive one while it
    // moves the box and sets it again after.
    m_pxCollisionObject->AddFlags(kInactive | kIgnoreObjects);
}

void KX_GameCamera::Restart() {
    if (m_pxCollisionObject == nullptr) {
        SetUpCollisionObject();
    }
    // The next Update jumps to its target values instead of smoothing from wherever the camera was
    // before.
    m_bSnap = true;
    m_bHoldPosition = false;
    m_fSmoothedSpeed = 0.0f;
}

// Gives the collision block back while the camera object itself lives on; Restart makes the camera
// usable again.
void KX_GameCamera::Shutdown() {
    for (Shake& shake : m_axShakes) {
        shake.m_bActive = false;
    }
    Tavik_Dynamics_System::ReleaseDynamicsBlock(m_pxCollisionObject);
}

void KX_GameCamera::MakeEngineCameraCurrent() const {
    // A camera without an engine camera of its own must not index the engine's array; the current
    // engine camera is then left as it is.
    if (m_iCameraIndex < 0 || m_iCameraIndex >= static_cast<int32_t>(Tavik_Camera::kNumCameras)) {
        return;
    }
    Tavik_Camera::SetCurrentCamera(static_cast<uint32_t>(m_iCameraIndex));
}

void KX_GameCamera::SetEntityToIgnore(uint32_t guid) {
    // The engine call acts on whichever camera is current, so this camera's own has to be selected
    // first.
    MakeEngineCameraCurrent();
    Tavik_Camera::SetEntityToIgnore(guid);
}

uint32_t KX_GameCamera::GetEntityToIgnore() const {
    MakeEngineCameraCurrent();
    return Tavik_Camera::s_pxCurrentCamera != nullptr ? Tavik_Camera::s_pxCurrentCamera->m_uEntityToIgnore : 0;
}

// ---- Mode and orientation ------------------------------------------------------------------------------------

void KX_GameCamera::SetMode(uint32_t mode) {
    // Changing the mode snaps, because the smoothed values belong to the view being left. Setting
    // the running mode again does not cause a jump.
    if (mode != m_uMode) {
        m_bSnap = true;
    }
    const uint32_t previous = m_uMode;
    // Third person is stored as the aim mode, which is why Update has no case for it.
    m_uMode = mode == MODE_THIRD_PERSON ? static_cast<uint32_t>(MODE_AIM) : mode;
    m_bHoldPosition = false;
    if (m_uMode != previous) {
        KX_Connection::Log(kModeLogFlags, u"Camera %d: mode %d", static_cast<int>(m_iCameraIndex),
                           static_cast<int>(m_uMode));
    }
    switch (m_uMode) {
        case MODE_FIRST_PERSON:
            // The view sits at the character's eyes, so the character itself is left out of this
            // camera's picture.
            SetEntityToIgnore(m_uTargetGUID);
            break;
        case MODE_SENTRY_GUN: {
            const KX_ClientEntity_GunEmplacement* const emplacement =
                KX_ClientEntity_GunEmplacement::FindEntity(m_uTargetGUID);
            // The mode stays set without its emplacement; UpdateSentryGunCamera does nothing until
            // one is found.
            if (emplacement == nullptr) {
                break;
            }
            if (emplacement->ShouldHidePlayer()) {
                SetEntityToIgnore(emplacement->GetUserGUID());
            }
            // The view starts along the emplacement's base direction. Matrix, target quaternion
            // and Euler angles are set together, because edge pushing and clamping go on from the
            // angles.
            m_xOrientation = emplacement->GetBaseOrientation();
            m_xTargetQuaternion = MatrixToQuaternion(m_xOrientation);
            m_xEuler = MatrixToEuler(m_xOrientation);
            break;
        }
        case MODE_FOLLOW_ENTITY:
            // Shakes begun in the earlier view are dropped; new ones can still start in this mode.
            for (Shake& shake : m_axShakes) {
                shake.m_bActive = false;
            }
            SetEntityToIgnore(0);
            break;
        default:
            SetEntityToIgnore(0);
            break;
    }
}

void KX_GameCamera::SetQuaternion(const Tavik_Quat& orientation, bool snapNow) {
    m_xTargetQuaternion = orientation;
    if (snapNow || m_bSnap) {
        // With both quaternions equal HalfwaySlerp has nothing left to blend, so the view is there
        // at once.
        m_xQuaternion = orientation;
    }
    // The steered modes build their matrix from the Euler angles: the owner steers through here.
    m_xEuler = MatrixToEuler(QuaternionToMatrix(orientation));
}

// Takes the target quaternion, not the smoothed one, so the matrix shows the final orientation
// without waiting for the blend.
void KX_GameCamera::RegenerateOrientationMatrix() {
    m_xOrientation = QuaternionToMatrix(m_xTargetQuaternion);
    m_xEuler = MatrixToEuler(m_xOrientation);
}

// ---- The frame -----------------------------------------------------------------------------------------------

void KX_GameCamera::Update() {
    // The static Tavik_Camera calls below, and the projection in the locked view, all work on the
    // current camera.
    MakeEngineCameraCurrent();
    switch (m_uMode) {
        case MODE_FIRST_PERSON:
            UpdateFirstPersonCamera();
            break;
        case MODE_SENTRY_GUN:
            UpdateSentryGunCamera();
            break;
        case MODE_SPECTATOR:
            UpdateSpectatorCamera();
            break;
        case MODE_RESPAWN:
            UpdateRespawnCamera();
            break;
        case MODE_FOLLOW_ENTITY:
            UpdateFollowEntityCamera();
            break;
        case MODE_AIM:
            UpdateAimCamera();
            break;
        case MODE_LOCKED:
            UpdateLockedCamera();
            break;
        default:
            break;
    }
    // Runs after the mode function because it adds to the finished matrix. The Euler angles and
    // quaternions stay unshaken, so the views that rebuild their matrix from them do not gather up
    // shake from frame to frame.
    ApplyShakes();
    if (m_iCameraIndex >= 0 && m_iCameraIndex < static_cast<int32_t>(Tavik_Camera::kNumCameras)) {
        Tavik_Camera::SetPosition(m_xPosition);
        Tavik_Camera::SetOrientation(m_xOrientation);
        // Must come before UpdateFOV, which takes its aspect ratio from the viewing area set here.
        UpdateViewingArea();
        UpdateFOV();
    }
    // Cleared last: the mode functions and InterpolatePos read it during the frame, so a snap
    // lasts for exactly one Update.
    m_bSnap = false;
}

void KX_GameCamera::ApplyShakes() {
    for (Shake& shake : m_axShakes) {
        if (!shake.m_bActive) {
            continue;
        }
        shake.Update(&m_xPosition);
        // Update may have just ended the shake, and an ended one adds no angles.
        if (shake.m_bActive) {
            // Multiplied on the right, so the shake turns about the camera's own axes whichever
            // way it faces.
            m_xOrientation = m_xOrientation * EulerToMatrix(shake.GetAngles());
        }
    }
}

void KX_GameCamera::UpdateViewingArea() {
    Tavik_Camera::SetViewingArea(GetSplitScreenViewingArea(static_cast<uint32_t>(m_iCameraIndex)));
}

Tavik_ViewingArea KX_GameCamera::GetSplitScreenViewingArea(uint32_t index) {
    const uint32_t players = KX_Settings::s_uNumberOfLocalPlayers;
    Tavik_ViewingArea area;
    // Stacked halves: index 1 gets y = 0.5 with width 1 and height 0.5.
    if (players == 2) {
        area.m_fWidth = 1.0f;
        area.m_fHeight = 0.5f;
        area.m_fY = 0.5f * static_cast<float>(index);
    } else if (players == 3) {
        area.m_fHeight = 0.5f;
        // The first player has the full-width upper half; the other two share the lower one, with
        // index 2 on the right.
        if (index == 0) {
            area.m_fWidth = 1.0f;
        } else {
            area.m_fWidth = 0.5f;
            area.m_fX = index == 2 ? 0.5f : 0.0f;
            area.m_fY = 0.5f;
        }
    } else if (players == 4) {
        area.m_fWidth = 0.5f;
        area.m_fHeight = 0.5f;
        // Bit 0 picks the column and bit 1 the row: index 3 gives x = 0.5 and y = 0.5.
        area.m_fX = (index & 1u) != 0 ? 0.5f : 0.0f;
        area.m_fY = index < 2 ? 0.0f : 0.5f;
    }
    // The first profile's layout counts for all views. Swapping the axes turns index 1 of two
    // players from y = 0.5, 1 by 0.5, into x = 0.5, 0.5 by 1. Four quarters are the same shape
    // either way, so they are left out.
    if (players < 4) {
        const KX_PlayerProfile* const profile = KX_Settings::GetPlayerProfile(0);
        if (profile != nullptr && profile->m_ucSplitScreenLayout != 0) {
            // Side by side instead of stacked.
            std::swap(area.m_fWidth, area.m_fHeight);
            std::swap(area.m_fX, area.m_fY);
        }
    }
    return area;
}

float KX_GameCamera::GetStandardFOV() {
    bool tall = false;
    if (Tavik_Camera::s_pxCurrentCamera != nullptr) {
        const Tavik_ViewingArea& area = Tavik_Camera::s_pxCurrentCamera->m_xViewingArea;
        // Side-by-side halves give 0.5 / 1 = 0.5 and count as tall, which on a widescreen takes 65
        // degrees instead of 75. The height is tested first to avoid dividing by 0.
        tall = area.m_fHeight > 0.0f && area.m_fWidth / area.m_fHeight < 1.0f;
    }
    return dbg_aafFOVs[Tavik_Camera::s_bIsWidescreen ? 1 : 0][tall ? 1 : 0] * kDegreesToRadians;
}

void KX_GameCamera::UpdateFOV() {
    const float standard = GetStandardFOV();
    // The standard field of view is shared by the engine, so just the first camera sets it.
    if (m_iCameraIndex == 0) {
        Tavik_Camera::SetStandardFOV(standard);
    }
    // Sized so that the zoom goes from 1 to kLockedZoomLevel in kZoomTime seconds of game time.
    const float step = (kLockedZoomLevel - 1.0f) * Tavik_Timers::s_fGameTime / kZoomTime;
    if (m_uMode == MODE_LOCKED) {
        const KX_ClientActor_Player* const player = FindFollowedPlayer();
        const KX_Weapon* const weapon = player != nullptr ? player->GetWeapon() : nullptr;
        if (weapon != nullptr && weapon->GetType() == kRifleNormalType &&
            player->HasChipBeenInstalled(KX_BIOCHIP_DODEZA) && weapon->GetAutoAimTarget() != kGuidNone) {
            // Zooms in only while the weapon holds an auto-aim target. When the target is lost in
            // this mode the zoom stays where it is; leaving the mode eases it back.
            m_fZoom = std::min(std::max(m_fZoom + step, 1.0f), kLockedZoomLevel);
        }
    } else if (m_uMode != MODE_FIRST_PERSON) {
        // Eases back to 1. First person is left out, so a zoom set for that view is not undone
        // here.
        m_fZoom = std::min(std::max(m_fZoom - step, 1.0f), kLockedZoomLevel);
    }
    const Tavik_ViewingArea& area = Tavik_Camera::s_pxCurrentCamera->m_xViewingArea;
    if (area.m_fHeight <= 0.0f || m_fZoom == 0.0f) {
        // No aspect to speak of: the field of view stays as it was.
        return;
    }
    // Zoom divides the angle: 75 degrees at a zoom of 2 become 37.5.
    Tavik_Camera::SetHorizontalFieldOfView(standard / m_fZoom, area.m_fWidth / area.m_fHeight);
}

// ---- Collision sweep -----------------------------------------------------------------------------------------

void KX_GameCamera::UpdateDynamics(const Tavik_Vector_3& from, const Tavik_Vector_3& to, Tavik_Vector_3* out) {
    // Without a collision box the camera goes straight to the wanted place, through walls if need
    // be and without distance smoothing.
    if (m_pxCollisionObject == nullptr) {
        *out = to;
        return;
    }
    Tavik_Dynamic_Object* const box = m_pxCollisionObject;
    const Tavik_Vector_3 displacement = to - from;
    const float distance = displacement.Length();
    // A zero distance gives a zero direction instead of a division by 0, and the result is then
    // the start point.
    const Tavik_Vector_3 direction = distance > 0.0f ? displacement * (1.0f / distance) : Tavik_Vector_3();

    box->SetPosition(from);
    box->SetDisplacement(displacement);
    box->SetDistanceLeftToMove(distance);
    // The box is live only between here and the flag set at the end. An early return added in
    // between would leave it colliding with the world.
    box->ClearFlags(kInactive);
    // Several of the calls below take no object and work on this global, so it must be set before
    // them and cleared afterwards.
    Tavik_Dynamics_System::s_pxCurrentlyUpdatingObject = static_cast<Tavik_Dynamic_DynamicObject*>(box);
    Tavik_Dynamics_System::MakeDynamicBoundingBoxForObject(box);
    Tavik_Dynamics_System::MakeStaticObjectList(box);
    Tavik_Dynamics_System::MakeExternalControlObjectList(box);
    // Polygons of an earlier sweep are thrown out before the three searches fill the list for this
    // path; MoveObject tests against what they found.
    Tavik_Dynamics_System::EmptyCollisionPolys();
    Tavik_Dynamics_System::FindLandscapePolygonsInObjectsPath();
    Tavik_Dynamics_System::FindStaticObjectPolygonsInObjectsPath(box);
    Tavik_Dynamics_System::FindExternalControlObjectPolygonsInObjectsPath(box);

    const auto moveOn = [box](bool last) {
        // Ends when MoveObject returns true, when no distance is left, or after 24 moves. Passing
        // in the first move's result means a finished box is not moved again.
        for (uint32_t move = 0; move < kMaxExtraMoves && box->GetDistanceLeftToMove() != 0.0f && !last; ++move) {
            last = Tavik_Dynamics_System::MoveObject(box);
        }
    };
    const bool first = Tavik_Dynamics_System::MoveObject(box);
    const KX_ClientActor_Player* const player = FindFollowedPlayer();
    const Tavik_Dynamic_Object* const body = player != nullptr ? player->GetClientBody() : nullptr;
    // Needs the followed player's body to be inactive as well as a first move that ended on the
    // landscape; otherwise a touch at the start is treated as an ordinary stop.
    const bool startedInside =
        body != nullptr && body->HasFlags(kInactive) && first && Tavik_Dynamics_System::s_bLandscapeInterference;
    if (!startedInside) {
        moveOn(first);
    } else {
        // The box touched the level at once: when the first unit of the way is clear, start there.
        Tavik_LOS_InputData input;
        // A line of sight test over one unit, ignoring the followed target, which would otherwise
        // block its own camera.
        input.Initialise(from, direction, m_uTargetGUID, 1.0f, false, 0x4u);
        Tavik_LOS_OutputData output;
        output.m_fDistance = input.m_fMaxDistance;
        const Tavik_LOS_OutputData* const result = Tavik_LOS::TestAgainstEverything(input);
        const bool hit = result != nullptr && (result->m_bHitEnvironment || result->m_uEntityGUID != 0);
        if (!hit) {
            const Tavik_Vector_3 start = from + direction;
            box->SetPosition(start);
            box->SetDisplacement(to - start);
            box->SetDistanceLeftToMove((to - start).Length());
            moveOn(false);
        }
    }
    // Only how far the box got is used, not where it slid to. The camera stays on the straight
    // line from start to wanted place, so a wall brings it closer but does not push it sideways.
    InterpolatePos(from, direction, distance, (box->GetPosition() - from).Length(), out);
    Tavik_Dynamics_System::EmptyCandidateLists();
    Tavik_Dynamics_System::s_pxCurrentlyUpdatingObject = nullptr;
    box->AddFlags(kInactive);
}

void KX_GameCamera::InterpolatePos(const Tavik_Vector_3& from, const Tavik_Vector_3& direction, float maximum,
                                   float reached, Tavik_Vector_3* out) {
    float e = 1.0f;
    if (!m_bSnap) {
        // Pulled in fast when something comes between, eased out slowly when it goes.
        const float rate = m_fSmoothedDistance >= reached ? 20.0f : 1.0f;
        e = SmoothingRate(rate, dbg_fPosInterpMinValue, Tavik_Timers::s_fGameTime);
    }
    const float c = e * reached + (1.0f - e) * m_fSmoothedDistance;
    *out = from + direction * c;
    // Kept within the length of the present sweep, so after the offset shrinks the smoothing does
    // not start from beyond the wanted place.
    m_fSmoothedDistance = std::min(c, maximum);
}

// ---- Player views --------------------------------------------------------------------------------------------

KX_ClientActor_Player* KX_GameCamera::FindFollowedPlayer() const {
    return KX_Game_Core::GetLocalPlayerByGUID(m_uTargetGUID);
}

// Shared by the aim and locked views. Gives the point to orbit and the camera's offset from it,
// and sets m_xFocus, from which the collision sweep starts. False means the player is gone and the
// caller must leave the camera alone.
bool KX_GameCamera::UpdatePlayerPosition(Tavik_Vector_3& pivot, Tavik_Vector_3& offset) {
    KX_ClientActor_Player* const player = FindFollowedPlayer();
    if (player == nullptr) {
        return false;
    }
    const float dt = Tavik_Timers::s_fGameTime;
    const Tavik_Vector_3 position = player->GetCurrentPosition();
    if (player->GetHealth() <= 0.0f) {
        Tavik_Vector_3 body = position;
        player->GetRagdollPosition(body);
        // A dead player is followed by the ragdoll, with the pivot 0.75 above it. Tracking,
        // smoothing and the speed-based distance are skipped.
        pivot = body + Tavik_Vector_3(0.0f, -kDeadPivotHeight, 0.0f);
        offset = m_xPlayerOffset;
        return true;
    }

    const uint32_t slot = player->GetPrimaryAnim();
    const bool tracking = !IsTrackingFrozenSlot(slot);
    if (tracking) {
        // After a mode change or restart the old tracked point may be far away, so it is replaced
        // outright.
        if (m_bSnap) {
            m_xTrackedPosition = position;
        } else {
            m_xTrackedPosition.x = position.x;
            m_xTrackedPosition.z = position.z;
            // Exact height is kept only for a player riding something and off the floor for at
            // most 0.5 seconds; a lagging height would make the view drift against a moving lift.
            // Otherwise the limit is 6 units a second, so at 1/60 second a step of 0.5 takes five
            // frames.
            if (player->m_uParentDynamicsGUID == kGuidNone || player->GetTimeOffFloor() > kAirborneTrackingDelay) {
                // Height follows at a limited pace, so steps and small jumps do not jolt the view.
                const float gap = position.y - m_xTrackedPosition.y;
                const float most = kTrackingClimbRate * dt;
                m_xTrackedPosition.y += std::min(std::max(gap, -most), most);
            } else {
                m_xTrackedPosition.y = position.y;
            }
        }
    }

    Tavik_Vector_3 eyes;
    bool eyesFound = false;
    const KX_Animation_Posable* const animation = player->GetPosableAnimation();
    if (tracking && animation != nullptr) {
        Tavik_Vector_3 marker;
        if (animation->GetMarkerLocation(kEyesMarker, &marker, nullptr, false)) {
            eyesFound = true;
            eyes = player->GetCurrentOrientation() * marker;
            m_xFocus = m_xTrackedPosition + eyes;
            // Only the height of the eyes is used for the focus. Their sideways sway would swing
            // the camera with each animation; it is kept in eyes for the kill move below.
            m_xFocus.x = m_xTrackedPosition.x;
            m_xFocus.z = m_xTrackedPosition.z;
            if (const Tavik_Dynamic_Object* const body = player->GetClientBody()) {
                // Keep the eyes inside the body's box, a little in from its sides.
                const Tavik_Bounding_Box& box = body->GetBoundingBox();
                const Tavik_Vector_3 inset(0.1f, 0.2f, 0.1f);
                const Tavik_Vector_3 low = box.GetMin() + inset;
                const Tavik_Vector_3 high = box.GetMax() - inset;
                for (int axis = 0; axis < 3; ++axis) {
                    // An axis too narrow for the inset has crossed limits, and its value is left
                    // unclamped.
                    if (low[axis] <= high[axis]) {
                        m_xFocus[axis] = std::min(std::max(m_xFocus[axis], low[axis]), high[axis]);
                    }
                }
            }
        }
    }
    if (!eyesFound) {
        eyes = Tavik_Vector_3();
        // The orientation here is still last frame's, since PlaceSteeredCamera rebuilds it later.
        m_xFocus = OffsetFocus(m_xTrackedPosition, m_xTargetOffset, m_xOrientation);
    }

    if (tracking) {
        // With y pointing down, a focus 1.5 or more above the feet is at or below -1.5 and counts
        // as tall. The pivot then eases towards 2.0 above the feet, otherwise 1.5, so crouching
        // lowers the view gradually.
        const bool tall = m_xFocus.y - m_xTrackedPosition.y <= -1.5f || IsTallCoverSlot(slot);
        const float height = tall ? -2.0f : -1.5f;
        const float rate = m_bSnap ? 1.0f : SmoothingRate(2.0f, 0.01f, dt);
        m_fVerticalOffset += rate * (height - m_fVerticalOffset);
    }

    pivot = m_xTrackedPosition;
    pivot.y += m_fVerticalOffset;
    // In a kill move the animation carries the head away from the character's position, so the
    // pivot follows the eyes sideways too. Without the marker eyes is zero and adds nothing.
    if (player->IsKillMoveParticipant()) {
        pivot.x += eyes.x;
        pivot.z += eyes.z;
    }
    // Leaning out of cover: orbit the point the player looks round the wall from.
    pivot += player->GetPeekShift();
    offset = m_xPlayerOffset;

    float speed = 0.0f;
    if (static_cast<uint32_t>(player->GetPlayerState()) == kPlantingState) {
        // Planting uses a fixed speed instead of the body's, which settles the camera at 0.5 + 0.5
        // * 4.5 / 6 = 0.875 of its distance.
        speed = kPlantingSpeed;
    } else if (const Tavik_Dynamic_Object* const body = player->GetClientBody()) {
        speed = body->GetLinVelocity().Length();
    }
    if (player->IsHugging()) {
        // In cover the camera goes to its closest distance at once. While vaulting the smoothed
        // speed is left as it is, so the burst of movement does not push the camera out.
        m_fSmoothedSpeed = 0.0f;
    } else if (!player->IsVaulting()) {
        float difference = speed - m_fSmoothedSpeed;
        if (difference < 0.0f) {
            difference *= kSlowingShare;
        }
        m_fSmoothedSpeed += difference * SmoothingRate(2.0f, 0.01f, dt);
    }
    const float share = Clamp01(m_fSmoothedSpeed / kFullDistanceSpeed);
    // Only the distance behind the player scales. A smoothed speed of 3 gives a share of 0.5 and
    // so 0.75 of the offset; from 6 on it is the full offset.
    offset.z *= dbg_fCameraPullInMinScale + (1.0f - dbg_fCameraPullInMinScale) * share;
    return true;
}

void KX_GameCamera::PlaceSteeredCamera(KX_ClientActor_Player* player, const Tavik_Vector_3& pivot,
                                       const Tavik_Vector_3& offset) {
    // Here the Euler angles lead. Both quaternions are derived from them, so a change to a blended
    // view starts from the direction now on screen.
    m_xOrientation = EulerToMatrix(m_xEuler);
    const Tavik_Vector_3 wanted = pivot + m_xOrientation * offset;
    m_xQuaternion = MatrixToQuaternion(m_xOrientation);
    m_xTargetQuaternion = m_xQuaternion;
    // A held camera keeps its place but still turns, and the body's fade is still updated.
    if (!m_bHoldPosition) {
        UpdateDynamics(m_xFocus, wanted, &m_xPosition);
    }
    ApplyFade(player);
}

void KX_GameCamera::ApplyFade(KX_ClientActor_Player* player) const {
    // The player draws its body (late, see-through) with this factor.
    player->m_fWeaponRenderAlpha = FadeForDistance((m_xFocus - m_xPosition).Length());
}

void KX_GameCamera::UpdateAimCamera() {
    Tavik_Vector_3 pivot;
    Tavik_Vector_3 offset;
    // Once this succeeds the lookup below finds the same player, which is why the pointer is used
    // without a check.
    if (!UpdatePlayerPosition(pivot, offset)) {
        return;
    }
    KX_ClientActor_Player* const player = FindFollowedPlayer();
    if (player->GetHealth() > 0.0f && !IsHoldingZovadaz(*player)) {
        UpdateEdgePushing();
    }
    // Pitch stops at 45 degrees up or down. Yaw is only wrapped into one turn starting at -pi, so
    // it can go round freely without growing.
    m_xEuler.x = std::min(std::max(m_xEuler.x, -kQuarterPi), kQuarterPi);
    m_xEuler.y = Tavik_Maths::WrapAngle(m_xEuler.y, -kPi);
    PlaceSteeredCamera(player, pivot, offset);
}

void KX_GameCamera::UpdateLockedCamera() {
    Tavik_Vector_3 pivot;
    Tavik_Vector_3 offset;
    if (!UpdatePlayerPosition(pivot, offset)) {
        return;
    }
    KX_ClientActor_Player* const player = FindFollowedPlayer();
    const KX_Weapon* const weapon = player->GetWeapon();
    Tavik_Vector_3 target;
    if (weapon != nullptr && weapon->GetType() == kRifleNormalType && player->HasChipBeenInstalled(KX_BIOCHIP_DODEZA) &&
        weapon->GetAutoAimTargetPosition(target)) {
        // The view slides towards the target, faster the farther it is from the centre of the picture.
        const float rate = 4.0f * Tavik_Timers::s_fGameTime;
        // Replaces target with its screen position, where 0.5 is the middle and y grows downwards.
        // The picture is last frame's, as this frame's camera is not set yet.
        Tavik_Camera::ProjectWorldCoordsToScreenSpace(target, false);
        m_xEuler.x -= (target.y - 0.5f) * rate;
        // A target at x = 0.75 with a frame of 0.05 seconds turns the view by 0.25 * 0.2 = 0.05
        // radians. The turn shrinks as the target nears the centre.
        const float turn = (target.x - 0.5f) * rate;
        m_xEuler.y += IsWorldMirrored() ? -turn : turn;
    }
    PlaceSteeredCamera(player, pivot, offset);
}

void KX_GameCamera::UpdateFirstPersonCamera() {
    KX_ClientActor_Player* const player = FindFollowedPlayer();
    if (player == nullptr) {
        return;
    }
    HalfwaySlerp(m_xQuaternion, m_xTargetQuaternion);
    m_xOrientation = QuaternionToMatrix(m_xQuaternion);
    // Eye heights above the feet: 1.85 standing and 1.4 crouched, with the change smoothed so that
    // crouching does not jerk the view.
    const float height = player->IsCrouched() ? -1.4f : -1.85f;
    const float rate = m_bSnap ? 1.0f : SmoothingRate(8.0f, 0.01f, Tavik_Timers::s_fGameTime);
    m_fVerticalOffset += rate * (height - m_fVerticalOffset);
    const Tavik_Vector_3 position = player->GetCurrentPosition();
    m_xPosition = position + m_xEyeOffset;
    m_xPosition.y += m_fVerticalOffset;
    // Not used for this view, but kept current: if the next view begins in a frozen slot,
    // UpdatePlayerPosition does not set the tracked position and uses this one.
    m_xTrackedPosition = position;
    if (player->IsSniping() && player->IsHugging()) {
        // Sniping from cover: the scope sits where the lean out puts the eye.
        m_xPosition += player->GetPeekShift();
    }
}

bool KX_GameCamera::IsHoldingZovadaz(const KX_ClientActor_Player& player) {
    // A player using a Zovadaz emplacement aims it through the launcher's own lock-on, not by pushing the
    // view at the edges of the screen.
    if ((player.m_uPlayerFlags & KX_ClientActor_Player::kFlagUseRequested) == 0) {
        return false;
    }
    const KX_ClientEntity_GunEmplacement* const emplacement =
        KX_ClientEntity_GunEmplacement::FindEntity(player.GetBiochipVolumeGUID());
    return emplacement != nullptr && emplacement->GetClassification() == KX_ClientEntity_GunEmplacement::kClassZovadaz;
}

void KX_GameCamera::UpdateEdgePushing() {
    uint32_t playerGuid = m_uTargetGUID;
    // In this mode the target is the emplacement, so the aim and sensitivity have to come from the
    // player using it. With nobody there the view is not pushed.
    if (m_uMode == MODE_SENTRY_GUN) {
        const KX_ClientEntity_GunEmplacement* const emplacement =
            KX_ClientEntity_GunEmplacement::FindEntity(m_uTargetGUID);
        playerGuid = emplacement != nullptr ? emplacement->GetUserGUID() : kGuidNone;
    }
    const KX_ClientActor_Player* const player = KX_Game_Core::GetLocalPlayerByGUID(playerGuid);
    if (player == nullptr || player->IsKillMoveParticipant()) {
        return;
    }
    const float dt = Tavik_Timers::s_fGameTime;
    Tavik_Vector_2 aim;
    player->GetAimPosition(aim, true);

    float verticalSpeed = 1.0f;
    float horizontalSpeed = 1.0f;
    float boxHeight = 0.6f;
    float boxWidth = 0.6f;
    if (const KX_PlayerProfile* const profile = player->GetProfile()) {
        verticalSpeed = profile->m_fVerticalSensitivity;
        horizontalSpeed = profile->m_fHorizontalSensitivity;
        boxHeight = profile->m_fVerticalDeadZone;
        boxWidth = profile->m_fHorizontalDeadZone;
    }
    // The dead zone is centred, so the margin is what is left on each side: a width of 0.6 leaves
    // 0.2.
    const float marginX = 0.5f * (1.0f - boxWidth);
    const float marginY = 0.5f * (1.0f - boxHeight);

    // A box as large as the screen leaves no margin to push into: that axis does not turn.
    float pushX = 0.0f;
    if (marginX > 0.0f) {
        if (aim.x < marginX) {
            // The push runs from 0 at the dead zone's edge to -1 at the screen's edge. With a
            // margin of 0.2, an aim of 0.05 gives -0.75.
            pushX = -(marginX - aim.x) / marginX;
        } else if (aim.x > 1.0f - marginX) {
            pushX = (aim.x - (1.0f - marginX)) / marginX;
        }
    }
    // The timer restarts whenever the push is not above three quarters, so the boost needs an
    // unbroken hard push.
    if (std::fabs(pushX) <= 0.75f) {
        m_fEdgePushTime = 0.0f;
    } else {
        m_fEdgePushTime += dt;
        if (m_fEdgePushTime > 0.2f) {
            // After 0.2 seconds the turn speeds up steadily, reaching 2.5 times after 1.2 seconds
            // and staying there.
            pushX *= 1.0f + std::min(1.5f * (m_fEdgePushTime - 0.2f), 1.5f);
        }
    }
    // Capped at 7.5 radians a second after boost and sensitivity. The mirror reversal follows the
    // symmetric cap, so the limit is the same both ways.
    float yawRate = std::min(std::max(pushX * horizontalSpeed * 2.0f, -7.5f), 7.5f);
    if (IsWorldMirrored()) {
        yawRate = -yawRate;
    }
    m_xEuler.y += yawRate * dt;

    // An aim near the top gives a positive push, which raises the pitch. The vertical axis has no
    // boost and no mirror reversal.
    float pushY = 0.0f;
    if (marginY > 0.0f) {
        if (aim.y < marginY) {
            pushY = (marginY - aim.y) / marginY;
        } else if (aim.y > 1.0f - marginY) {
            pushY = -(aim.y - (1.0f - marginY)) / marginY;
        }
    }
    m_xEuler.x += pushY * verticalSpeed * dt;
}

// ---- Emplacement and scripted views --------------------------------------------------------------------------

void KX_GameCamera::UpdateSentryGunCamera() {
    KX_ClientEntity_GunEmplacement* const emplacement = KX_ClientEntity_GunEmplacement::FindEntity(m_uTargetGUID);
    if (emplacement == nullptr) {
        return;
    }
    // The starting orientation for all classes. The side gun and the machine guns replace it when
    // ClampToEmplacementLimits rebuilds the matrix from the Euler angles.
    m_xOrientation = emplacement->GetPhysicalOrientation();
    Tavik_Vector_3 pivot;
    switch (emplacement->GetClassification()) {
        case KX_ClientEntity_GunEmplacement::kClassFlakCannon: {
            // Turns with the cannon's yaw, not its pitch.
            const Tavik_Euler_3& aim = emplacement->GetAimAngles();
            const Tavik_Matrix_3x3 turn =
                emplacement->GetBaseOrientation() * EulerToMatrix(Tavik_Euler_3(0.0f, aim.y, aim.z));
            emplacement->GetCameraPivotPosition(pivot);
            m_xPosition = pivot + turn * Tavik_Vector_3(0.0f, -1.8f, -2.5f);
            break;
        }
        case KX_ClientEntity_GunEmplacement::kClassHellCannon:
            emplacement->GetCameraPivotPosition(m_xPosition);
            break;
        case KX_ClientEntity_GunEmplacement::kClassVirudSideGun: {
            const Tavik_Euler_3& input = emplacement->GetRotationInput();
            // The gun's own rotation input and the edge push are both added before the clamp, so
            // the arc limits hold for their sum. The position comes last because it needs the
            // clamped matrix.
            m_xEuler.x += input.x;
            m_xEuler.y += input.y;
            m_xEuler.z += input.z;
            UpdateEdgePushing();
            emplacement->HandleRotation(m_xEuler);
            ClampToEmplacementLimits(emplacement, false);
            emplacement->GetPivotPosition(pivot);
            m_xPosition = pivot + m_xOrientation * dbg_xVirudSideGunCameraOffset;
            break;
        }
        case KX_ClientEntity_GunEmplacement::kClassZovadaz: {
            emplacement->GetCameraPivotPosition(pivot);
            const Tavik_Vector_3 wanted = pivot + m_xOrientation * Tavik_Vector_3(0.0f, -2.0f, -3.0f);
            // Of the emplacement views this is the one swept for obstacles; it stands 2 above and
            // 3 behind its pivot.
            UpdateDynamics(pivot, wanted, &m_xPosition);
            break;
        }
        default: {
            // The machine guns: the view orbits, lagging the aim by a quarter.
            UpdateEdgePushing();
            ClampToEmplacementLimits(emplacement, true);
            Tavik_Euler_3 base = BaseAngles(emplacement);
            base.y += emplacement->GetYawOffset();
            const Tavik_Euler_3& aim = emplacement->GetAimAngles();
            // The aim angles are relative to the base, so base + 0.75 of the view's turn + 0.25 of
            // the aim gives the orbit. With base 0.2, view 1.0 and aim 0.8 it is 0.2 + 0.6 + 0.2 =
            // 1.0.
            const Tavik_Euler_3 orbit(base.x + 0.75f * (m_xEuler.x - base.x) + 0.25f * aim.x,
                                      base.y + 0.75f * (m_xEuler.y - base.y) + 0.25f * aim.y,
                                      base.z + 0.75f * (m_xEuler.z - base.z) + 0.25f * aim.z);
            emplacement->GetCameraPivotPosition(pivot);
            m_xPosition = pivot + EulerToMatrix(orbit) * m_xEyeOffset;
            break;
        }
    }
}

void KX_GameCamera::ClampToEmplacementLimits(const KX_ClientEntity_GunEmplacement* emplacement, bool keepViewInside) {
    if (emplacement == nullptr) {
        return;
    }
    Tavik_Euler_3 base = BaseAngles(emplacement);
    if (emplacement->GetClassification() == KX_ClientEntity_GunEmplacement::kClassTrainMachineGun) {
        base.y += emplacement->GetRailYawAngle();
    }
    const Tavik_CameraData* const engine = Tavik_Camera::s_pxCurrentCamera;
    // Zero when the picture may overlap the end of the arc; the clamp then stops the centre of the
    // view at the limits.
    const float viewWidth = keepViewInside && engine != nullptr ? 2.0f * engine->m_fHalfHorizontalFOV : 0.0f;
    const float viewHeight = keepViewInside && engine != nullptr ? 2.0f * engine->m_fHalfVerticalFOV : 0.0f;
    // The edge of the picture, not its centre, stops at the end of the arc; an arc narrower than the view
    // keeps the base direction.
    const auto clamp = [](float angle, float baseAngle, float low, float high, float view) {
        if (high - low <= view) {
            return baseAngle;
        }
        // The difference to the base is wrapped before clamping, so an angle on the other side of
        // the pi seam does not jump to the wrong limit. An arc from -1 to 1 with a view of 1.2
        // allows -0.4 to 0.4.
        const float relative = std::min(std::max(Tavik_Maths::WrapAngle(angle - baseAngle, -kPi), low + 0.5f * view), high - 0.5f * view);
        return relative + baseAngle;
    };
    m_xEuler.y = clamp(m_xEuler.y, base.y, emplacement->GetMinYaw(), emplacement->GetMaxYaw(), viewWidth);
    m_xEuler.x = clamp(m_xEuler.x, base.x, emplacement->GetMinElevation(), emplacement->GetMaxElevation(), viewHeight);
    // The matrix must follow the clamped angles, as the callers place the camera with it or leave
    // it as the final orientation.
    m_xOrientation = EulerToMatrix(m_xEuler);
}

void KX_GameCamera::UpdateSpectatorCamera() {
    const KX_ClientEntity_Actor* const actor = KX_ClientEntity_Actor::s_xList.FindObject(m_uTargetGUID);
    if (actor == nullptr) {
        return;
    }
    HalfwaySlerp(m_xQuaternion, m_xTargetQuaternion);
    m_xOrientation = QuaternionToMatrix(m_xQuaternion);
    const Tavik_Vector_3 position = actor->GetCurrentPosition();
    Tavik_Vector_3 focus;
    const KX_Animation_Posable* const animation = actor->GetPosableAnimation();
    if (animation != nullptr && animation->GetMarkerLocation(kEyesMarker, &focus, nullptr, true)) {
        // The height comes from the eyes but the place from the actor, so the focus does not sway
        // with the animation.
        focus.x = position.x;
        focus.z = position.z;
    } else {
        focus = OffsetFocus(position, m_xTargetOffset, m_xOrientation);
    }
    if (!(actor->GetPrimaryAnim() >= 47 && actor->GetPrimaryAnim() <= 54)) {
        m_xTrackedPosition = position;
    }
    const Tavik_Vector_3 wanted = focus + m_xOrientation * m_xPlayerOffset;
    UpdateDynamics(focus, wanted, &m_xPosition);
    const float distance = (m_xPosition - focus).Length();
    if (distance < kSpectatorMinDistance) {
        // Pulled in close, the view rises to look over the actor.
        m_xPosition.y -= 0.5f * (kSpectatorMinDistance - distance);
    }
}

void KX_GameCamera::UpdateRespawnCamera() {
    const KX_ClientActor_Player* const player = KX_ClientActor_Player::s_xList.FindObject(m_uTargetGUID);
    if (player == nullptr) {
        return;
    }
    HalfwaySlerp(m_xQuaternion, m_xTargetQuaternion);
    m_xOrientation = QuaternionToMatrix(m_xQuaternion);
    // The camera stands at a point kept by the player and only turns from there; nothing is swept.
    m_xPosition = player->m_xRespawnFocus;
    // In multiplayer the view turns to the pod's passenger, or to the pod itself when it has no such
    // marker; without a pod it keeps the orientation its owner gave it.
    const Tavik_Animation* const pod = player->GetDropPodAnimation();
    if (pod == nullptr) {
        return;
    }
    Tavik_Vector_3 lookAt = player->GetDropPodPosition();
    Tavik_Vector_3 passenger;
    if (pod->GetMarkerLocationFromHash(KX_ClientActor_Tolvo::kDropPodPassenger, &passenger, nullptr, false)) {
        lookAt = passenger + player->GetCurrentPosition();
    }
    // Without a distance there is no direction to look in, so the blended orientation stays.
    if ((lookAt - m_xPosition).LengthSquared() > 0.0f) {
        m_xOrientation = OrientationFromDirection(lookAt - m_xPosition);
    }
}

void KX_GameCamera::UpdateFollowEntityCamera() {
    const Tavik_Entity_Renderable* const entity = Tavik_Entity_Renderable::s_xList.FindObject(m_uTargetGUID);
    if (entity == nullptr) {
        return;
    }
    HalfwaySlerp(m_xQuaternion, m_xTargetQuaternion);
    // The position is left untouched: the camera stays where it was and turns to keep the entity
    // in the middle.
    m_xOrientation = OrientationFromDirection(entity->GetCurrentPosition() - m_xPosition);
}

// ---- Shakes ----------------------------------------------------------------------------------------------------

KX_CameraShake* KX_GameCamera::FreeShakeSlot() {
    for (Shake& shake : m_axShakes) {
        if (!shake.m_bActive) {
            return &shake;
        }
    }
    // No free slot means the new shake is dropped; running ones are not replaced.
    return nullptr;
}

bool KX_GameCamera::AnyCameraWithin(const Tavik_Vector_3& point, float radius) {
    const int32_t count = std::min<int32_t>(Tavik_Camera::s_iNumberOfCameras, Tavik_Camera::kNumCameras);
    const uint32_t previous = Tavik_Camera::s_uCameraIndex;
    bool within = false;
    for (int32_t index = 0; index < count && !within; ++index) {
        Tavik_Camera::SetCurrentCamera(static_cast<uint32_t>(index));
        // Tests all the engine's cameras, not just this one, and a camera exactly at the radius
        // does not count.
        within = (Tavik_Camera::s_pxCurrentCamera->m_xPosition - point).Length() < radius;
    }
    // The caller's camera stays current.
    if (previous < Tavik_Camera::kNumCameras) {
        Tavik_Camera::SetCurrentCamera(previous);
    }
    return within;
}

void KX_GameCamera::StartShake(float amplitude, float frequency, float duration) {
    Shake* const shake = FreeShakeSlot();
    if (shake == nullptr) {
        return;
    }
    *shake = Shake();
    shake->m_bActive = true;
    // Unanchored shakes skip the distance part of KX_CameraShake::Update and are felt at full
    // strength wherever the camera is.
    shake->m_bUnanchored = true;
    shake->m_fAmplitude = amplitude;
    shake->m_fBaseAmplitude = amplitude;
    shake->m_fFrequency = frequency;
    shake->m_fDuration = duration;
}

void KX_GameCamera::StartShake(float amplitude, float frequency, float duration, uint32_t id, float radius) {
    Shake* const shake = FreeShakeSlot();
    if (shake == nullptr) {
        return;
    }
    if (id != kGuidNone) {
        Tavik_Vector_3 anchor;
        // Checked once at the start, to save the slot when no camera is near. After that
        // KX_CameraShake::Update follows the anchor and weakens the shake by distance.
        if (!KX_CameraShake::FindAnchorPosition(id, anchor, true) || !AnyCameraWithin(anchor, radius)) {
            return;
        }
    }
    *shake = Shake();
    shake->m_bActive = true;
    shake->m_fAmplitude = amplitude;
    shake->m_fBaseAmplitude = amplitude;
    shake->m_fFrequency = frequency;
    shake->m_fDuration = duration;
    shake->m_fRadius = radius;
    shake->m_uAnchorID = id;
}

void KX_GameCamera::StartShake(float amplitude, float frequency, float duration, const Tavik_Vector_3& position,
                               float radius) {
    Shake* const shake = FreeShakeSlot();
    if (shake == nullptr || !AnyCameraWithin(position, radius)) {
        return;
    }
    *shake = Shake();
    shake->m_bActive = true;
    shake->m_fAmplitude = amplitude;
    shake->m_fBaseAmplitude = amplitude;
    shake->m_fFrequency = frequency;
    shake->m_fDuration = duration;
    shake->m_fRadius = radius;
    shake->m_xAnchorPosition = position;
}

void KX_GameCamera::StopShake(uint32_t id) {
    for (Shake& shake : m_axShakes) {
        if (id == kAllShakes || shake.m_uAnchorID == id) {
            shake.m_bActive = false;
        }
    }
}

uint32_t KX_GameCamera::GetNumActiveShakes() const {
    uint32_t count = 0;
    for (const Shake& shake : m_axShakes) {
        count += shake.m_bActive ? 1u : 0u;
    }
    return count;
}

// Entities are tried first, then cutscene actors. With startTest set, a cutscene actor without a
// hierarchy is refused, so a shake cannot start on one, though its position is still given later
// on.
bool KX_CameraShake::FindAnchorPosition(uint32_t guid, Tavik_Vector_3& position, bool startTest) {
    if (const Tavik_Entity_Renderable* const entity = Tavik_Entity_Renderable::s_xList.FindObject(guid)) {
        position = entity->GetCurrentPosition();
        return true;
    }
    const Tavik_Cutscene_Actor* const actor = Tavik_Cutscene_System::s_xHandler.FindCutsceneActor(guid);
    if (actor == nullptr) {
        return false;
    }
    if (!actor->IsHierarchyActor()) {
        if (startTest) {
            return false;
        }
        position = actor->GetPosition();
        return true;
    }
    const Tavik_Animation* const animation = static_cast<const Tavik_Cutscene_Actor_Hierarchy*>(actor)->GetAnimation();
    if (animation == nullptr) {
        return false;
    }
    Tavik_Vector_3 marker;
    if (!animation->GetMarkerLocationFromHash(kCutsceneAnchorMarker, &marker, nullptr, false)) {
        // Without the marker the actor's own origin is used.
        marker = Tavik_Vector_3();
    }
    position = actor->GetOrientation() * marker + actor->GetPosition();
    return true;
}

void KX_CameraShake::Update(const Tavik_Vector_3* cameraPosition) {
    if (!m_bActive) {
        return;
    }
    if (m_fDuration > 0.0f) {
        // The strength falls in a straight line: a base of 0.025 over 0.5 seconds stands at 0.015
        // after 0.2. A duration of 0 or less never fades and runs until it is stopped or its
        // anchor disappears.
        m_fAmplitude = m_fBaseAmplitude * (1.0f - m_fElapsed / m_fDuration);
        if (m_fElapsed > m_fDuration) {
            m_bActive = false;
        }
    } else {
        m_fAmplitude = m_fBaseAmplitude;
    }
    if (!m_bUnanchored) {
        // Looked up again each frame, so the shake moves with its anchor and ends when the anchor
        // is gone.
        if (m_uAnchorID != kGuidNone && !FindAnchorPosition(m_uAnchorID, m_xAnchorPosition, false)) {
            m_bActive = false;
        }
        if (m_fRadius > 0.0f && cameraPosition != nullptr) {
            // With a radius of 30, a camera 15 away feels half. Beyond the radius the factor turns
            // negative, and the check below makes it 0.
            m_fAmplitude *= 1.0f - (m_xAnchorPosition - *cameraPosition).Length() / m_fRadius;
        } else {
            // No reach: nothing to feel.
            m_fAmplitude = 0.0f;
        }
    }
    if (m_fAmplitude < 0.0f) {
        m_fAmplitude = 0.0f;
    }
    // Advanced last, so the first frame runs at elapsed 0, where the angles are all 0 and the
    // shake sets in without a jump.
    m_fElapsed += Tavik_Timers::s_fGameTime;
}

Tavik_Euler_3 KX_CameraShake::GetAngles() const {
    const float ft = m_fFrequency * m_fElapsed;
    // The three axes swing at different speeds, so the motion does not look like one repeated nod.
    // Pitch has the full amplitude in radians, yaw 0.3 of it and roll half.
    return Tavik_Euler_3(m_fAmplitude * std::sin(ft), 0.3f * m_fAmplitude * std::sin(0.7f * ft),
                         0.5f * m_fAmplitude * std::sin(2.3f * ft));
}

void KX_CameraShake::StartForAllPlayers(float amplitude, float frequency, float duration, uint32_t id, float radius) {
    for (Tavik_Hashed_List_It<KX_ClientActor_Player> it(KX_ClientActor_Player::s_xList, false); !it.Done();
         it.Next(false)) {
        if (KX_GameCamera* const camera = it.GetCurrent()->GetCamera()) {
            // The start test passes when one camera is in range, so far players can get the shake
            // as well; their own distance then brings its strength down to 0.
            camera->StartShake(amplitude, frequency, duration, id, radius);
        }
    }
}

void KX_CameraShake::StartForAllPlayers(float amplitude, float frequency, float duration,
                                        const Tavik_Vector_3& position, float radius) {
    for (Tavik_Hashed_List_It<KX_ClientActor_Player> it(KX_ClientActor_Player::s_xList, false); !it.Done();
         it.Next(false)) {
        // A player may have no camera yet and is passed over.
        if (KX_GameCamera* const camera = it.GetCurrent()->GetCamera()) {
            camera->StartShake(amplitude, frequency, duration, position, radius);
        }
    }
}
