// The answer of a line-of-sight query. On entry m_fDistance is the farthest distance still accepted;
// every test records a hit only when it is nearer, so after all tests the record holds the nearest hit
// (or the maximum distance when nothing was hit). The hit point is origin + direction × m_fDistance.
#pragma once

#include "engine/core/Tavik_Base.h"

#include "engine/core/Tavik_Vector_3.h"

struct Tavik_LOS_OutputData {
    float m_fDistance = 1.0e30f;
    // 0 = no entity.
    uint32_t m_uEntityGUID = 0;
    // Sub-part indices of an animated body (the bone, or the attachment and its bone); -1 otherwise.
    int32_t m_iPart = -1;
    int32_t m_iSubPart = -1;
    // Engine material id of the surface hit; -1 = none.
    int16_t m_sMaterial = -1;
    // Polygon flags of the surface hit, with the bits its material adds; 0 = none.
    uint16_t m_uPolyFlags = 0;
    // Unit normal of the surface hit in world space; zero when nothing was hit.
    Tavik_Vector_3 m_xNormal;
    // The level geometry was the nearest thing hit.
    bool m_bHitEnvironment = false;
    // The ray started inside the box that was hit.
    bool m_bStartedInside = false;
    // Written only by the level cast when it hits: the module and its polygon.
    int32_t m_iModule = -1;
    int32_t m_iPoly = -1;

    // Every field starts defined (as after Reset(1.0e30), with no module or polygon): a record that a
    // caller forgets to reset then reads as "nothing hit" rather than as stack garbage.
    Tavik_LOS_OutputData() = default;

    // Distance as given, no entity, sub-parts and material -1, flags 0, zero normal, both flags false.
    // The module and polygon are left as they are.
    void Reset(float fDistance);
    // Records a hit on a collision object's surface: the distance, no sub-parts, the surface's flags,
    // material and normal. The entity, the started-inside flag, module and polygon are left as they are.
    void RecordSurfaceHit(float fDistance, uint16_t uPolyFlags, int16_t sMaterial, const Tavik_Vector_3& xNormal);
};
