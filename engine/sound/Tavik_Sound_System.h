// Sound banks, voices, groups and listeners.
// Not built yet: a shell with its real name, so start-up, reset, shutdown and the frame order run.
#pragma once

#include "engine/core/Tavik_Base.h"

class Tavik_Sound_System {
public:
    static void Initialise();
    static void Shutdown();
    static void Reset();
    static void Update();
    // Pauses every sound system (nested calls count; only the first acts), and undoes one pause.
    static void PauseAllSystems(bool bRelease);
    static void UnpauseAllSystems();
};
