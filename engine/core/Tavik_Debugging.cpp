/*
 * Defines the static debug view switches, which start off and are all turned off again by
 * Initialise.
 */
#include "engine/core/Tavik_Debugging.h"

bool Tavik_Debugging::HighlightCurves = false;
bool Tavik_Debugging::GraphicNovel = false;
bool Tavik_Debugging::GraphicNovel2 = false;
bool Tavik_Debugging::Wireframe = false;
bool Tavik_Debugging::VornVision = false;

void Tavik_Debugging::Initialise() {
    HighlightCurves = false;
    GraphicNovel = false;
    GraphicNovel2 = false;
    Wireframe = false;
    VornVision = false;
}
