// The local players' heads-up displays.
// Not built yet: a shell with its real name, so the in-game frame runs in its order.
#pragma once

#include "engine/core/Tavik_Base.h"

class KX_HUD_System {
public:
    static void Initialise();
    static void Shutdown();
};
