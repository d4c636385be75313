// Special skin rendering (flicker of cloaked and shielded skins).
// Not built yet: a shell with its real name, so the in-game frame runs in its order.
#pragma once

#include "engine/core/Tavik_Base.h"

class KX_Special_Skin_Renderer {
public:
    static void UpdateFlicker();
};
