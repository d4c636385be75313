/*
 * Throws a grenade out of a held lean. ShouldStart picks the throw slot from the held one and
 * stores it in m_uAnimation, which Start plays as it stands. The HUD hint for throwing goes away
 * at the start, and the one for a thrown grenade appears in Finish.
 */
#include "game/player/KX_Player_Move_PeekGrenade.h"

#include "game/hud/KX_HUD.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/player/KX_Player_Move_GrenadeBlindFire.h"

KX_Player_Move_PeekGrenade::KX_Player_Move_PeekGrenade(KX_Player_Movement_System* system)
    : KX_Player_Move_Hugging(system, "PeekGrenade") {
    m_usProperties = kProperties;
    m_ucAnimProperties = 0;
}

// Each throw leads back to the pose it came from through KX_Player_Move_PeekStand::HeldSlotFor: 14
// gives 103, and 103 gives 14 again. A change here needs its counterpart there.
uint32_t KX_Player_Move_PeekGrenade::ThrowSlotFor(uint32_t heldSlot) {
    switch (heldSlot) {
        case 14: return 103;
        case 23: return 100;
        case 16: return 102;
        case 25: return 99;
        case 27: return 101;
        default: return 0;
    }
}

bool KX_Player_Move_PeekGrenade::ShouldStart() {
    const KX_ClientActor_Player* const player = Player();
    // The null test has to stay first, since HasGrenadeToThrow is handed the dereferenced player.
    if (player == nullptr || player->GetProfile() == nullptr ||
        !KX_Player_Move_GrenadeBlindFire::HasGrenadeToThrow(*player) ||
        player->GetSelectedGrenadeType() == kMicroMineType || !IsKeyPressed(kKeyGrenade)) {
        return false;
    }
    // Another slot keeps the throw chosen before.
    if (const uint32_t slot = ThrowSlotFor(player->GetPrimaryAnim()); slot != 0) {
        m_uAnimation = slot;
    }
    return KX_Player_Move::ShouldStart();
}

bool KX_Player_Move_PeekGrenade::Start() {
    KX_ClientActor_Player* const player = Player();
    if (player != nullptr && player->GetHUD() != nullptr) {
        player->GetHUD()->RemoveHintMessage(KX_Player_Move_GrenadeBlindFire::kHintThrow, false, false);
    }
    return KX_Player_Move_Anim::Start();
}

void KX_Player_Move_PeekGrenade::Finish() {
    if (KX_ClientActor_Player* const player = Player(); player != nullptr && player->GetHUD() != nullptr) {
        player->GetHUD()->ShowHintMessage(KX_Player_Move_GrenadeBlindFire::kHintThrown);
    }
    KX_Player_Move::Finish();
}
