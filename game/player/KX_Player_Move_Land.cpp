/*
 * Starts the landing when a fast fall comes within reach of the ground and the stick is not pushed
 * along the motion. The drop roll asks for that same push at the same 0.5 threshold, so one stick
 * position suits only one of the two.
 */
#include "game/player/KX_Player_Move_Land.h"

#include "engine/physics/Tavik_LOS_InputData.h"
#include "engine/physics/Tavik_LOS_OutputData.h"
#include "game/actors/KX_Animation_Posable.h"
#include "game/player/KX_ClientActor_Player.h"

KX_Player_Move_Land::KX_Player_Move_Land(KX_Player_Movement_System* system) : KX_Player_Move_Anim(system, "Land") {
    m_usProperties = kProperties;
    m_uAnimation = kSlot;
}

bool KX_Player_Move_Land::ShouldStart() {
    KX_ClientActor_Player* const player = Player();
    if (player == nullptr || player->GetPrimaryAnim() != kSlotFalling || player->GetPosableAnimation() == nullptr) {
        return false;
    }
    Tavik_Vector_3 velocity;
    player->GetCurrentVelocity(velocity);
    // Y grows downwards: falling speeds are positive, and slower falls end without this move.
    if (velocity.y < kMinimumFallSpeed) {
        return false;
    }
    Tavik_LOS_InputData probe;
    probe.Initialise(player->GetCurrentPosition(), Tavik_Vector_3(0.0f, 1.0f, 0.0f), player->GetGuid(), kGroundReach);
    const Tavik_LOS_OutputData* const hit = player->LOSTestAgainstEnvironment(&probe);
    // A hit beyond the reach counts as no ground.
    if (hit == nullptr || !hit->m_bHitEnvironment || hit->m_fDistance > kGroundReach) {
        return false;
    }
    if (player->IsPressingInMovementDirection(0.5f)) {
        return false;
    }
    m_uAnimation = kSlot;
    return KX_Player_Move::ShouldStart();
}
