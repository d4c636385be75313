// The two standard line-of-sight casts: against the level geometry only, and against the level and
// then every entity. Both fill one shared output record, so a caller that needs two results at once
// copies the first. Casts run one at a time (the level cast keeps its state in statics).
#pragma once

#include "engine/core/Tavik_Base.h"

#include "engine/physics/Tavik_LOS_InputData.h"
#include "engine/physics/Tavik_LOS_OutputData.h"

class Tavik_LOS {
public:
    // Casts against the level geometry only. Returns &s_xData, overwritten by the next cast.
    static Tavik_LOS_OutputData* TestAgainstEnvironment(const Tavik_LOS_InputData& xInput);
    // Casts against the level geometry and then every entity (Tavik_Entity_System::FindEntityInLOS).
    // m_bHitEnvironment ends true only when the level was the nearest thing hit.
    static Tavik_LOS_OutputData* TestAgainstEverything(const Tavik_LOS_InputData& xInput);

    // The output record both casts return.
    static Tavik_LOS_OutputData s_xData;
    // Casts made (only grows).
    static uint32_t s_uLOSTestCount;
    // The filter masks of the cast in progress, read by the level cast's polygon tests. They keep the
    // last cast's values, so a direct caller of the level cast gets whatever the last cast left.
    static uint32_t s_uPolyFlagsToIgnore;
    static uint32_t s_uPolyFlagsToTestFor;

    // Makes the masks of a request current (what every cast does before the level cast).
    static void SetPolyFilters(const Tavik_LOS_InputData& xInput) {
        s_uPolyFlagsToIgnore = xInput.m_uPolyFlagsToIgnore;
        s_uPolyFlagsToTestFor = xInput.m_uPolyFlagsToTestFor;
    }
};
