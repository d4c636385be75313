// The local player's held lean out from cover, looped until a follow-up takes over; crouching or
// standing meanwhile swaps the held pose in place.
#pragma once

#include "game/player/KX_Player_Move.h"

class KX_Player_Move_PeekStand : public KX_Player_Move_Hugging {
public:
    static constexpr uint16_t kProperties = 0x20B8;
    static constexpr float kBlend = 0.1f;
    static constexpr float kSwapBlend = 0.2f;

    explicit KX_Player_Move_PeekStand(KX_Player_Movement_System* system);
    bool ShouldStart() override;
    bool Start() override;
    KX_Player_Move* Update() override;

    // The held slot for a leaning, firing or throwing slot; 0 for any other.
    static uint32_t HeldSlotFor(uint32_t currentSlot);
};
