// Cutscene-driven simple vehicles (server half).
// Not built yet: a shell with its real name, so start-up, reset, shutdown and the frame order run.
#pragma once

#include "engine/core/Tavik_Base.h"

class KX_ServerEntity_Cutscene_Actor_SimpleVehicle {
public:
    static int32_t s_eStoredHealthSource;
};
