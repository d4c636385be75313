// Flash-memory files.
// Not built yet: a shell with its real name, so start-up, reset, shutdown and the frame order run.
#pragma once

#include "engine/core/Tavik_Base.h"

class Tavik_Wii_NAND {
public:
    static void Initialise();
    static void Shutdown();
    static int32_t s_eState;
};
