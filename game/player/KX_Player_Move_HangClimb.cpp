/*
 * Takes the player from the hang up onto the ledge. ShouldStart accepts the action key or a push
 * into the wall, works out where the animation would end and requires room there, settling the
 * slot and stance on the way. Finish then fixes the player at the place the move reached.
 */
#include "game/player/KX_Player_Move_HangClimb.h"

#include "engine/core/Tavik_Maths.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/player/KX_Player_Movement_System.h"

KX_Player_Move_HangClimb::KX_Player_Move_HangClimb(KX_Player_Movement_System* system)
    : KX_Player_Move_Anim(system, "HangClimb") {
    m_usProperties = kProperties;
    m_ucAnimProperties = 0;
    m_uAnimation = kSlot;
}

bool KX_Player_Move_HangClimb::ShouldStart() {
    KX_ClientActor_Player* const player = Player();
    if (player == nullptr || player->GetProfile() == nullptr) {
        return false;
    }
    const Tavik_Vector_3& wallNormal = player->GetWallNormal();
    // Flattened so that a leaning wall does not tilt the comparison or the climb's facing.
    const Tavik_Vector_3 normal(wallNormal.x, 0.0f, wallNormal.z);
    const bool hasNormal = normal.LengthSquared() != 0.0f;
    m_uAnimation = player->IsCrouched() ? kSlotCrouched : kSlot;
    // The action key skips the stick test altogether.
    if (!player->TestPlayerFlag(KX_ClientActor_Player::kFlagActionPressed)) {
        float forward = 0.0f;
        float strafe = 0.0f;
        player->GetMovementAxes(forward, strafe, true);
        Tavik_Vector_3 stick(strafe, 0.0f, forward);
        if (stick.Normalise() == 0.0f) {
            return false;
        }
        if (hasNormal) {
            Tavik_Matrix_3x3 wallFrame;
            Tavik_Maths::OrientationFromDirection(wallFrame, normal);
            // Column 2 points out from the wall, so a push straight into it gives -1 and passes,
            // while one along the wall gives 0 and is refused.
            if (stick.Dot(wallFrame.GetColumn(2)) >= kIntoWall) {
                return false;
            }
        } else {
            player->GetMovementAxes(forward, strafe, false);
            // With no wall to compare against, the forward axis alone must exceed one half.
            if (forward <= kForwardWithoutWall) {
                return false;
            }
        }
    }
    Tavik_Matrix_3x3 facing = player->GetBodyOrientation();
    if (hasNormal) {
        // The end position depends on the facing, so the climb is measured looking into the wall.
        Tavik_Maths::OrientationFromDirection(facing, -normal);
    }
    Tavik_Vector_3 end;
    m_pxSystem->GetAnimEndPosition(end, m_uAnimation, player->GetCurrentPosition(), facing, 1.0f);
    bool crouchOnly = false;
    if (!m_pxSystem->CanPlayerStandAtPosition(end, &crouchOnly, nullptr)) {
        return false;
    }
    if (crouchOnly) {
        // The player and the slot change together, before the base class is asked, so that the
        // crouched climb matches the stance.
        player->SetCrouched(true);
        m_uAnimation = kSlotCrouched;
    }
    return KX_Player_Move::ShouldStart();
}

void KX_Player_Move_HangClimb::Finish() {
    Tavik_Vector_3 place;
    // Read first, before the wall data is reset and the player is moved.
    GetPosition(place);
    if (KX_ClientActor_Player* const player = Player()) {
        player->ResetWallDetection();
        m_pxSystem->FixPlayerPosition(place);
    }
    KX_Player_Move::Finish();
}
