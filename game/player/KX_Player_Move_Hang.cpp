#include "game/player/KX_Player_Move_Hang.h"

#include "game/player/KX_ClientActor_Player.h"

KX_Player_Move_Hang::KX_Player_Move_Hang(KX_Player_Movement_System* system) : KX_Player_Move_Anim(system, "Hang") {
    m_usProperties = kProperties;
    m_ucAnimProperties = kAnimLooped;
    m_uAnimation = kSlot;
}

bool KX_Player_Move_Hang::ShouldStart() {
    const KX_ClientActor_Player* const player = Player();
    if (player == nullptr) {
        return false;
    }
    const uint32_t slot = player->GetPrimaryAnim();
    // From the climb up to the hang, its other form, or the climb down over an edge.
    return slot == 35 || slot == 64 || slot == 78;
}
