// What the chunk loader needs of a progress display while a level loads: its value, a new value, and a
// frame drawn with it. The loader knows nothing of drawing; the display it is given (the render side's
// Tavik_ProgressDisplay) brings its own frame.
#pragma once

#include "engine/core/Tavik_Base.h"

class Tavik_LoadingProgress {
public:
    virtual ~Tavik_LoadingProgress() = default;

    // The value shown now, from 0.0 to 1.0.
    virtual float GetProgress() const = 0;
    // Takes a new value; returns whether the display changed so that a frame should be drawn.
    virtual bool Update(float fValue) = 0;
    // Draws one whole frame: the loader's render callback (when not null) and then the display.
    virtual void DrawFrame(void (*pfnRender)()) = 0;
};
