#include "game/player/KX_Player_Move_DropRoll.h"

#include "engine/physics/Tavik_Dynamic_Object.h"
#include "game/actors/KX_Animation_Posable.h"
#include "game/player/KX_ClientActor_Player.h"

namespace {

// The player's velocity as its body moves it (y points down).
Tavik_Vector_3 PlayerVelocity(const KX_ClientActor_Player& player) {
    Tavik_Vector_3 velocity;
    if (const Tavik_Dynamic_Object* const body = player.GetClientBody()) {
        velocity = body->GetLinVelocity();
    } else {
        player.GetCurrentVelocity(velocity);
    }
    return velocity;
}

}  // namespace

KX_Player_Move_DropRoll::KX_Player_Move_DropRoll(KX_Player_Movement_System* system)
    : KX_Player_Move_Anim(system, "DropRoll") {
    m_usProperties = kProperties;
    m_uAnimation = kSlot;
}

float KX_Player_Move_DropRoll::GetHeightAboveGround() const {
    const KX_ClientActor_Player* const player = Player();
    const KX_Animation_Posable* const animation = player != nullptr ? player->GetPosableAnimation() : nullptr;
    if (animation == nullptr) {
        return kGroundReach;
    }
    float offset = kGroundReach;
    animation->GetGroundYPosition(&offset, kGroundReach);
    return offset;
}

bool KX_Player_Move_DropRoll::ShouldStart() {
    KX_ClientActor_Player* const player = Player();
    if (player == nullptr || player->GetPrimaryAnim() != kSlotFalling || PlayerVelocity(*player).y < kMinimumFallSpeed ||
        player->GetPosableAnimation() == nullptr) {
        return false;
    }
    if (GetHeightAboveGround() >= kGroundReach || !KX_Player_Move::ShouldStart()) {
        return false;
    }
    return player->IsPressingInMovementDirection(0.5f);
}
