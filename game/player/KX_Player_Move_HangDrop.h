// The local player's drop from the hang on the fire key: onto ground close below, or, with none within
// a unit, cut at 40 % so that the player falls on with its speed.
#pragma once

#include "game/player/KX_Player_Move.h"

class KX_Player_Move_HangDrop : public KX_Player_Move_Anim {
public:
    static constexpr uint16_t kProperties = 0xCC80;
    static constexpr uint32_t kSlot = 57;
    static constexpr float kGroundReach = 1.0f;
    static constexpr float kCutTime = 0.4f;
    // A stand place raised this much or more above the drop's end means the ground is not where the
    // drop lands.
    static constexpr float kGroundSlack = 0.1f;

    explicit KX_Player_Move_HangDrop(KX_Player_Movement_System* system);
    bool ShouldStart() override;
    bool HasFinished() const override;
    void Finish() override;

    bool HasGround() const { return m_bGround; }

private:
    bool m_bGround = false;
};
