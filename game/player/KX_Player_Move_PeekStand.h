// The local player's contextual move that stands at a cover edge, leaning out.
// Not built yet: it never starts, so it is registered and linked into the move graph only.
#pragma once

#include "game/player/KX_Player_Move.h"

class KX_Player_Move_PeekStand : public KX_Player_Move {
public:
    explicit KX_Player_Move_PeekStand(KX_Player_Movement_System* system);
    // Not built yet: it never asks to start.
    bool ShouldStart() override { return false; }
};
