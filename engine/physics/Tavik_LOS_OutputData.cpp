/*
 * Clears and fills the hit record that successive tests share, leaving alone the fields each
 * method does not own.
 */
#include "engine/physics/Tavik_LOS_OutputData.h"

void Tavik_LOS_OutputData::Reset(float fDistance) {
    m_fDistance = fDistance;
    m_uEntityGUID = 0;
    m_iPart = -1;
    m_iSubPart = -1;
    m_sMaterial = -1;
    m_uPolyFlags = 0;
    m_xNormal.Set(0.0f, 0.0f, 0.0f);
    m_bHitEnvironment = false;
    m_bStartedInside = false;
}

void Tavik_LOS_OutputData::RecordSurfaceHit(float fDistance, uint16_t uPolyFlags, int16_t sMaterial,
                                            const Tavik_Vector_3& xNormal) {
    m_fDistance = fDistance;
    // A farther animated body may have left its bone numbers in this record, and they do not
    // belong to the nearer surface.
    m_iPart = -1;
    m_iSubPart = -1;
    m_uPolyFlags = uPolyFlags;
    m_sMaterial = sMaterial;
    m_xNormal = xNormal;
}
