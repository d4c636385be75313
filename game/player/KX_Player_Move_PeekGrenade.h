// The local player's grenade throw from a held peek on the grenade key; never with the micro mines.
#pragma once

#include "game/player/KX_Player_Move.h"

class KX_Player_Move_PeekGrenade : public KX_Player_Move_Hugging {
public:
    static constexpr uint16_t kProperties = 0x8C10;
    static constexpr uint32_t kMicroMineType = 0x8014;

    explicit KX_Player_Move_PeekGrenade(KX_Player_Movement_System* system);
    bool ShouldStart() override;
    bool Start() override;
    void Finish() override;

    // The throw slot from a held peek slot; 0 for another.
    static uint32_t ThrowSlotFor(uint32_t heldSlot);
};
