// The size of the picture in pixels and its centre.
#pragma once

#include "engine/core/Tavik_Base.h"

class Tavik_Viewport {
public:
    static int32_t Width;
    static int32_t Height;
    static float CentreX;
    static float CentreY;
};
