// The game's dynamics: moving objects against the world.
// Not built yet: a shell with its real name, so the in-game frame runs in its order.
#pragma once

#include "engine/core/Tavik_Base.h"

class KX_Dynamics {
public:
    static void Initialise();
    static void Shutdown();
    static void Update();
};
