// The adaptive music tracks.
// Not built yet: a shell with its real name, so the in-game frame runs in its order.
#pragma once

#include "engine/core/Tavik_Base.h"

class Tavik_MetaMusic_System {
public:
    static void StopTrack(bool immediately);
};
