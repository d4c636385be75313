// The game's line-of-sight cast against the level and the client doors: doors are not part of the
// level geometry, and AI and camera rays must stop at closed ones.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/physics/Tavik_LOS_InputData.h"
#include "engine/physics/Tavik_LOS_OutputData.h"

class KX_LOS {
public:
    // Casts against the level geometry, then every live client door (a door that is the ignored entity
    // records nothing). m_bHitEnvironment keeps the level cast's value. Returns &s_xOutputData,
    // overwritten by the next call.
    static Tavik_LOS_OutputData* TestAgainstEnvironmentAndDoors(const Tavik_LOS_InputData& xInput);

    static Tavik_LOS_OutputData s_xOutputData;
};
