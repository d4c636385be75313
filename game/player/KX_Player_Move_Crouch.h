// The local player's crouch-down transition: played once, on the frame the player crouches while
// standing idle, then the crouched idle.
#pragma once

#include "game/player/KX_Player_Move.h"

class KX_Player_Move_Crouch : public KX_Player_Move_Anim {
public:
    static constexpr uint16_t kProperties = 0x2690;
    static constexpr uint32_t kSlot = 5;
    static constexpr float kBlend = 0.1f;
    static constexpr uint32_t kSlotStandingIdle = 0;
    static constexpr uint32_t kSlotCrouchedIdle = 6;

    explicit KX_Player_Move_Crouch(KX_Player_Movement_System* system);
    bool ShouldStart() override;
    void Finish() override;

private:
    bool m_bWasCrouched = false;
};
