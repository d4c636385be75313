/*
 * Tests whether the action key should start a climb or vault at the wall in front, and sets the
 * spot and facing from which it begins. The wall data supplies three heights, where 0 means that
 * kind of climb is not on offer. For anything below the hang height the test plays the move
 * forward on paper: it picks the animation slot, computes where it ends, adds the landing for a
 * vault, and asks whether the player can stand there. Only then does the base class have its say.
 */
#include "game/player/KX_Player_Move_StartMantel.h"

#include "engine/core/Tavik_Maths.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/player/KX_Player_Move_Mantel.h"
#include "game/player/KX_Player_Move_VaultLand.h"
#include "game/player/KX_Player_Movement_System.h"
#include "game/weapons/KX_Weapon.h"

namespace {

// These are compared with the slots that the GetAnimToPlay methods of the mantel and the vault
// landing return, so they must stay in step with those choices.
constexpr uint32_t kSlotFarVaultHigh = 31;
constexpr uint32_t kSlotNearVaultHigh = 56;
constexpr uint32_t kSlotFarLandingHigh = 127;

}  // namespace

KX_Player_Move_StartMantel::KX_Player_Move_StartMantel(KX_Player_Movement_System* system)
    : KX_Player_Move_Position(system, "StartMantel") {
    m_usProperties = kProperties;
    m_bPlaceDirectly = true;
}

bool KX_Player_Move_StartMantel::ShouldStart() {
    KX_ClientActor_Player* const player = Player();
    if (player == nullptr || player->GetProfile() == nullptr ||
        (player->GetAllowedControlsFlags() & kAllowMantle) == 0) {
        return false;
    }
    const KX_Weapon* const weapon = player->GetWeapon();
    if ((weapon != nullptr && weapon->IsFiring()) || player->IsLoadingDodezaAttachment() ||
        !player->TestPlayerFlag(KX_ClientActor_Player::kFlagActionPressed)) {
        return false;
    }
    // A weapon in transition or already put away blocks the climb, while having no weapon at all
    // does not.
    if (weapon != nullptr && (weapon->IsDrawing() || weapon->IsHolstering() || weapon->IsHolstered())) {
        return false;
    }
    const KX_ClientActor_Tolvo::WallData& wall = player->GetWallData();
    if ((wall.m_fMantleHeight == 0.0f && wall.m_fFarVaultHeight == 0.0f && wall.m_fNearVaultHeight == 0.0f) ||
        !player->IsInContactWithFloor()) {
        return false;
    }
    m_xTargetPosition = wall.m_xLedgeTarget;
    Tavik_Matrix_3x3 facingWall;
    // The wall normal points out of the wall, so it is negated to make the player face it.
    Tavik_Maths::OrientationFromDirection(facingWall, -wall.m_xNormal);
    m_xTargetOrientation = Tavik_Quat::FromRotationMatrix(facingWall);

    // A pure vault has a mantle height of 0 and so takes this branch too; only mantles of 2.5 and
    // more skip the check.
    if (wall.m_fMantleHeight < kHangHeight) {
        // Where the climb or the vault's landing ends must have room for the player.
        float excess = 0.0f;
        const uint32_t slot = KX_Player_Move_Mantel::GetAnimToPlay(wall.m_fMantleHeight, wall.m_fFarVaultHeight,
                                                                   wall.m_fNearVaultHeight, player->IsCrouched(), excess);
        Tavik_Vector_3 normal(wall.m_xNormal.x, 0.0f, wall.m_xNormal.z);
        normal.Normalise();
        Tavik_Matrix_3x3 orientation = player->GetBodyOrientation();
        // A normal with no horizontal part gives no direction to face, so the body's own
        // orientation is kept for the prediction.
        if (normal.LengthSquared() != 0.0f) {
            Tavik_Maths::OrientationFromDirection(orientation, -normal);
        }
        Tavik_Vector_3 end;
        m_pxSystem->GetAnimEndPosition(end, slot, m_xTargetPosition, orientation, 1.0f);
        if (wall.m_fMantleHeight > 0.0f) {
            // Height is subtracted because y grows downwards: a target at y 10 with a mantle
            // height of 1.5 is tested at 8.49, just above the top.
            end.y = m_xTargetPosition.y - wall.m_fMantleHeight - kTopClearance;
        } else {
            // The landing is chosen from the vault's end corrected by the excess height, since the
            // ground beyond the wall decides which landing fits.
            Tavik_Vector_3 land = end;
            land.y -= excess;
            KX_Player_Move_VaultLand::Landing landing =
                KX_Player_Move_VaultLand::GetAnimToPlay(*player, slot, land, orientation);
            if (slot == kSlotFarVaultHigh && landing.m_uSlot != kSlotFarLandingHigh) {
                // Too little ground beyond for the high far vault: vault it as a near one.
                player->SetVaultHeight(wall.m_fFarVaultHeight, true);
                player->SetVaultHeight(0.0f, false);
                m_xTargetPosition = wall.m_xPoint + normal * kNearVaultStandOff;
                m_pxSystem->GetAnimEndPosition(land, kSlotNearVaultHigh, m_xTargetPosition, orientation, 1.0f);
            }
            // The landing animation starts after the drop, so its end is computed from the lowered
            // or raised point; a long drop is sampled at 0.8 instead of 1.
            land.y -= landing.m_fDrop;
            m_pxSystem->GetAnimEndPosition(end, landing.m_uSlot, land, orientation,
                                           landing.m_bLongDrop ? kLongDropTime : 1.0f);
        }
        if (!m_pxSystem->CanPlayerStandAtPosition(end, nullptr, nullptr)) {
            return false;
        }
    }
    return KX_Player_Move_Position::ShouldStart();
}

// Hugging ends before the base class starts the walk, and only once the start has been decided, so
// a refused test leaves the player in cover.
bool KX_Player_Move_StartMantel::Start() {
    if (KX_ClientActor_Player* const player = Player(); player != nullptr && player->IsHugging()) {
        player->StopHugging();
    }
    return KX_Player_Move_Position::Start();
}
