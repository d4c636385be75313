// The part of the screen that is safe to draw into.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Bounding_Rectangle.h"

class Tavik_DisplayLimits {
public:
    // Left, top, right, bottom in pixels: on this console the whole viewport.
    static void Platform_GetBoundingRectangle(Tavik_Bounding_Rectangle& xRectangle);
};
