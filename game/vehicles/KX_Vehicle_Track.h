// Vehicle tracks.
// Not built yet: a shell with its real name, so start-up, reset, shutdown and the frame order run.
#pragma once

#include "engine/core/Tavik_Base.h"

class KX_Vehicle_Track {
public:
    static void DeleteAll();
};
