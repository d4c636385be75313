/*
 * Catches the change from standing to crouched, plays slot 5 for it and leaves the player in the
 * crouched idle. ShouldStart compares against the stance it saw on its previous call, so it has to
 * be polled while the player stands as well.
 */
#include "game/player/KX_Player_Move_Crouch.h"

#include "game/player/KX_ClientActor_Player.h"

KX_Player_Move_Crouch::KX_Player_Move_Crouch(KX_Player_Movement_System* system) : KX_Player_Move_Anim(system, "Crouch") {
    m_usProperties = kProperties;
    m_uAnimation = kSlot;
    m_fBlendTime = kBlend;
}

bool KX_Player_Move_Crouch::ShouldStart() {
    const KX_ClientActor_Player* const player = Player();
    if (player == nullptr) {
        return false;
    }
    const bool crouched = player->IsCrouched();
    // Only the frame the player goes down from the standing idle: holding crouch does not restart it.
    const bool wants = crouched && !m_bWasCrouched && player->GetPrimaryAnim() == kSlotStandingIdle;
    // Stored whatever the outcome: a crouch that the slot test or the base class turns down is
    // used up, and the player must be seen standing before another can count.
    m_bWasCrouched = crouched;
    return wants && KX_Player_Move::ShouldStart();
}

void KX_Player_Move_Crouch::Finish() {
    if (KX_ClientActor_Player* const player = Player()) {
        player->SetPrimaryAnim(kSlotCrouchedIdle, true, true, 0.0f);
    }
    KX_Player_Move::Finish();
}
