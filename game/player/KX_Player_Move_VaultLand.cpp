/*
 * Picks and plays the landing that follows a vault. ShouldStart recognises the vault by the
 * player's primary animation, and Start probes for the ground ahead to choose the landing slot, a
 * height correction and whether the drop is long. That long-drop flag then decides both when
 * HasFinished ends the move and whether Finish hands the player to the physics body or places him
 * on the spot. Heights run along y, which grows downwards, so subtracting from y raises a point.
 */
#include "game/player/KX_Player_Move_VaultLand.h"

#include "engine/physics/Tavik_Dynamic_Object.h"
#include "engine/physics/Tavik_LOS_InputData.h"
#include "engine/physics/Tavik_LOS_OutputData.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/player/KX_Player_Movement_System.h"

KX_Player_Move_VaultLand::KX_Player_Move_VaultLand(KX_Player_Movement_System* system)
    : KX_Player_Move_Anim(system, "VaultLand") {
    m_usProperties = kProperties;
    m_ucAnimProperties = 0;
}

bool KX_Player_Move_VaultLand::IsVaultSlot(uint32_t slot) {
    switch (slot) {
        case 30: case 31: case 55: case 56: case 62: case 63:
            return true;
        default:
            return false;
    }
}

KX_Player_Move_VaultLand::Landing KX_Player_Move_VaultLand::GetAnimToPlay(KX_ClientActor_Player& player,
                                                                         uint32_t vaultSlot,
                                                                         const Tavik_Vector_3& position,
                                                                         const Tavik_Matrix_3x3& orientation) {
    Tavik_Vector_3 forward = orientation.GetColumn(2);
    // Flattened and normalised again, so that the probe starts a full unit ahead even if the body
    // is tilted.
    forward.y = 0.0f;
    forward.Normalise();
    const bool near = vaultSlot == 55 || vaultSlot == 56 || vaultSlot == 63;
    // The probe height depends on the vault: 1.0 for slots 30 and 55, 1.35 for 31 and 56, 2.0 for
    // 62 and 63.
    float height = 1.0f;
    if (vaultSlot == 56 || vaultSlot == 31) {
        height = 1.35f;
    } else if (vaultSlot == 63 || vaultSlot == 62) {
        height = 2.0f;
    }
    Tavik_Vector_3 start = position + forward;
    start.y -= height;
    Tavik_LOS_InputData probe;
    probe.Initialise(start, Tavik_Vector_3(0.0f, 1.0f, 0.0f), player.GetGuid(), kProbeLength);
    const Tavik_LOS_OutputData* const hit = player.LOSTestAgainstEnvironment(&probe);

    Landing landing;
    // No ground within reach is treated as a long drop, with the whole probe height as the
    // correction.
    if (hit == nullptr || !hit->m_bHitEnvironment || hit->m_fDistance > kProbeLength) {
        landing.m_uSlot = vaultSlot == 31 ? 130 : 129;
        landing.m_fDrop = height;
        landing.m_bLongDrop = true;
        return landing;
    }
    // The distance selects a landing made for a drop of 1.0, 1.35 or 2.0. After slot 56 with
    // ground at 1.6, nominal is 1.35 and the slot 124; the correction is 1.35 - 1.35 = 0, and the
    // 0.25 left over exceeds the slack of 0.1, so the drop is long.
    const float distance = hit->m_fDistance;
    float nominal = 2.0f;
    if (distance < 1.35f) {
        nominal = 1.0f;
        landing.m_uSlot = near ? 123 : 126;
    } else if (distance < 2.0f) {
        nominal = 1.35f;
        landing.m_uSlot = !near && vaultSlot == 31 ? 127 : 124;
    } else {
        landing.m_uSlot = near ? 125 : 128;
    }
    landing.m_fDrop = height - nominal;
    landing.m_bLongDrop = distance - nominal > kLongDropSlack;
    return landing;
}

bool KX_Player_Move_VaultLand::ShouldStart() {
    const KX_ClientActor_Player* const player = Player();
    if (player == nullptr || !IsVaultSlot(player->GetPrimaryAnim())) {
        return false;
    }
    return KX_Player_Move::ShouldStart();
}

bool KX_Player_Move_VaultLand::Start() {
    KX_ClientActor_Player* const player = Player();
    if (player == nullptr) {
        return false;
    }
    // Chosen before the base Start, while the primary animation still names the vault slot.
    const Landing landing =
        GetAnimToPlay(*player, player->GetPrimaryAnim(), player->GetCurrentPosition(), player->GetBodyOrientation());
    m_uAnimation = landing.m_uSlot;
    m_bLongDrop = landing.m_bLongDrop;
    if (!KX_Player_Move_Anim::Start()) {
        return false;
    }
    // A positive drop raises the start and a negative one lowers it: a vault height of 2.0 with a
    // nominal of 1.0 starts the landing 1.0 higher.
    m_xStartPosition.y -= landing.m_fDrop;
    return true;
}

bool KX_Player_Move_VaultLand::HasFinished() const {
    // A long drop does not wait for the end of the animation, since the ground lies below where it
    // would land.
    if (m_bLongDrop) {
        return GetPrimaryTime() > kLongDropCut;
    }
    return KX_Player_Move_Anim::HasFinished();
}

void KX_Player_Move_VaultLand::Finish() {
    KX_Player_Move::Finish();
    KX_ClientActor_Player* const player = Player();
    if (player == nullptr) {
        return;
    }
    player->ResetWallDetection();
    Tavik_Dynamic_Object* const body = player->GetClientBody();
    // Without a body there is nothing to carry the fall, so even a long drop then ends with the
    // placement below.
    if (m_bLongDrop && body != nullptr) {
        // Cut short over a long drop: the player falls on with the landing's speed.
        Tavik_Vector_3 velocity;
        GetVelocity(velocity);
        body->SetLinVelocity(velocity);
        body->SetLinImpulse(velocity);
        player->SetPrimaryAnim(kSlotFalling, true, kFallBlend, 0.0f);
        player->SetTimeOffFloor(kFallTime);
        return;
    }
    // A landing that reached the ground ends where the animation put the player, moved out of any
    // collision by the system.
    Tavik_Vector_3 place;
    GetPosition(place);
    m_pxSystem->FixPlayerPosition(place);
}
