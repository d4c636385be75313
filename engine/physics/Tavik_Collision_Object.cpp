/*
 * Treats a collision object as a box, handing it out as world-space triangles and testing rays
 * against its bounding sphere or the turned box. Both ray tests first apply the ignore mask and
 * then accept only a hit nearer than the distance already in the output, so one output can be
 * carried through several objects and a farther hit changes nothing.
 */
#include "engine/physics/Tavik_Collision_Object.h"

#include <cmath>

#include "engine/core/Tavik_Maths.h"
#include "engine/physics/Tavik_LOS_InputData.h"
#include "engine/physics/Tavik_LOS_OutputData.h"

namespace {

// Corner n of a box is 4x + 2y + z, with 0 for the minimum and 1 for the maximum on each axis.
Tavik_Vector_3 BoxCorner(const Tavik_Bounding_Box& xBox, int iCorner) {
    // Corner 5 is 4 + 1, so it has the maximum x, the minimum y and the maximum z.
    return {(iCorner & 4) != 0 ? xBox.maxX : xBox.minX, (iCorner & 2) != 0 ? xBox.maxY : xBox.minY,
            (iCorner & 1) != 0 ? xBox.maxZ : xBox.minZ};
}

// The box's twelve triangles, by corner number, in the order movement tests expect them.
constexpr int kBoxTriangles[12][3] = {
    {0, 4, 5}, {1, 0, 5}, {4, 6, 7}, {5, 4, 7}, {0, 2, 6}, {4, 0, 6},
    {3, 7, 6}, {2, 3, 6}, {0, 1, 3}, {2, 0, 3}, {1, 5, 7}, {3, 1, 7},
};

}  // namespace

Tavik_Vector_3 Tavik_Collision_Object::UnitOrUnchanged(const Tavik_Vector_3& xVector) {
    const float fLengthSquared = xVector.LengthSquared();
    // Written as a negated comparison so that a NaN length also takes this branch. A vector of
    // length 1e-8 has a squared length of 1e-16 and comes back as it is.
    if (!(fLengthSquared > 1.0e-15f)) {
        return xVector;
    }
    return xVector / std::sqrt(fLengthSquared);
}

void Tavik_Collision_Object::ResetBB() {
    // Only the maximum moves, so 2 to 2 becomes 2 to 2.001 and the box centre shifts slightly.
    // Anything derived from the centre has to be worked out afterwards.
    if (m_xBoundingBox.minX == m_xBoundingBox.maxX) m_xBoundingBox.maxX += 0.001f;
    if (m_xBoundingBox.minY == m_xBoundingBox.maxY) m_xBoundingBox.maxY += 0.001f;
    if (m_xBoundingBox.minZ == m_xBoundingBox.maxZ) m_xBoundingBox.maxZ += 0.001f;
}

int32_t Tavik_Collision_Object::FillPolyArray(int32_t iMaxPolys, Tavik_Collision_Poly*& pxPolyCursor,
                                              const Tavik_Vector_3& xPosition,
                                              const Tavik_Matrix_3x3* pxOrientation) const {
    if (iMaxPolys <= 0 || pxPolyCursor == nullptr) {
        return 0;
    }
    // The eight corners are placed once and shared by the triangles, instead of placing 36
    // triangle corners.
    Tavik_Vector_3 axCorners[8];
    for (int iCorner = 0; iCorner < 8; ++iCorner) {
        const Tavik_Vector_3 xLocal = BoxCorner(m_xBoundingBox, iCorner);
        axCorners[iCorner] = (pxOrientation != nullptr ? pxOrientation->Transform(xLocal) : xLocal) + xPosition;
    }
    int32_t iWritten = 0;
    for (const auto& aiTriangle : kBoxTriangles) {
        if (iWritten >= iMaxPolys) {
            break;
        }
        Tavik_Collision_Poly& xPoly = *pxPolyCursor;
        const Tavik_Vector_3& xA = axCorners[aiTriangle[0]];
        const Tavik_Vector_3& xB = axCorners[aiTriangle[1]];
        const Tavik_Vector_3& xC = axCorners[aiTriangle[2]];
        xPoly.m_axVertex[0] = xA;
        xPoly.m_axVertex[1] = xB;
        xPoly.m_axVertex[2] = xC;
        // Taken from the placed corners, so it already includes the orientation. The corner order
        // in the table sets its direction: {0, 4, 5} lies on the minimum y face and gives (0,-1,0)
        // in an unturned box.
        xPoly.m_xNormal = UnitOrUnchanged((xB - xA).Cross(xC - xA));
        ++pxPolyCursor;
        ++iWritten;
    }
    return iWritten;
}

bool Tavik_Collision_Object::LOSTest(const Tavik_Vector_3& xPosition, const Tavik_Matrix_3x3& xOrientation,
                                     const Tavik_LOS_InputData& xInput, Tavik_LOS_OutputData& xOutput) const {
    return LOSTestRotatedBB(xPosition, xOrientation, xInput, xOutput);
}

bool Tavik_Collision_Object::LOSTestSphere(const Tavik_Vector_3& xPosition, const Tavik_LOS_InputData& xInput,
                                           Tavik_LOS_OutputData& xOutput) const {
    if ((xInput.m_uPolyFlagsToIgnore & m_uPolyFlags) != 0) {
        return false;
    }
    const Tavik_Vector_3 xCentre = m_xBoundingBox.GetCentre() + xPosition;
    float fDistance = 0.0f;
    if (!Tavik_Maths::RayIntersectsSphere(xInput.m_xOrigin, xInput.m_xDirection, xCentre, m_fRadius, &fDistance) ||
        !(fDistance < xOutput.m_fDistance)) {
        return false;
    }
    // The normal runs from the centre to the hit point. For a unit sphere at the origin, a ray
    // from (0,0,-3) along +z hits at 2 and gives (0,0,-1).
    xOutput.RecordSurfaceHit(fDistance, m_uPolyFlags, m_sMaterial,
                             UnitOrUnchanged(xInput.m_xOrigin + xInput.m_xDirection * fDistance - xCentre));
    return true;
}

bool Tavik_Collision_Object::LOSTestRotatedBB(const Tavik_Vector_3& xPosition, const Tavik_Matrix_3x3& xOrientation,
                                              const Tavik_LOS_InputData& xInput,
                                              Tavik_LOS_OutputData& xOutput) const {
    if ((xInput.m_uPolyFlagsToIgnore & m_uPolyFlags) != 0) {
        return false;
    }
    const Tavik_Vector_3 xSphereCentre = xOrientation.Transform(m_xBoundingBox.GetCentre()) + xPosition;
    float fDistance = 0.0f;
    // The radius must cover the box, because a ray that misses the sphere never reaches the box
    // test.
    if (!Tavik_Maths::RayIntersectsSphere(xInput.m_xOrigin, xInput.m_xDirection, xSphereCentre, m_fRadius,
                                          &fDistance) ||
        !(fDistance < xOutput.m_fDistance)) {
        return false;
    }
    // Taking the ray into the box's space lets an axis-aligned test serve a turned box.
    const Tavik_Vector_3 xLocalOrigin = xOrientation.TransposeTransform(xInput.m_xOrigin - xPosition);
    const Tavik_Vector_3 xLocalDirection = xOrientation.TransposeTransform(xInput.m_xDirection);
    bool bStartedInside = false;
    Tavik_Vector_3 xLocalNormal;
    if (!Tavik_Maths::RayIntersectsBoundingBox(xLocalOrigin, xLocalDirection, m_xBoundingBox, &fDistance, nullptr,
                                               &bStartedInside, &xLocalNormal) ||
        !(fDistance < xOutput.m_fDistance)) {
        return false;
    }
    xOutput.RecordSurfaceHit(fDistance, m_uPolyFlags, m_sMaterial, xOrientation.Transform(xLocalNormal));
    // Set only for an accepted hit, so a miss leaves the flag of an earlier, nearer hit alone.
    xOutput.m_bStartedInside = bStartedInside;
    return true;
}
