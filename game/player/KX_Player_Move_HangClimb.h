// The local player's climb up from the hang onto the ledge, on the action key or with the stick pushed
// into the wall; crouched when the top has room only for that.
#pragma once

#include "game/player/KX_Player_Move.h"

class KX_Player_Move_HangClimb : public KX_Player_Move_Anim {
public:
    static constexpr uint16_t kProperties = 0xCC80;
    static constexpr uint32_t kSlot = 37;
    static constexpr uint32_t kSlotCrouched = 145;
    static constexpr float kIntoWall = -0.25f;
    static constexpr float kForwardWithoutWall = 0.5f;

    explicit KX_Player_Move_HangClimb(KX_Player_Movement_System* system);
    bool ShouldStart() override;
    void Finish() override;
};
