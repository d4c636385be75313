// The sky box and its objects.
// Not built yet: a shell with its real name, so start-up, reset, shutdown and the frame order run.
#pragma once

#include "engine/core/Tavik_Base.h"

class Tavik_Skybox {
public:
    static void ClearSkyboxObjectList();
    static void Render();
};
