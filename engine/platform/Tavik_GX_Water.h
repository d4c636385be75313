// The console's water drawing: the reflection texture drawn before the world, and the water surfaces.
// Not built yet: a shell with its real name, so start-up, shutdown and the frame order run.
#pragma once

#include "engine/core/Tavik_Base.h"

class Tavik_GX_Water {
public:
    static void Initialise();
    static void Shutdown();
    static void RenderReflectionTexture();
};
