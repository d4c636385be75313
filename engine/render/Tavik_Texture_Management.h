// The texture registry, its reset groups and its lock.
// Not built yet: a shell with its real name, so start-up, reset, shutdown and the frame order run.
#pragma once

#include "engine/core/Tavik_Base.h"

class Tavik_Texture_Management {
public:
    static void Initialise();
    static void Shutdown();
    static void Reset();
    // Defined by the game.
    static void PlatformProject_Initialise();
    static bool LoadTavikFileUsingResetGroup(const char* path, uint32_t resetGroup);
};
