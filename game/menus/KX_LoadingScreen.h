// The loading screen shown while a level loads and the game connects.
// Not built yet: a shell with its real name; it is always ready to load and to start the level.
#pragma once

#include "engine/core/Tavik_Base.h"

class KX_LoadingScreen {
public:
    static void Initialise(int32_t mode);
    static void Shutdown();
    static bool IsActive();
    static void Render();
    static bool IsReadyToLoadLevel();
    static bool IsReadyToStartLevel();
    static void LoadCompleted();
};
