// Penetrating line of sight: one ray that keeps going through what it hits until the summed stopping
// power of the things it passed reaches 1. Up to 8 hits are kept (at most 7 of them level surfaces),
// ordered by distance from the ray's origin. Results are statics: one cast at a time.
#pragma once

#include "engine/core/Tavik_Base.h"

#include "engine/physics/Tavik_LOS_InputData.h"
#include "engine/physics/Tavik_LOS_OutputData.h"

class Tavik_Penetration;

class Tavik_LOS_Penetration {
public:
    static constexpr int32_t MAX_HITS = 8;
    static constexpr int32_t MAX_ENVIRONMENT_HITS = 7;
    // How far past a level hit the next level cast starts.
    static constexpr float STEP_PAST_HIT = 0.01f;

    // Level hits, then entity hits; afterwards the kept hits are read with GetHit. A null input gives
    // no hits and a stopping distance of 0.
    static void TestAgainstEverything(const Tavik_LOS_InputData* pxInput, const Tavik_Penetration& xPenetration);
    // Level hits only.
    static void TestAgainstEnvironment(const Tavik_LOS_InputData* pxInput, const Tavik_Penetration& xPenetration);
    // Records the entity hit just written into record s_iNumHits: its stopping power, its place in the
    // distance order and where the shot now stops. False when no further hit can be recorded.
    static bool RegisterHit(const Tavik_Penetration& xPenetration, uint16_t uClassification);
    // The i-th hit in order of distance (0 = nearest); null outside the kept hits.
    static const Tavik_LOS_OutputData* GetHit(int32_t iHit);

    static Tavik_LOS_OutputData g_axOutputArray[MAX_HITS];
    static float g_afStoppingPower[MAX_HITS];
    static int32_t g_aiSortIndex[MAX_HITS];
    static int32_t s_iNumHits;
    // Where the shot stops, or its full reach when nothing stopped it.
    static float s_fMaxDistance;
    // The working copy of the request for the repeated level casts.
    static Tavik_LOS_InputData g_xInputData;
};
