// Electric arcs: crackling links between two points, struck as short-lived beam segments.
// Not built yet: a shell with its real name, so start-up, reset, shutdown and the frame order run.
#pragma once

#include "engine/core/Tavik_Base.h"

class KX_ElectricArc_System {
public:
    static void Initialise();
    static void Reset();
    static void Shutdown();
    static void Update();
};
