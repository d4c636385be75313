// The per-NPC AI system and its scheduler.
// Not built yet: a shell with its real name, so start-up, reset, shutdown and the frame order run.
#pragma once

#include "engine/core/Tavik_Base.h"

class KX_AI_System {
public:
    static void PreLoadInitialise();
    static void PrePlayInitialise();
    static void Shutdown();
    static void RenderDebugInfo();
};
