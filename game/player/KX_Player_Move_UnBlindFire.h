// The local player's return from blind fire: the blind-fire animation played backwards from where it
// is, once the minimum time is over and entry 18 is up.
#pragma once

#include "game/player/KX_Player_Move.h"

class KX_Player_Move_UnBlindFire : public KX_Player_Move_Hugging {
public:
    static constexpr uint16_t kProperties = 0x8C94;

    explicit KX_Player_Move_UnBlindFire(KX_Player_Movement_System* system);
    bool ShouldStart() override;
    bool Start() override;
    void Finish() override;
};
