// The local player hanging from a ledge, after climbing up to it or down over a cliff edge, until it
// climbs up or drops.
#pragma once

#include "game/player/KX_Player_Move.h"

class KX_Player_Move_Hang : public KX_Player_Move_Anim {
public:
    static constexpr uint16_t kProperties = 0xCC90;
    static constexpr uint32_t kSlot = 36;

    explicit KX_Player_Move_Hang(KX_Player_Movement_System* system);
    bool ShouldStart() override;
};
