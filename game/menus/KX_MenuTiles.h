// The front end's tiles by name hash: widgets look a tile up in the tiled-texture table and draw it
// between two corners given as fractions of the screen. A tile missing from the set draws nothing
// (the driver's tile drawing would fill a plain quad instead).
#pragma once

#include "engine/core/Tavik_Base.h"

struct Tavik_Bounding_Rectangle;

class KX_MenuTiles {
public:
    // Draws the tile whose name hash is given, in the colour with its alpha scaled by opacity; the flips
    // mirror it top-to-bottom and left-to-right. False (and nothing drawn) when the tile is missing.
    static bool RenderTileByHash(uint32_t tileHash, uint32_t colour, float opacity, float left, float top,
                                 float right, float bottom, bool flipVertical = false, bool flipHorizontal = false,
                                 const Tavik_Bounding_Rectangle* clip = nullptr);
};
