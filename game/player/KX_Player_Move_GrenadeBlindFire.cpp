/*
 * Throws a grenade from either of the two hug slots, 10 and 19. ShouldStart checks for a grenade,
 * the key and a way past the cover; Start looks for the edges afresh, chooses the slot and clears
 * the throw hint, and Finish shows the follow-up hint.
 */
#include "game/player/KX_Player_Move_GrenadeBlindFire.h"

#include "game/core/KX_CheatSystem.h"
#include "game/hud/KX_HUD.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/player/KX_Player_Dazidi.h"

KX_Player_Move_GrenadeBlindFire::KX_Player_Move_GrenadeBlindFire(KX_Player_Movement_System* system)
    : KX_Player_Move_Hugging(system, "GrenadeBlindFire") {
    m_usProperties = kProperties;
    m_ucAnimProperties = 0;
}

bool KX_Player_Move_GrenadeBlindFire::HasGrenadeToThrow(const KX_ClientActor_Player& player) {
    const KX_Player_Dazidi* const inventory = player.GetInventory();
    if (inventory == nullptr) {
        return false;
    }
    return inventory->GetNumGrenadesInInventory(player.GetSelectedGrenadeType()) > 0 ||
           KX_CheatSystem::s_abCheatStatus[kCheatEndlessGrenades];
}

uint32_t KX_Player_Move_GrenadeBlindFire::ChooseSlot(uint32_t hugSlot, bool leftEdge, bool rightEdge) {
    if (hugSlot != 10 && hugSlot != 19) {
        return 0;
    }
    // Each hug slot has three throws in a row: left, right, over. From 10 they are 83, 84 and 85;
    // from 19 they are 86, 87 and 88.
    const uint32_t over = hugSlot == 10 ? 85 : 88;
    if (leftEdge) {
        return over - 2;
    }
    return rightEdge ? over - 1 : over;
}

bool KX_Player_Move_GrenadeBlindFire::ShouldStart() {
    if (!KX_Player_Move::ShouldStart()) {
        return false;
    }
    KX_ClientActor_Player* const player = Player();
    if (player == nullptr || player->GetProfile() == nullptr || !HasGrenadeToThrow(*player) ||
        !IsKeyPressed(kKeyGrenade)) {
        return false;
    }
    const uint32_t slot = player->GetPrimaryAnim();
    if (slot != 10 && slot != 19) {
        return false;
    }
    const float height = player->GetWallData().m_fHeight;
    // Cover 2 units high can be thrown over from slot 10 but not from slot 19, whose limit is 1.5.
    // Higher cover needs an edge on one side.
    if (height <= (slot == 10 ? kMaxStandingCover : kMaxCrouchedCover)) {
        return true;
    }
    const bool left = player->DetectLeftWallEdge();
    const bool right = player->DetectRightWallEdge();
    return left || right;
}

bool KX_Player_Move_GrenadeBlindFire::Start() {
    KX_ClientActor_Player* const player = Player();
    if (player == nullptr) {
        return false;
    }
    // An edge takes precedence even when the cover is low enough to throw over; the throw over the
    // top is what remains when neither side has one. The right is looked at only if the left has
    // none.
    const bool left = player->DetectLeftWallEdge();
    const bool right = !left && player->DetectRightWallEdge();
    const uint32_t slot = ChooseSlot(player->GetPrimaryAnim(), left, right);
    if (slot == 0) {
        return false;
    }
    m_uAnimation = slot;
    if (player->GetHUD() != nullptr) {
        player->GetHUD()->RemoveHintMessage(kHintThrow, false, false);
    }
    // Set only once a slot is certain, so a refused start does not disable the weapon.
    SetProperty(kDisablesWeapon, true);
    return KX_Player_Move_Anim::Start();
}

void KX_Player_Move_GrenadeBlindFire::Finish() {
    if (KX_ClientActor_Player* const player = Player(); player != nullptr && player->GetHUD() != nullptr) {
        player->GetHUD()->ShowHintMessage(kHintThrown);
    }
    KX_Player_Move::Finish();
}
