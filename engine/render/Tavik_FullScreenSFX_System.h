// Full-screen effects (glow, blur).
// Not built yet: a shell with its real name, so start-up, reset, shutdown and the frame order run.
#pragma once

#include "engine/core/Tavik_Base.h"

class Tavik_FullScreenSFX_System {
public:
    static void EnableGlow(bool enable);
    static void Reset();
};
