// Level modules, their links and visibility culling.
// Not built yet: a shell with its real name, so start-up, reset, shutdown and the frame order run.
#pragma once

#include "engine/core/Tavik_Base.h"

class Tavik_Module_System {
public:
    static void Initialise();
    static void Shutdown();
    static void Reset();
    // Chooses the visible modules for the current camera (no position and no module: from the camera).
    static void Update(const void* pxPosition, const void* pxModule);
    static void Render();
    static bool UseModLinks;
};
