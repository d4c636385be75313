// The per-player game camera.
// Not built yet: a shell with its real name, so the in-game frame runs in its order.
#pragma once

#include "engine/core/Tavik_Base.h"

class KX_GameCamera {
public:
    static float GetStandardFOV();
};
