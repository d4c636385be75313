// The engine's debug view switches. Only Wireframe is used: the game's frame copies a cheat flag into it.
#pragma once

#include "engine/core/Tavik_Base.h"

class Tavik_Debugging {
public:
    static void Initialise();

    static bool HighlightCurves;
    static bool GraphicNovel;
    static bool GraphicNovel2;
    static bool Wireframe;
    static bool VornVision;
};
