/*
 * Builds ray requests. The constructor and each shorter Initialise form pass their arguments on,
 * with defaults for what was not given, until the seven-argument form assigns the fields. That
 * last form writes every field of the request, so one object can be refilled for ray after ray
 * without carrying anything over from its previous use.
 */
#include "engine/physics/Tavik_LOS_InputData.h"

Tavik_LOS_InputData::Tavik_LOS_InputData(const Tavik_Vector_3& xOrigin, const Tavik_Vector_3& xDirection,
                                         uint32_t uIgnoreGUID, float fMaxDistance, bool bCoarse) {
    Initialise(xOrigin, xDirection, uIgnoreGUID, fMaxDistance, bCoarse);
}

void Tavik_LOS_InputData::Initialise(const Tavik_Vector_3& xOrigin, const Tavik_Vector_3& xDirection,
                                     uint32_t uIgnoreGUID) {
    Initialise(xOrigin, xDirection, uIgnoreGUID, DEFAULT_MAX_DISTANCE, false, DEFAULT_POLY_FLAGS_TO_IGNORE,
               TEST_FOR_ALL);
}

void Tavik_LOS_InputData::Initialise(const Tavik_Vector_3& xOrigin, const Tavik_Vector_3& xDirection,
                                     uint32_t uIgnoreGUID, float fMaxDistance) {
    Initialise(xOrigin, xDirection, uIgnoreGUID, fMaxDistance, false, DEFAULT_POLY_FLAGS_TO_IGNORE, TEST_FOR_ALL);
}

// A bool in fourth place selects this form, which keeps the default reach; a float there selects
// the distance form above.
void Tavik_LOS_InputData::Initialise(const Tavik_Vector_3& xOrigin, const Tavik_Vector_3& xDirection,
                                     uint32_t uIgnoreGUID, bool bCoarse) {
    Initialise(xOrigin, xDirection, uIgnoreGUID, DEFAULT_MAX_DISTANCE, bCoarse, DEFAULT_POLY_FLAGS_TO_IGNORE,
               TEST_FOR_ALL);
}

void Tavik_LOS_InputData::Initialise(const Tavik_Vector_3& xOrigin, const Tavik_Vector_3& xDirection,
                                     uint32_t uIgnoreGUID, float fMaxDistance, bool bCoarse) {
    Initialise(xOrigin, xDirection, uIgnoreGUID, fMaxDistance, bCoarse, DEFAULT_POLY_FLAGS_TO_IGNORE,
               TEST_FOR_ALL);
}

void Tavik_LOS_InputData::Initialise(const Tavik_Vector_3& xOrigin, const Tavik_Vector_3& xDirection,
                                     uint32_t uIgnoreGUID, float fMaxDistance, bool bCoarse,
                                     uint32_t uPolyFlagsToIgnore) {
    Initialise(xOrigin, xDirection, uIgnoreGUID, fMaxDistance, bCoarse, uPolyFlagsToIgnore, TEST_FOR_ALL);
}

void Tavik_LOS_InputData::Initialise(const Tavik_Vector_3& xOrigin, const Tavik_Vector_3& xDirection,
                                     uint32_t uIgnoreGUID, float fMaxDistance, bool bCoarse,
                                     uint32_t uPolyFlagsToIgnore, uint32_t uPolyFlagsToTestFor) {
    m_xOrigin = xOrigin;
    m_xDirection = xDirection;
    m_uIgnoreGUID = uIgnoreGUID;
    m_fMaxDistance = fMaxDistance;
    // The word is assigned, not combined: true gives 0x80000000, false gives 0. A caller that
    // wants OPTION_SPHERE or OPTION_SCALE_BOXES has to set it after Initialise, or it is lost
    // here.
    m_uOptions = bCoarse ? OPTION_COARSE : 0u;
    m_uPolyFlagsToIgnore = uPolyFlagsToIgnore;
    m_uPolyFlagsToTestFor = uPolyFlagsToTestFor;
    // Put back to 1 so that a request refilled after a scaled test does not keep the old scale.
    m_xScale.Set(1.0f, 1.0f, 1.0f);
}
