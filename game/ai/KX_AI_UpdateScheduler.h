// The AI update scheduler and its per-frame time budget.
// Not built yet: a shell with its real name, so the in-game frame runs in its order.
#pragma once

#include "engine/core/Tavik_Base.h"

class KX_AI_UpdateScheduler {
public:
    static void BeginFrame();
    static void EndFrame();
};
