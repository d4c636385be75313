// The local player's cover: where the wall probe points, when hugging a wall starts and stops, the
// automatic crouch behind low cover, the wall-edge and cliff-edge probes the cover and climbing moves
// use, and the queries that tell from the primary animation whether the player peeks, steps out,
// vaults or uses cover. The probe itself and the wall data it fills are the character's.
#include <cmath>
#include <initializer_list>

#include "engine/input/Tavik_UserInput.h"
#include "engine/menu/Tavik_MenuSystem.h"
#include "engine/physics/Tavik_Dynamic_Object.h"
#include "engine/physics/Tavik_LOS_InputData.h"
#include "engine/physics/Tavik_LOS_OutputData.h"
#include "game/core/KX_PlayerProfile.h"
#include "game/hud/KX_HUD.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/player/KX_Player_Movement_System.h"

// Spreads the wall and edge probes over frames; when false, they run on every call. DetectWalls
// chooses a direction and lets the base class fill m_xWallData, from which UpdateWallHugging
// enters or leaves cover. Being in cover decides which edge probe may run: the wall-edge probes
// need it, the cliff probe refuses it. Wall-edge answers are kept in two bytes between scheduled
// frames, so they must be cleared whenever the wall changes. The animation queries read nothing
// but m_uPrimaryAnim, and both StopHugging and the camera limits depend on them.
bool g_bUsePlayerUpdateScheduling = true;

namespace {

// Used for entering, leaving and re-probing alike: below it the player may take cover, at or above
// it he loses it.
constexpr float kHugDistance = 0.65f;
// With a full stick, the push must point within about 26 degrees of straight into the wall.
constexpr float kPushIntoWallDot = 0.9f;
constexpr float kPullAwayDot = 0.25f;
// Together with kAutoStandAbove this leaves a gap of 0.01 around 1.5, so a measured height that
// wavers there does not toggle the crouch.
constexpr float kAutoCrouchBelow = 1.495f;
constexpr float kAutoStandAbove = 1.505f;
constexpr uint32_t kAllowTakingCover = 0x20;
constexpr uint32_t kSlotFire = 9;
constexpr int32_t kHintTakeCover = 12;
constexpr int32_t kHintCoverSeen = 45;
constexpr int32_t kHintCoverNext = 46;
// Edge probes: from just off the wall, half a metre up.
constexpr float kEdgeProbeOffWall = 0.1f;
constexpr float kEdgeProbeRaise = 0.5f;
constexpr float kEdgeProbeAlong = 0.35f;
constexpr float kEdgeProbeBack = 0.5f;
// The cosine of 45 degrees: a surface whose normal differs from the wall's by more than that
// counts as turning away.
constexpr float kWallTurnsAwayDot = 0.7071f;
constexpr uint16_t kPolyFlagCoverContinues = 0x100;
// Cliff probes: half a metre out, then ten metres down.
constexpr float kCliffProbeRaise = 0.5f;
constexpr float kCliffProbeOut = 0.5f;
constexpr float kCliffProbeDepth = 10.0f;
constexpr int16_t kCliffSurfaceType = 3;

bool AnimIn(uint32_t anim, std::initializer_list<uint32_t> set) {
    for (const uint32_t member : set) {
        if (member == anim) {
            return true;
        }
    }
    return false;
}

// Both ends belong to the range.
bool AnimInRange(uint32_t anim, uint32_t first, uint32_t last) { return anim >= first && anim <= last; }

}  // namespace

// ---- Scheduling ------------------------------------------------------------------------------------------------

bool KX_ClientActor_Player::IsScheduledFrame(uint32_t slot) const {
    // While a move runs its probes need fresh results, so every slot counts as due.
    if (!g_bUsePlayerUpdateScheduling || IsMoveRunning()) {
        return true;
    }
    return m_uFrameParity == slot;
}

// ---- The wall probe ------------------------------------------------------------------------------------------

void KX_ClientActor_Player::DetectWalls(const Tavik_Vector_3* direction) {
    // On other frames the wall data of the last probe stays in force.
    if (!IsScheduledFrame(kWallProbeSlot)) {
        return;
    }
    Tavik_Vector_3 probe;
    if (direction != nullptr) {
        // The order matters: a caller's direction comes first, then the wall already close by, so
        // that the probe stays on it whatever the stick does. Only with no near wall does the
        // stick decide, and with the stick at rest the flattened facing does.
        probe = *direction;
    } else if (m_xWallData.m_fDistance < kHugDistance) {
        probe = -m_xWallData.m_xNormal;
    } else {
        probe = GetStickDirection(false);
        if (probe.x == 0.0f && probe.z == 0.0f) {
            const Tavik_Vector_3 forward = m_xPlayerOrientation.GetColumn(2);
            probe = Tavik_Vector_3(forward.x, 0.0f, forward.z);
        }
    }
    // No usable direction, for instance a zero one from the caller. The old wall is forgotten and
    // the found flag cleared, so UpdateWallHugging cannot enter cover on stale data.
    if (probe.LengthSquared() == 0.0f) {
        m_xWallData = WallData();
        m_uWallFlags &= ~kWallFlagFound;
        return;
    }
    KX_ClientActor_Tolvo::DetectWalls(&probe);
}

// ---- Hugging ---------------------------------------------------------------------------------------------------

void KX_ClientActor_Player::UpdateWallHugging() {
    // With a menu up the cover state is frozen: it is neither entered nor left.
    if ((m_pxHUD != nullptr && m_pxHUD->IsBiochipMenuActive()) || Tavik_MenuSystem::IsAnyCurrentLayers()) {
        return;
    }
    const bool coverAllowed = (m_uAllowedControls & kAllowTakingCover) != 0;
    const Tavik_Vector_3& wallNormal = m_xWallData.m_xNormal;
    if (IsHugging()) {
        const float height = m_xWallData.m_fHeight;
        // A height of 0 does not count as a low wall. A wall of 1.2 makes a standing player crouch
        // and sets the flag that marks the crouch as automatic; a player already crouched does not
        // get that flag here.
        if (height > 0.0f && height < kAutoCrouchBelow && !IsCrouched() && !IsMoveRunning()) {
            SetCrouched(true);
            m_uPlayerFlags |= kFlagHugByCrouchButton;
        } else if (TestPlayerFlag(kFlagHugByCrouchButton) && height > kAutoStandAbove) {
            // Along a wall that rises to 1.6 the automatic crouch ends, but this only requests a
            // refresh and does not change the crouch itself.
            if (IsCrouched()) {
                m_uPlayerFlags |= kFlagCrouchRefreshNeeded;
            }
            m_uPlayerFlags &= ~kFlagHugByCrouchButton;
        }
        // Several of these tests may fire in one pass. That does no harm, since StopHugging
        // returns at once when the player is no longer in cover.
        if (m_xWallData.m_fDistance >= kHugDistance) {
            StopHugging();
        }
        // A full stick needs to point only about 15 degrees off the line of the wall to leave it;
        // a stick exactly along the wall gives 0 and stays.
        if (coverAllowed && GetStickDirection(true).Dot(wallNormal) >= kPullAwayDot) {
            StopHugging();
        }
        // Firing breaks cover unless the player is already leaning or stepping out, or plays one
        // of the animations 72 to 77.
        if (IsKeySlotPressed(kSlotFire) && !IsPeeking() && !IsSteppingOut() &&
            !AnimInRange(m_uPrimaryAnim, 72, 77)) {
            StopHugging();
        }
        return;
    }
    if (m_xWallData.m_fDistance >= kHugDistance || (m_uWallFlags & kWallFlagFound) == 0 ||
        m_ePlayerState == KX_PLAYER_STATE_SNIPING || IsMoveRunning() || !coverAllowed) {
        return;
    }
    // A stick at rest gives 0, so merely standing beside a wall never takes cover.
    if ((-GetStickDirection(true)).Dot(wallNormal) < kPushIntoWallDot) {
        return;
    }
    m_uWallFlags |= kWallFlagHugging;
    m_uPlayerFlags |= kFlagHugEnteredFromMovement;
    // On the floor the player stops dead at the wall: speed, velocity and impulse are cleared and
    // the interpolator is snapped. In the air his motion is kept.
    if (IsInContactWithFloor()) {
        if (!IsMoveRunning() && m_ePlayerState != KX_PLAYER_STATE_AIMING_MINES) {
            UpdateMotionAnims(Tavik_Vector_3());
        }
        m_fForwardSpeed = 0.0f;
        if (m_pxClientBody != nullptr) {
            m_pxClientBody->SetLinVelocity(Tavik_Vector_3());
            m_pxClientBody->SetLinImpulse(Tavik_Vector_3());
        }
        SnapInterpolator();
    }
    // Edges found on an earlier wall must go, because the detectors return the stored value until
    // their next scheduled frame.
    m_ucLeftWallEdge = 0;
    m_ucRightWallEdge = 0;
    if (m_pxHUD != nullptr) {
        m_pxHUD->RemoveHintMessage(kHintTakeCover, false, false);
        if (m_pxHUD->IsHintShown(kHintCoverSeen)) {
            m_pxHUD->ShowHintMessage(kHintCoverNext);
        }
    }
}

// Leaves cover, but may refuse: a player who has stepped out stays in cover when there is no room
// to stand. Callers must not take the exit for granted.
void KX_ClientActor_Player::StopHugging() {
    if (!IsHugging()) {
        return;
    }
    if (IsSteppingOut() && m_pxMovementSystem != nullptr) {
        Tavik_Vector_3 place;
        bool mustCrouch = false;
        if (!m_pxMovementSystem->CanPlayerStandAtPosition(GetCurrentPosition(), &mustCrouch, &place)) {
            return;  // nowhere to stand out here: stay in cover
        }
        // The place found may have room only for a crouched player, so he crouches before it is
        // passed on as the abort position.
        if (mustCrouch && !IsCrouched()) {
            SetCrouched(true);
        }
        m_pxMovementSystem->SetHuggingAbortPos(place);
    }
    m_uPlayerFlags &= ~kFlagHugEnteredFromMovement;
    m_uWallFlags &= ~kWallFlagHugging;
    m_ucLeftWallEdge = 0;
    m_ucRightWallEdge = 0;
    if (TestPlayerFlag(kFlagHugByCrouchButton)) {
        m_uPlayerFlags &= ~kFlagHugByCrouchButton;
        if (IsCrouched()) {
            m_uPlayerFlags |= kFlagCrouchRefreshNeeded;
        }
    }
    // Step-out animations drop the sideways aim shift at once; otherwise SetCamera fades it over
    // up to half a second.
    if (AnimInRange(m_uPrimaryAnim, 47, 50)) {
        m_fPeekSideBlend = 0.0f;
    }
}

void KX_ClientActor_Player::SetVaultHeight(float height, bool near) {
    if (near) {
        m_xWallData.m_fNearVaultHeight = height;
    } else {
        m_xWallData.m_fFarVaultHeight = height;
    }
}

// ---- Edge probes -----------------------------------------------------------------------------------------------

bool KX_ClientActor_Player::DetectWallEdge(const Tavik_Vector_3& direction) {
    // True means an edge. One ray runs along the wall to find something ahead; if it is free, a
    // second one looks back at the wall from the far end of the first.
    if (!IsHugging()) {
        return false;
    }
    Tavik_Vector_3 along = direction;
    // Only a direction that is not already of unit length is normalised; a zero one has no edge to
    // look for.
    if (along.LengthSquared() != 1.0f) {
        if (along.Normalise() == 0.0f) {
            return false;
        }
    }
    const Tavik_Vector_3& wallNormal = m_xWallData.m_xNormal;
    Tavik_Vector_3 start = m_xWallData.m_xPoint + wallNormal * kEdgeProbeOffWall;
    // The y axis points down, so subtracting raises the start.
    start.y -= kEdgeProbeRaise;

    Tavik_LOS_InputData input;
    input.Initialise(start, along, GetGuid(), kEdgeProbeAlong);
    const Tavik_LOS_OutputData* output = LOSTestAgainstEnvironment(&input);
    if (output != nullptr && output->m_bHitEnvironment && output->m_fDistance <= kEdgeProbeAlong) {
        // Something ahead along the wall: an edge only where the wall turns away.
        return output->m_xNormal.Dot(wallNormal) < kWallTurnsAwayDot;
    }
    // Starting 0.1 off the wall, the 0.5 ray reaches 0.4 behind its surface, so a slight step back
    // in the wall is still found.
    input.Initialise(start + along * kEdgeProbeAlong, -wallNormal, GetGuid(), kEdgeProbeBack);
    output = LOSTestAgainstEnvironment(&input);
    if (output == nullptr || !output->m_bHitEnvironment || output->m_fDistance > kEdgeProbeBack) {
        return true;  // the wall ends
    }
    // Even where the wall goes on, it counts as an edge unless the polygon hit carries the flag.
    return (output->m_uPolyFlags & kPolyFlagCoverContinues) == 0;
}

bool KX_ClientActor_Player::DetectRightWallEdge() {
    if (IsScheduledFrame(kEdgeProbeSlot)) {
        // Normal cross +y points right for a player facing the wall: a normal of (0, 0, -1) gives
        // (1, 0, 0). The left probe uses -y to get the opposite. Between scheduled frames the
        // stored answer is returned.
        m_ucRightWallEdge = DetectWallEdge(m_xWallData.m_xNormal.Cross(Tavik_Vector_3(0.0f, 1.0f, 0.0f))) ? 1 : 0;
    }
    return m_ucRightWallEdge != 0;
}

bool KX_ClientActor_Player::DetectLeftWallEdge() {
    if (IsScheduledFrame(kEdgeProbeSlot)) {
        m_ucLeftWallEdge = DetectWallEdge(m_xWallData.m_xNormal.Cross(Tavik_Vector_3(0.0f, -1.0f, 0.0f))) ? 1 : 0;
    }
    return m_ucLeftWallEdge != 0;
}

void KX_ClientActor_Player::ResetEdgeDetection() {
    m_ucLeftWallEdge = 0;
    m_ucRightWallEdge = 0;
}

// Unlike the wall-edge detectors it keeps no answer: off its scheduled frame it returns false,
// which then does not mean solid ground. The direction is not normalised here, so it must have
// unit length for the half-metre step to hold.
bool KX_ClientActor_Player::DetectCliffEdge(const Tavik_Vector_3& direction) {
    if (IsHugging() || !IsScheduledFrame(kWallProbeSlot) || direction.LengthSquared() == 0.0f) {
        return false;
    }
    Tavik_Vector_3 start = GetCurrentPosition();
    start.y -= kCliffProbeRaise;
    Tavik_LOS_InputData input;
    input.Initialise(start, direction, GetGuid(), kCliffProbeOut, true);
    const Tavik_LOS_OutputData* output = LOSTestAgainstEnvironment(&input);
    if (output != nullptr && output->m_bHitEnvironment && output->m_fDistance <= kCliffProbeOut) {
        return false;  // a wall, not a drop
    }
    // Positive y is down. The start lies 0.5 above the player's position, so the ray reaches 9.5 m
    // below it.
    input.Initialise(start + direction * kCliffProbeOut, Tavik_Vector_3(0.0f, 1.0f, 0.0f), GetGuid(), kCliffProbeDepth);
    output = LOSTestAgainstEnvironment(&input);
    if (output == nullptr || !output->m_bHitEnvironment || output->m_fDistance > kCliffProbeDepth) {
        return true;
    }
    // Ground within reach still counts as a cliff when it has this surface type.
    return output->m_sMaterial == kCliffSurfaceType;
}

// ---- Animation queries -----------------------------------------------------------------------------------------

bool KX_ClientActor_Player::IsPeekingLeft() const { return AnimIn(m_uPrimaryAnim, {15, 16, 24, 25, 116, 118}); }
bool KX_ClientActor_Player::IsPeekingRight() const { return AnimIn(m_uPrimaryAnim, {13, 14, 22, 23, 115, 117}); }
bool KX_ClientActor_Player::IsPeekingUp() const { return AnimIn(m_uPrimaryAnim, {26, 27}); }
bool KX_ClientActor_Player::IsPeeking() const { return IsPeekingLeft() || IsPeekingRight() || IsPeekingUp(); }
bool KX_ClientActor_Player::IsSteppingOutLeft() const { return AnimIn(m_uPrimaryAnim, {48, 50, 52, 54, 112, 114}); }
bool KX_ClientActor_Player::IsSteppingOutRight() const { return AnimIn(m_uPrimaryAnim, {47, 49, 51, 53, 111, 113}); }
// Animations 89 and 90 step out to neither side, so the camera keeps the quarter-turn limits for
// them.
bool KX_ClientActor_Player::IsSteppingOut() const {
    return IsSteppingOutLeft() || IsSteppingOutRight() || AnimIn(m_uPrimaryAnim, {89, 90});
}
// Not a superset of IsSteppingOut: 47 to 50 and 89 are step-outs but do not count as using cover.
bool KX_ClientActor_Player::IsUsingCover() const {
    const uint32_t anim = m_uPrimaryAnim;
    return AnimInRange(anim, 10, 12) || AnimInRange(anim, 17, 21) || AnimIn(anim, {28, 41, 42, 90}) ||
           AnimInRange(anim, 51, 54) || AnimInRange(anim, 58, 61) || AnimInRange(anim, 72, 77) ||
           AnimInRange(anim, 83, 88) || AnimInRange(anim, 99, 103) || AnimInRange(anim, 111, 114) || IsPeeking();
}
bool KX_ClientActor_Player::IsVaulting() const {
    return AnimIn(m_uPrimaryAnim, {30, 31, 55, 56, 62, 63}) || AnimInRange(m_uPrimaryAnim, 123, 130);
}
// Covers the right-hand peeks and step-outs plus 73, 76, 100 and 103. SetCamera takes every other
// animation as left, so a new right-hand one must be added here.
bool KX_ClientActor_Player::IsRightPeekOffset() const {
    return AnimIn(m_uPrimaryAnim, {13, 14, 22, 23, 47, 49, 51, 53, 73, 76, 100, 103, 111, 113, 115, 117});
}
