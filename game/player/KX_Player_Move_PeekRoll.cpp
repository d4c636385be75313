/*
 * Rolls the player away from a held side lean, then settles where it ended up. ShouldStart and
 * Start both map the held slot through RollSlotFor. Finish searches for a wall again, updates
 * crouching and hugging from the result, and poses the player itself only if no wall is close.
 */
#include "game/player/KX_Player_Move_PeekRoll.h"

#include "engine/core/Tavik_Maths.h"
#include "game/player/KX_ClientActor_Player.h"

namespace {

constexpr float kNewWallNear = 0.65f;
constexpr uint32_t kSlotStandingIdle = 0;
constexpr uint32_t kSlotCrouchedIdle = 6;

}  // namespace

KX_Player_Move_PeekRoll::KX_Player_Move_PeekRoll(KX_Player_Movement_System* system)
    : KX_Player_Move_Anim(system, "PeekRoll") {
    m_usProperties = kProperties;
    m_ucAnimProperties = 0;
}

// Only the four side leans can roll; the lean over the top, slot 27, gives 0.
uint32_t KX_Player_Move_PeekRoll::RollSlotFor(uint32_t heldSlot) {
    switch (heldSlot) {
        case 14: return 58;
        case 16: return 60;
        case 23: return 59;
        case 25: return 61;
        default: return 0;
    }
}

bool KX_Player_Move_PeekRoll::ShouldStart() {
    const KX_ClientActor_Player* const player = Player();
    if (player == nullptr || player->GetProfile() == nullptr ||
        !player->TestPlayerFlag(KX_ClientActor_Player::kFlagActionPressed) ||
        RollSlotFor(player->GetPrimaryAnim()) == 0) {
        return false;
    }
    return KX_Player_Move::ShouldStart();
}

bool KX_Player_Move_PeekRoll::Start() {
    const KX_ClientActor_Player* const player = Player();
    if (player == nullptr) {
        return false;
    }
    const uint32_t slot = RollSlotFor(player->GetPrimaryAnim());
    if (slot == 0) {
        return false;
    }
    m_uAnimation = slot;
    // Crouched for the roll, and stood up after it only when it was standing before.
    SetProperty(kCrouches, !player->IsCrouched());
    return KX_Player_Move_Anim::Start();
}

void KX_Player_Move_PeekRoll::Finish() {
    KX_ClientActor_Player* const player = Player();
    if (player != nullptr) {
        // The old edge and wall results belong to the cover just left, so they are dropped before
        // the new search.
        player->ResetEdgeDetection();
        player->ResetWallDetection();
        // The search goes backwards from the body, as column 2 is its forward axis.
        const Tavik_Vector_3 behind = -player->GetBodyOrientation().GetColumn(2);
        player->DetectWalls(&behind);
        player->DetectLeftWallEdge();
        player->DetectRightWallEdge();
    }
    KX_Player_Move::Finish();
    if (player == nullptr) {
        return;
    }
    player->UpdateCrouching();
    player->UpdateWallHugging();
    if (player->GetWallDistance() <= kNewWallNear) {
        return;  // the roll ended at a wall: the player hugs it
    }
    // Slots 58 and 59 roll towards the body's negative x, 60 and 61 towards its positive x. The
    // body orientation turns that into a world direction to face.
    const Tavik_Vector_3 along(m_uAnimation == 58 || m_uAnimation == 59 ? -1.0f : 1.0f, 0.0f, 0.0f);
    Tavik_Matrix_3x3 facing;
    Tavik_Maths::OrientationFromDirection(facing, player->GetBodyOrientation() * along);
    player->ResetAnimOrientation(facing, 0.0f);
    player->SetPrimaryAnim(player->IsCrouched() ? kSlotCrouchedIdle : kSlotStandingIdle, true, 0.0f, 0.0f);
}
