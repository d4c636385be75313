// Loads the level file that the game core names: the level's structure, resources and entities all come
// through the chunk loader from that one file.
#pragma once

#include "engine/core/Tavik_Base.h"

class KX_LoadEnvironment {
public:
    // True only when the whole file was read; a file that is missing, truncated or holds a chunk its reader
    // refuses is a failed load.
    static bool Load();
    // Why the last load failed, as the log says it ("envs\level_09.wii: not found"); empty after a load
    // that succeeded and before any.
    static const char16_t* GetLastFailure();
    // The narrow path of the level file to load.
    static const char* DefaultFileToLoad;
};
