/*
 * Maps the peek slot being held to its skip slot and allows the skip only if a short probe into
 * the wall meets a polygon with the doorway flag. ShouldStart and Start both read the primary
 * animation, so the peek must still be playing when Start runs.
 */
#include "game/player/KX_Player_Move_DoorwaySkip.h"

#include "engine/physics/Tavik_LOS_InputData.h"
#include "engine/physics/Tavik_LOS_OutputData.h"
#include "game/player/KX_ClientActor_Player.h"

KX_Player_Move_DoorwaySkip::KX_Player_Move_DoorwaySkip(KX_Player_Movement_System* system)
    : KX_Player_Move_Anim(system, "DoorwaySkip") {
    m_usProperties = kProperties;
    m_ucAnimProperties = 0;
}

uint32_t KX_Player_Move_DoorwaySkip::SkipSlotFor(uint32_t heldSlot) {
    switch (heldSlot) {
        case 14: return 17;
        case 16: return 18;
        case 23: return 28;
        case 25: return 29;
        default: return 0;
    }
}

bool KX_Player_Move_DoorwaySkip::ShouldStart() {
    KX_ClientActor_Player* const player = Player();
    // The cheap tests, the base class's included, come first so that the line test runs only for a
    // key press during a peek.
    if (player == nullptr || player->GetProfile() == nullptr || !player->IsHugging() ||
        !player->TestPlayerFlag(KX_ClientActor_Player::kFlagActionPressed) ||
        SkipSlotFor(player->GetPrimaryAnim()) == 0 || !KX_Player_Move::ShouldStart()) {
        return false;
    }
    Tavik_Vector_3 chest = player->GetCurrentPosition();
    // Y grows downwards, so this lifts the probe's origin from the player's position.
    chest.y -= kProbeRaise;
    Tavik_LOS_InputData probe;
    // The wall normal points out at the player; negated, it aims the probe into the cover.
    probe.Initialise(chest, -player->GetWallNormal(), player->GetGuid(), kProbeLength, false,
                     Tavik_LOS_InputData::DEFAULT_POLY_FLAGS_TO_IGNORE, kPolyFlagCover);
    const Tavik_LOS_OutputData* const hit = player->LOSTestAgainstEnvironment(&probe);
    return hit != nullptr && hit->m_bHitEnvironment && hit->m_fDistance <= kProbeLength &&
           (hit->m_uPolyFlags & kPolyFlagDoorway) != 0;
}

bool KX_Player_Move_DoorwaySkip::Start() {
    const KX_ClientActor_Player* const player = Player();
    if (player == nullptr) {
        return false;
    }
    const uint32_t slot = SkipSlotFor(player->GetPrimaryAnim());
    if (slot == 0) {
        return false;
    }
    m_uAnimation = slot;
    return KX_Player_Move_Anim::Start();
}
