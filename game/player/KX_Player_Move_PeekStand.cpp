/*
 * Loops the leaned-out pose between a lean, shot or throw and whatever comes next. ShouldStart and
 * Start map the current slot to its held pose, and Update exchanges standing and crouched poses
 * when the stance changes.
 */
#include "game/player/KX_Player_Move_PeekStand.h"

#include "game/player/KX_ClientActor_Player.h"

KX_Player_Move_PeekStand::KX_Player_Move_PeekStand(KX_Player_Movement_System* system)
    : KX_Player_Move_Hugging(system, "PeekStand") {
    m_usProperties = kProperties;
    m_ucAnimProperties = kAnimLooped;
    m_fBlendTime = kBlend;
}

// The held slots themselves give 0, so this move cannot start again from its own pose.
uint32_t KX_Player_Move_PeekStand::HeldSlotFor(uint32_t currentSlot) {
    switch (currentSlot) {
        case 13: case 73: case 103: case 111: case 115:
            return 14;
        case 15: case 72: case 102: case 112: case 116:
            return 16;
        case 22: case 76: case 100: case 113: case 117:
            return 23;
        case 24: case 75: case 99: case 114: case 118:
            return 25;
        case 26: case 77: case 90: case 101:
            return 27;
        default:
            return 0;
    }
}

bool KX_Player_Move_PeekStand::ShouldStart() {
    const KX_ClientActor_Player* const player = Player();
    if (player == nullptr || HeldSlotFor(player->GetPrimaryAnim()) == 0 || !KX_Player_Move_Anim::HasFinished()) {
        return false;
    }
    return KX_Player_Move::ShouldStart();
}

bool KX_Player_Move_PeekStand::Start() {
    const KX_ClientActor_Player* const player = Player();
    if (player == nullptr) {
        return false;
    }
    const uint32_t held = HeldSlotFor(player->GetPrimaryAnim());
    if (held == 0) {
        return false;
    }
    m_uAnimation = held;
    return KX_Player_Move_Anim::Start();
}

KX_Player_Move* KX_Player_Move_PeekStand::Update() {
    KX_ClientActor_Player* const player = Player();
    if (player != nullptr) {
        uint32_t swapped = 0;
        const bool crouched = player->IsCrouched();
        // Crouching turns 14 into 23 and 16 into 25, and standing up reverses it. Slot 27, over
        // low cover, has no counterpart and stays.
        if ((m_uAnimation == 14 || m_uAnimation == 16) && crouched) {
            swapped = m_uAnimation == 14 ? 23 : 25;
        } else if ((m_uAnimation == 23 || m_uAnimation == 25) && !crouched) {
            swapped = m_uAnimation == 23 ? 14 : 16;
        }
        if (swapped != 0) {
            // The same moment of the pose: only the stance changes.
            const float time = GetPrimaryTime();
            // Must follow the swap, or the same test would succeed at the next Update and restart
            // the blend.
            m_uAnimation = swapped;
            player->SetPrimaryAnim(swapped, true, kSwapBlend, time);
        }
    }
    return KX_Player_Move_Hugging::Update();
}
