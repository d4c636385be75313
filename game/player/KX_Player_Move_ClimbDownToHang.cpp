/*
 * Plays slot 78 as a move that does not refuse to start, and on finishing has the player detect
 * walls before the base class ends the move.
 */
#include "game/player/KX_Player_Move_ClimbDownToHang.h"

#include "game/player/KX_ClientActor_Player.h"

KX_Player_Move_ClimbDownToHang::KX_Player_Move_ClimbDownToHang(KX_Player_Movement_System* system)
    : KX_Player_Move_Anim(system, "ClimbDownToHang") {
    m_usProperties = kProperties;
    m_ucAnimProperties = 0;
    m_uAnimation = kSlot;
    m_fBlendTime = kBlend;
}

void KX_Player_Move_ClimbDownToHang::Finish() {
    if (KX_ClientActor_Player* const player = Player()) {
        player->DetectWalls(nullptr);
    }
    KX_Player_Move::Finish();
}
