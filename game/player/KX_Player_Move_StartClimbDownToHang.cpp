/*
 * Decides whether the player may step to a cliff edge and begin the climb down, and works out
 * where he must stand for it. The start test runs a chain of probes: the stick gives a direction,
 * a ray back towards the player finds the face, and the face gives the target position and
 * orientation. A second ray confirms ground under that target, and a box test confirms room where
 * the climb animation ends. World y grows downwards throughout, so adding to y lowers a point.
 */
#include "game/player/KX_Player_Move_StartClimbDownToHang.h"

#include <cmath>

#include "engine/core/Tavik_Maths.h"
#include "engine/physics/Tavik_Dynamic_Extents.h"
#include "engine/physics/Tavik_Dynamics_System.h"
#include "engine/physics/Tavik_LOS_InputData.h"
#include "engine/physics/Tavik_LOS_OutputData.h"
#include "game/actors/KX_Animation_Posable.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/player/KX_Player_Movement_System.h"

namespace {

constexpr int32_t kStandingBox = 2;
// Slightly more than kPushWithin, so an end that has been pushed out lies beyond the limit that
// triggered the push instead of exactly on it.
constexpr float kPushOut = 0.51f;
constexpr float kPushWithin = 0.5f;

}  // namespace

KX_Player_Move_StartClimbDownToHang::KX_Player_Move_StartClimbDownToHang(KX_Player_Movement_System* system)
    : KX_Player_Move_Position(system, "StartClimbDownToHang") {
    m_usProperties = kProperties;
    m_fWalkSpeed = kWalkSpeed;
}

// Without a posable animation the height is 0, which ShouldStart takes as standing on the ground.
float KX_Player_Move_StartClimbDownToHang::GetHeightAboveGround() const {
    const KX_ClientActor_Player* const player = Player();
    const KX_Animation_Posable* const animation = player != nullptr ? player->GetPosableAnimation() : nullptr;
    if (animation == nullptr) {
        return 0.0f;
    }
    float offset = 0.0f;
    animation->GetGroundYPosition(&offset, 0.0f);
    return offset;
}

bool KX_Player_Move_StartClimbDownToHang::ShouldStart() {
    KX_ClientActor_Player* const player = Player();
    if (player == nullptr || player->GetClientBody() == nullptr) {
        return false;
    }
    float forward = 0.0f;
    float strafe = 0.0f;
    player->GetMovementAxes(forward, strafe, true);
    Tavik_Vector_3 stick(strafe, 0.0f, forward);
    // The order matters: Normalise rejects a centred stick and leaves a unit direction, which the
    // edge test and the probe distances below rely on.
    if (stick.Normalise() == 0.0f || !player->DetectCliffEdge(stick) || GetHeightAboveGround() > kOnGround) {
        return false;
    }
    // The cliff face, seen from just beyond the edge and below its top.
    const Tavik_Vector_3 position = player->GetCurrentPosition();
    Tavik_Vector_3 beyond = position + stick * kFaceProbeOut;
    beyond.y += kFaceProbeDrop;
    Tavik_LOS_InputData probe;
    // The ray runs back along the stick for the same 0.5 it was moved out, so it ends under the
    // player. A hit at 0.3 puts the edge 0.2 in front of him.
    probe.Initialise(beyond, -stick, player->GetGuid(), kFaceProbeOut);
    const Tavik_LOS_OutputData* hit = player->LOSTestAgainstEnvironment(&probe);
    if (hit == nullptr || !hit->m_bHitEnvironment || hit->m_fDistance > kFaceProbeOut) {
        return false;
    }
    // The normal is flattened so that the player stands upright facing out, even on a sloping
    // face.
    Tavik_Vector_3 face(hit->m_xNormal.x, 0.0f, hit->m_xNormal.z);
    face.Normalise();
    const Tavik_Vector_3 edge = beyond - stick * hit->m_fDistance;

    Tavik_Matrix_3x3 facingOut;
    Tavik_Maths::OrientationFromDirection(facingOut, face);
    m_xTargetOrientation = Tavik_Quat::FromRotationMatrix(facingOut);
    m_xTargetPosition = edge - face * kEdgeBack;
    m_xTargetPosition.y = position.y;

    // The ray starts 0.1 above the target and runs 0.5 down, so ground more than 0.4 below the
    // player's height refuses the start.
    Tavik_Vector_3 top = m_xTargetPosition;
    top.y -= kTopProbeRaise;
    probe.Initialise(top, Tavik_Vector_3(0.0f, 1.0f, 0.0f), player->GetGuid(), kTopProbeLength);
    hit = player->LOSTestAgainstEnvironment(&probe);
    if (hit == nullptr || !hit->m_bHitEnvironment || hit->m_fDistance > kTopProbeLength) {
        return false;
    }

    // The climb down must end clear of the face, with room for the standing box.
    Tavik_Vector_3 end;
    m_pxSystem->GetAnimEndPosition(end, kSlotClimbDown, m_xTargetPosition, facingOut, 1.0f);
    const Tavik_Collision_Object* const box = Tavik_Dynamic_Extents::GetCollisionObject(kStandingBox, 0, player->GetGuid());
    if (box != nullptr) {
        const Tavik_Bounding_Box& bounds = box->GetBoundingBox();
        const float width = bounds.maxX - bounds.minX;
        const float depth = bounds.maxZ - bounds.minZ;
        const float diagonal = std::sqrt(width * width + depth * depth);
        const float out = (end - edge).Dot(face);
        // For a box 0.6 by 0.8 the diagonal is 1.0: an end 0.3 out from the face is moved by 0.21
        // to 0.51, which clears the box at any yaw.
        if (out <= kPushWithin * diagonal) {
            end += face * (kPushOut * diagonal - out);
        }
        if (!Tavik_Dynamics_System::CanPlaceBoxAt(end, *box, player->GetDynamicObjectHandle())) {
            return false;
        }
    }
    if (!KX_Player_Move_Position::ShouldStart()) {
        return false;
    }
    // The state changes only after every test has passed, so a refused start does not disturb it.
    // The holo decoy state is kept.
    const KX_PLAYER_STATE state = player->GetPlayerState();
    if (state != KX_PLAYER_STATE_NORMAL && state != KX_PLAYER_STATE_HOLO_DECOY) {
        player->EnterState(KX_PLAYER_STATE_NORMAL);
    }
    return true;
}
