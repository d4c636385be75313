// Tiled textures: named rectangles of texture pages.
// Not built yet: a shell with its real name, so start-up, reset, shutdown and the frame order run.
#pragma once

#include "engine/core/Tavik_Base.h"

class Tavik_TiledTextureManagement {
public:
    static void Initialise();
    static void Shutdown();
    static void Reset();
    // Defined by the game.
    static void PlatformProject_Initialise();
};
