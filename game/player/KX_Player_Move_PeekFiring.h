// The local player's aimed shot out of cover: from a peek, a return from aiming or a blind-fire pose,
// while the aim key and a fire key are held. The aim-out animation holds at its end; once there the
// weapon is handed back with one fire request and the aim lasts until a follow-up takes over.
#pragma once

#include "game/player/KX_Player_Move.h"

class KX_Player_Move_PeekFiring : public KX_Player_Move_Hugging {
public:
    static constexpr uint16_t kProperties = 0x84D4;
    static constexpr float kBlend = 0.1f;
    // A return from aiming this far from its end resumes without a blend.
    static constexpr float kNoBlendFrom = 0.75f;
    static constexpr float kMaxOverHeight = 1.5f;
    static constexpr float kPullBack = -0.1f;
    // The player flag that keeps the firing moves from starting.
    static constexpr uint32_t kFlagBlocksFiringMoves = 0x80;

    explicit KX_Player_Move_PeekFiring(KX_Player_Movement_System* system);
    bool ShouldStart() override;
    bool Start() override;
    void Finish() override;
    void Abort() override;

    // The aim-out slot from the current slot; 0 for any other.
    static uint32_t AimSlotFor(uint32_t currentSlot);
    static bool IsReturnFromAiming(uint32_t slot);
    // The abort shared with the return from aiming: back to where the hug was left, posed straight
    // towards the wall, standing idle, with no aim offset.
    static void AbortAim(KX_Player_Move_Hugging& move, KX_ClientActor_Player* player);
};
