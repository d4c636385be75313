// Distance fog volumes, client half.
// Not built yet: a shell with its real name, so the in-game frame runs in its order.
#pragma once

#include "engine/core/Tavik_Base.h"

class KX_ClientEntity_DistanceFogVolume {
public:
    static void ApplyFogSettings();
};
