// The console's built-in font.
// Not built yet: a shell with its real name, so start-up, reset, shutdown and the frame order run.
#pragma once

#include "engine/core/Tavik_Base.h"

class Tavik_Wii_ROMFont {
public:
    static void Initialise();
};
