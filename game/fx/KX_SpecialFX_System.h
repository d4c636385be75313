// The game's special effects.
// Not built yet: a shell with its real name, so the in-game frame runs in its order.
#pragma once

#include "engine/core/Tavik_Base.h"

class KX_SpecialFX_System {
public:
    static void RenderAnyBlurs();
};
