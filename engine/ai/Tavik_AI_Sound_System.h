// The sounds that AI can hear.
// Not built yet: a shell with its real name, so the in-game frame runs in its order.
#pragma once

#include "engine/core/Tavik_Base.h"

class Tavik_AI_Sound_System {
public:
    static void Initialise();
    static void Shutdown();
    static void Reset();
    static void Update();
};
