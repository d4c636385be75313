// The local player's climb down over a cliff edge into the hang.
#pragma once

#include "game/player/KX_Player_Move.h"

class KX_Player_Move_ClimbDownToHang : public KX_Player_Move_Anim {
public:
    static constexpr uint16_t kProperties = 0x8CD0;
    static constexpr uint32_t kSlot = 78;
    static constexpr float kBlend = 0.1f;

    explicit KX_Player_Move_ClimbDownToHang(KX_Player_Movement_System* system);
    // It always follows the step to the edge.
    bool ShouldStart() override { return true; }
    void Finish() override;
};
