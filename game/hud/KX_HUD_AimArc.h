// The aim arc the HUD draws while the player aims a throw: the path a grenade or a micro mine would take.
// Not built yet beyond its kinds; the HUD records which one is shown.
#pragma once

#include "engine/core/Tavik_Base.h"

class KX_HUD_AimArc {
public:
    enum TYPE : int32_t {
        TYPE_GRENADE = 0,
        TYPE_MICRO_MINE = 1,
    };
};
