/*
 * Fires from behind cover in two stages, told apart by the kDisablesWeapon bit. Start sets the bit
 * and plays a pose chosen by wall edge and crouch. When that animation ends, Finish clears the
 * bit, and later updates request fire while the pose is held. A willing follow-up, a refusing
 * weapon or a lost hug ends the move through Abort.
 */
#include "game/player/KX_Player_Move_BlindFire.h"

#include "game/hud/KX_HUD.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/player/KX_Player_Movement_System.h"
#include "game/weapons/KX_Weapon.h"

KX_Player_Move_BlindFire::KX_Player_Move_BlindFire(KX_Player_Movement_System* system)
    : KX_Player_Move_Hugging(system, "BlindFire") {
    m_usProperties = kProperties;
    m_ucAnimProperties = kAnimHoldsAtEnd;
}

// The left edge wins if both are given; a crouched player at a right edge gets 76.
uint32_t KX_Player_Move_BlindFire::ChooseSlot(bool leftEdge, bool rightEdge, bool crouched) {
    if (leftEdge) {
        return crouched ? 75 : 72;
    }
    if (rightEdge) {
        return crouched ? 76 : 73;
    }
    return crouched ? 77 : 74;
}

bool KX_Player_Move_BlindFire::ShouldStart() {
    if (!KX_Player_Move::ShouldStart()) {
        return false;
    }
    KX_ClientActor_Player* const player = Player();
    if (player == nullptr || player->GetProfile() == nullptr || player->GetWeapon() == nullptr ||
        !player->IsHugging()) {
        return false;
    }
    if (IsWeaponBlocking(player->GetWeapon()) ||
        (player->GetHUD() != nullptr && player->GetHUD()->IsPullOutMenuActive())) {
        return false;
    }
    const uint32_t slot = player->GetPrimaryAnim();
    // Only these cover animations may lead in; a fresh key press in any other slot is refused.
    const bool fromCover = slot == 10 || slot == 19 || (slot >= 13 && slot <= 16) || (slot >= 22 && slot <= 27);
    return fromCover && player->CanBlindFire() && IsKeyPressed(kKeyFire);
}

bool KX_Player_Move_BlindFire::Start() {
    KX_ClientActor_Player* const player = Player();
    if (player == nullptr) {
        return false;
    }
    const bool left = player->DetectLeftWallEdge();
    // The right side is tested only when the left finds no edge.
    const bool right = !left && player->DetectRightWallEdge();
    m_uAnimation = ChooseSlot(left, right, player->IsCrouched());
    // Noted before the animation starts, while the player is still at its cover spot.
    m_pxSystem->SetPeekStartPosAndOrient(player->GetCurrentPosition(), player->GetBodyOrientation());
    m_pxSystem->m_fBlindFireTimer = kMinimumTime;
    SetProperty(kDisablesWeapon, true);
    return KX_Player_Move_Anim::Start();
}

KX_Player_Move* KX_Player_Move_BlindFire::Update() {
    KX_ClientActor_Player* const player = Player();
    KX_Weapon* const weapon = player != nullptr ? player->GetWeapon() : nullptr;
    // The bit is tested before the request, because RequestPrimaryFire must not run during the
    // lead-in.
    if (weapon != nullptr && !HasProperty(kDisablesWeapon) && !weapon->RequestPrimaryFire()) {
        // The weapon refuses (it was disabled): blind fire cannot go on.
        Abort();
        return nullptr;
    }
    return KX_Player_Move_Hugging::Update();
}

// Repeats on each update while the pose is held, setting the same values again.
void KX_Player_Move_BlindFire::Finish() {
    KX_Player_Move::Finish();
    if (KX_ClientActor_Player* const player = Player()) {
        player->SetPlayerFlag(KX_ClientActor_Player::kFlagWeaponPoseHeld, true);
        player->ChangeAnimState(player->GetWeaponState(true));
    }
    // Firing starts on the next update.
    SetProperty(kDisablesWeapon, false);
}

// Undoes the firing pose before the follow-up's Start sets its own state.
void KX_Player_Move_BlindFire::LoopAtEnd_Finish() { Abort(); }

// Reverses Finish: the weapon state goes back first, then the pose flag, before the hugging base
// restores the position.
void KX_Player_Move_BlindFire::Abort() {
    if (KX_ClientActor_Player* const player = Player()) {
        player->ChangeAnimState(player->GetWeaponState(false));
        player->SetPlayerFlag(KX_ClientActor_Player::kFlagWeaponPoseHeld, false);
    }
    KX_Player_Move_Hugging::Abort();
    SetProperty(kDisablesWeapon, false);
}
