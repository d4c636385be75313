// The local player's roll that breaks a fall of 10 units a second or more while the stick is pushed
// along the motion.
#pragma once

#include "game/player/KX_Player_Move.h"

class KX_Player_Move_DropRoll : public KX_Player_Move_Anim {
public:
    static constexpr uint16_t kProperties = 0x2490;
    static constexpr uint32_t kSlot = 97;
    static constexpr uint32_t kSlotFalling = 38;
    static constexpr float kMinimumFallSpeed = 10.0f;
    static constexpr float kGroundReach = 0.25f;

    explicit KX_Player_Move_DropRoll(KX_Player_Movement_System* system);
    bool ShouldStart() override;

protected:
    // The height of the player's animation above the ground, looking at most kGroundReach down; above
    // the reach when no ground is found.
    virtual float GetHeightAboveGround() const;
};
