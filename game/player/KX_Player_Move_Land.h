// The local player's hard landing after a fall of 7 units a second or more, when the stick is not
// pushed along the motion.
#pragma once

#include "game/player/KX_Player_Move.h"

class KX_Player_Move_Land : public KX_Player_Move_Anim {
public:
    static constexpr uint16_t kProperties = 0x2490;
    static constexpr uint32_t kSlot = 39;
    static constexpr uint32_t kSlotFalling = 38;
    static constexpr float kMinimumFallSpeed = 7.0f;
    static constexpr float kGroundReach = 0.25f;

    explicit KX_Player_Move_Land(KX_Player_Movement_System* system);
    bool ShouldStart() override;
};
