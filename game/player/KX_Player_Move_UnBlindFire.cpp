/*
 * Takes the player out of blind fire by reversing the animation that is playing, then puts him
 * back where the peek began.
 */
#include "game/player/KX_Player_Move_UnBlindFire.h"

#include "game/player/KX_ClientActor_Player.h"
#include "game/player/KX_Player_Movement_System.h"

KX_Player_Move_UnBlindFire::KX_Player_Move_UnBlindFire(KX_Player_Movement_System* system)
    : KX_Player_Move_Hugging(system, "UnBlindFire") {
    m_usProperties = kProperties;
    m_ucAnimProperties = kAnimReversed;
}

// The firing key must be up and the blind-fire timer run down; either one alone keeps the player
// in blind fire.
bool KX_Player_Move_UnBlindFire::ShouldStart() {
    const KX_ClientActor_Player* const player = Player();
    if (player == nullptr || player->GetProfile() == nullptr || IsKeyHeld(kKeyKeepFiring) ||
        m_pxSystem->m_fBlindFireTimer > 0.0f) {
        return false;
    }
    return KX_Player_Move::ShouldStart();
}

bool KX_Player_Move_UnBlindFire::Start() {
    KX_ClientActor_Player* const player = Player();
    if (player == nullptr || player->GetPosableAnimation() == nullptr) {
        return false;
    }
    player->ChangeAnimState(player->GetWeaponState(false));
    player->SetPlayerFlag(KX_ClientActor_Player::kFlagWeaponPoseHeld, false);
    m_uAnimation = player->GetPrimaryAnim();
    // Starting at the current time avoids a jump: an animation that has reached 0.6 runs back from
    // 0.6.
    m_fStartTime = GetPrimaryTime();
    return KX_Player_Move_Anim::Start();
}

void KX_Player_Move_UnBlindFire::Finish() {
    m_pxSystem->RestorePeekStartPosAndOrient();
    KX_Player_Move::Finish();
}
