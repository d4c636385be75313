// Button glyphs and special characters inside texts.
// Not built yet: a shell with its real name, so start-up, reset, shutdown and the frame order run.
#pragma once

#include "engine/core/Tavik_Base.h"

class KX_SpecialCharSystem {
public:
    static void SetupTileHandles();
};
