// Cameras, viewing areas and the projection values they are drawn with.
// Not built yet: a shell with its real name, so start-up, reset, shutdown and the frame order run.
#pragma once

#include "engine/core/Tavik_Base.h"

class Tavik_Camera {
public:
    static void SetToDefaults();
    static void SetPhysicalScreenAspectRatio(float ratio);
    static float s_fPhysicalScreenXOverYAspectRatio;
};
