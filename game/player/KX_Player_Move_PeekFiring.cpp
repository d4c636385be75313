/*
 * Brings the player out of cover into an aim and fires once. ShouldStart checks the keys and the
 * current slot, and Start maps that slot to an aim slot through AimSlotFor. A fresh aim-out stores
 * the player's place with the movement system; one that interrupts a return from aiming takes that
 * stored place up again. Finish gives the weapon back with the fire request, while AbortAim drops
 * the aim and puts the player back at the wall.
 */
#include "game/player/KX_Player_Move_PeekFiring.h"

#include <algorithm>

#include "engine/core/Tavik_Maths.h"
#include "game/hud/KX_HUD.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/player/KX_Player_Movement_System.h"
#include "game/weapons/KX_Weapon.h"

namespace {

constexpr uint32_t kSlotStandingIdle = 0;

}  // namespace

KX_Player_Move_PeekFiring::KX_Player_Move_PeekFiring(KX_Player_Movement_System* system)
    : KX_Player_Move_Hugging(system, "PeekFiring") {
    m_usProperties = kProperties;
    m_ucAnimProperties = kAnimHoldsAtEnd;
    m_fBlendTime = kBlend;
}

bool KX_Player_Move_PeekFiring::IsReturnFromAiming(uint32_t slot) {
    return (slot >= 51 && slot <= 54) || (slot >= 111 && slot <= 114) || slot == 90;
}

// Standing and crouched, left and right each have one aim slot, and going over cover has 89. Slots
// accepted by ShouldStart need an entry here, or Start refuses them.
uint32_t KX_Player_Move_PeekFiring::AimSlotFor(uint32_t currentSlot) {
    switch (currentSlot) {
        case 13: case 14: case 51: case 73: case 111: case 115: return 47;
        case 15: case 16: case 52: case 72: case 112: case 116: return 48;
        case 22: case 23: case 53: case 76: case 113: case 117: return 49;
        case 24: case 25: case 54: case 75: case 114: case 118: return 50;
        case 19: case 26: case 27: case 77: case 90: return 89;
        default: return 0;
    }
}

bool KX_Player_Move_PeekFiring::ShouldStart() {
    KX_ClientActor_Player* const player = Player();
    if (player == nullptr || player->GetProfile() == nullptr || !player->IsHugging()) {
        return false;
    }
    if (IsWeaponBlocking(player->GetWeapon()) ||
        (player->GetHUD() != nullptr && player->GetHUD()->IsPullOutMenuActive()) ||
        player->TestPlayerFlag(kFlagBlocksFiringMoves)) {
        return false;
    }
    if (!IsKeyHeld(kKeyAim) || !(IsKeyHeld(kKeyFire) || IsKeyHeld(kKeyFireAlternative))) {
        return false;
    }
    const uint32_t slot = player->GetPrimaryAnim();
    // The player is already leaning out or coming back from an aim in these slots, so neither the
    // stick nor the wall edges are asked.
    if ((slot >= 13 && slot <= 16) || (slot >= 22 && slot <= 27) || (slot >= 51 && slot <= 54) || slot == 90 ||
        (slot >= 111 && slot <= 118)) {
        return true;
    }
    if (slot != 72 && slot != 73 && slot != 75 && slot != 76 && slot != 77) {
        return false;
    }
    // From a blind-fire pose: out at the edge the stick pushes towards, or over low cover.
    WallInput input;
    GetWallRelativeInput(input);
    if (input.m_fLateral > 0.0f) {
        // Slots 72 and 75 belong to the left edge: AimSlotFor sends them to 48 and 50, the same
        // aims as the left leans 15 and 24.
        if (player->DetectLeftWallEdge() && (slot == 72 || slot == 75)) {
            return true;
        }
    } else if (input.m_fLateral < 0.0f) {
        if (player->DetectRightWallEdge() && (slot == 76 || slot == 73)) {
            return true;
        }
    }
    // Reached with no sideways push too; only slot 77, the pose behind low cover, can pass, and
    // the stick must be pulled back beyond kPullBack.
    return input.m_fDepth < kPullBack && player->GetWallData().m_fHeight <= kMaxOverHeight &&
           input.m_fRawDepth < 0.0f && slot == 77;
}

bool KX_Player_Move_PeekFiring::Start() {
    KX_ClientActor_Player* const player = Player();
    if (player == nullptr) {
        return false;
    }
    player->SetPlayerFlag(KX_ClientActor_Player::kFlagWeaponPoseHeld, false);
    player->StopClothesScrapeSound();
    player->ChangeAnimState(player->GetWeaponState(true));
    const uint32_t current = player->GetPrimaryAnim();
    const uint32_t slot = AimSlotFor(current);
    if (slot == 0) {
        return false;
    }
    if (slot == 89) {
        player->SetCrouched(false);
    }
    m_uAnimation = slot;
    // Set at each start because Finish clears it.
    SetProperty(kDisablesWeapon, true);
    SetProperty(kAllowsPosing, true);
    const bool returning = IsReturnFromAiming(current);
    m_fBlendTime = kBlend;
    m_fStartTime = 0.0f;
    if (returning) {
        // Aiming out again part way back: from the mirrored moment of the aim-out.
        m_fStartTime = std::clamp(1.0f - GetPrimaryTime(), 0.0f, 1.0f);
        if (m_fStartTime >= kNoBlendFrom) {
            m_fBlendTime = 0.0f;
        }
    } else {
        Tavik_Matrix_3x3 facing;
        Tavik_Maths::OrientationFromDirection(facing, player->GetWallNormal());
        player->ResetAnimOrientation(facing, 0.0f);
        // Kept for a later return: once the player leans out, the current position is no longer
        // the one the lean began from.
        m_pxSystem->SetPeekStartPosAndOrient(player->GetCurrentPosition(), player->GetBodyOrientation());
    }
    if (!KX_Player_Move_Anim::Start()) {
        return false;
    }
    // Done after the base Start so that the stored place has the last word. Starting from the
    // half-returned position would shift the player a little with each repeated aim.
    if (returning && m_pxSystem->HasPeekStart()) {
        m_xStartPosition = m_pxSystem->GetPeekStartPos();
        m_xStartOrientation = Tavik_Quat::FromRotationMatrix(m_pxSystem->GetPeekStartOrient());
    }
    return true;
}

void KX_Player_Move_PeekFiring::Finish() {
    KX_Player_Move::Finish();
    KX_ClientActor_Player* const player = Player();
    // The property doubles as a mark that the shot is still owed. It is cleared below, so a second
    // Finish does not fire again.
    if (HasProperty(kDisablesWeapon) && player != nullptr && player->GetWeapon() != nullptr) {
        KX_Weapon* const weapon = player->GetWeapon();
        weapon->SetDisabled(false);
        if (player->TestPlayerFlag(KX_ClientActor_Player::kFlagMainBarrelSelected)) {
            weapon->RequestPrimaryFire();
        } else {
            weapon->RequestSecondaryFire();
        }
    }
    SetProperty(kDisablesWeapon, false);
    SetProperty(kAllowsPosing, true);
}

void KX_Player_Move_PeekFiring::AbortAim(KX_Player_Move_Hugging& move, KX_ClientActor_Player* player) {
    // The qualified name skips virtual dispatch. A plain move.Abort() would land in the override
    // that called this function and never end.
    move.KX_Player_Move_Hugging::Abort();
    if (player == nullptr) {
        return;
    }
    Tavik_Matrix_3x3 towardsWall;
    Tavik_Maths::OrientationFromDirection(towardsWall, -player->GetWallNormal());
    player->ResetAnimPosability(towardsWall);
    player->SetPrimaryAnim(kSlotStandingIdle, true, 0.0f, 0.0f);
    player->m_fPeekSideBlend = 0.0f;
}

void KX_Player_Move_PeekFiring::Abort() { AbortAim(*this, Player()); }
