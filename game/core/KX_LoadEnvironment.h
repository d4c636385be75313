// Loads the level file and its entity file.
// Not built yet: a shell with its real name, so start-up, reset, shutdown and the frame order run.
#pragma once

#include "engine/core/Tavik_Base.h"

class KX_LoadEnvironment {
public:
    static bool Load();
    static const char* DefaultFileToLoad;
};
