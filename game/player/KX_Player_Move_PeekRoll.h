// The local player's roll out sideways from a held peek on the action key; afterwards it looks for a
// wall afresh, and away from any faces along the roll.
#pragma once

#include "game/player/KX_Player_Move.h"

class KX_Player_Move_PeekRoll : public KX_Player_Move_Anim {
public:
    static constexpr uint16_t kProperties = 0x2D90;

    explicit KX_Player_Move_PeekRoll(KX_Player_Movement_System* system);
    bool ShouldStart() override;
    bool Start() override;
    void Finish() override;

    // The roll slot for a held peek slot; 0 for any other.
    static uint32_t RollSlotFor(uint32_t heldSlot);
};
