/*
 * Lets a fast fall turn into a roll when ground is almost reached and the stick follows the
 * motion. Each condition is tested on the frame itself, so nothing is remembered between calls.
 */
#include "game/player/KX_Player_Move_DropRoll.h"

#include "game/actors/KX_Animation_Posable.h"
#include "game/player/KX_ClientActor_Player.h"

KX_Player_Move_DropRoll::KX_Player_Move_DropRoll(KX_Player_Movement_System* system)
    : KX_Player_Move_Anim(system, "DropRoll") {
    m_usProperties = kProperties;
    m_uAnimation = kSlot;
}

float KX_Player_Move_DropRoll::GetHeightAboveGround() const {
    const KX_ClientActor_Player* const player = Player();
    const KX_Animation_Posable* const animation = player != nullptr ? player->GetPosableAnimation() : nullptr;
    if (animation == nullptr) {
        // Reporting the full reach reads as no ground, because ShouldStart needs a height strictly
        // below it.
        return kGroundReach;
    }
    float offset = kGroundReach;
    animation->GetGroundYPosition(&offset, kGroundReach);
    return offset;
}

bool KX_Player_Move_DropRoll::ShouldStart() {
    KX_ClientActor_Player* const player = Player();
    if (player == nullptr || player->GetPrimaryAnim() != kSlotFalling || player->GetPosableAnimation() == nullptr) {
        return false;
    }
    Tavik_Vector_3 velocity;
    player->GetCurrentVelocity(velocity);
    // Y grows downwards, so a falling player has a positive y speed and a rising one fails here.
    if (velocity.y < kMinimumFallSpeed) {
        return false;
    }
    if (GetHeightAboveGround() >= kGroundReach || !KX_Player_Move::ShouldStart()) {
        return false;
    }
    return player->IsPressingInMovementDirection(0.5f);
}
