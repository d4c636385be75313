/*
 * Builds a collision object from explicit bounds; both constructors go through ChangeBB, which
 * keeps the box and its bounding sphere in step.
 */
#include "engine/physics/Tavik_Collision_Box.h"

Tavik_Collision_Box::Tavik_Collision_Box(float fMinX, float fMaxX, float fMinY, float fMaxY, float fMinZ,
                                         float fMaxZ) {
    ChangeBB(Tavik_Bounding_Box(fMinX, fMaxX, fMinY, fMaxY, fMinZ, fMaxZ));
}

Tavik_Collision_Box::Tavik_Collision_Box(const Tavik_Bounding_Box& xBox) { ChangeBB(xBox); }

void Tavik_Collision_Box::ChangeBB(const Tavik_Bounding_Box& xBox) {
    m_xBoundingBox = xBox;
    ResetBB();
    // Must follow ResetBB, so that the sphere encloses the thickened box.
    m_fRadius = m_xBoundingBox.GetCentre().DistanceTo(m_xBoundingBox.GetMax());
}
