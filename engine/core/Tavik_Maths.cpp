/*
 * Gathers small geometric calculations: bringing angles into range, counting steps, building an
 * orientation and testing rays against spheres, triangles and boxes. The functions work from their
 * arguments alone and do not call one another. Awkward input is settled first, before a division
 * or cast could go wrong on it. The ray tests reject misses early and write their optional outputs
 * only on a hit, so a caller must check the result before reading them.
 */
#include "engine/core/Tavik_Maths.h"

#include <cmath>

#include "engine/core/Tavik_Bounding_Box.h"

float Tavik_Maths::WrapAngle(float fAngle, float fLow) {
    if (!std::isfinite(fAngle)) {
        fAngle = 0.0f;
    }
    float fAbove = fAngle - fLow;
    // An angle already in range skips fmod. With fLow = -pi, an angle of 7 lies 10.14 above it;
    // fmod leaves 3.86, and the result is 0.72, which is 7 less one turn.
    if (!(fAbove >= 0.0f && fAbove < TWO_PI)) {
        fAbove = std::fmod(fAbove, TWO_PI);
        // fmod keeps the sign of its first argument, so an angle below fLow leaves a negative
        // remainder that needs one turn added.
        if (fAbove < 0.0f) {
            fAbove += TWO_PI;
        }
        // A tiny negative remainder plus a turn rounds to the turn itself.
        if (fAbove >= TWO_PI) {
            fAbove = 0.0f;
        }
    }
    return fLow + fAbove;
}

int32_t Tavik_Maths::WholeStepsWithin(float fLength, float fStep, int32_t iMaxSteps) {
    if (!(fStep > 0.0f) || iMaxSteps <= 0) {
        return 0;
    }
    const float fSteps = fLength / fStep;
    // Written as a negation so that a NaN quotient, which fails every comparison, also gives 0.
    // Negative lengths end here too.
    if (!(fSteps >= 1.0f)) {
        return 0;
    }
    // The limit is compared as a float before the cast, because converting an infinite or too
    // large float to int32_t is undefined. Length 10 with step 3 gives 3.33, cut to 3.
    return fSteps >= static_cast<float>(iMaxSteps) ? iMaxSteps : static_cast<int32_t>(fSteps);
}

void Tavik_Maths::OrientationFromDirection(Tavik_Matrix_3x3& xMatrix, const Tavik_Vector_3& xDirection) {
    Tavik_Vector_3 xForward = xDirection;
    if (xForward.Normalise() <= 0.0f) {
        // No direction to look along: a zero matrix would flatten everything it touches.
        xMatrix.SetIdentity();
        return;
    }
    Tavik_Vector_3 xRight;
    if (xForward.x == 0.0f && xForward.z == 0.0f) {
        // Straight up or down: any horizontal axis serves; take x, signed so the frame stays right-handed.
        xRight.Set(-xForward.y, 0.0f, 0.0f);
    } else {
        // This is the world y axis crossed with forward: horizontal and at right angles to it, but
        // shorter than 1 when forward is tilted, hence the Normalise below.
        xRight.Set(xForward.z, 0.0f, -xForward.x);
    }
    xRight.Normalise();
    // The negated product equals forward x right. Forward (0, 0, 1) gives right (1, 0, 0) and up
    // (0, 1, 0), the identity.
    const Tavik_Vector_3 xUp = -xRight.Cross(xForward);
    xMatrix.SetColumn(0, xRight);
    xMatrix.SetColumn(1, xUp);
    xMatrix.SetColumn(2, xForward);
}

bool Tavik_Maths::RayIntersectsSphere(const Tavik_Vector_3& xOrigin, const Tavik_Vector_3& xDirection,
                                      const Tavik_Vector_3& xCentre, float fRadius, float* pfDistance,
                                      bool /*bFlag*/) {
    const Tavik_Vector_3 xToCentre = xCentre - xOrigin;
    const float fAlong = xToCentre.Dot(xDirection);
    const float fDistanceSquared = xToCentre.Dot(xToCentre);
    const float fRadiusSquared = fRadius * fRadius;
    const bool bOutside = fDistanceSquared > fRadiusSquared;
    // A centre behind the origin rules out a hit only from outside; from inside, the ray still
    // meets the sphere.
    if (fAlong < 0.0f && bOutside) {
        return false;
    }
    // Pythagoras gives the squared distance from the centre to the line, which holds only when
    // xDirection has length 1. For a centre 10 along and 3 aside with radius 5, this is 109 - 100
    // = 9, the half chord is 4 and the entry distance is 6.
    const float fMissSquared = fDistanceSquared - fAlong * fAlong;
    if (fMissSquared > fRadiusSquared) {
        return false;
    }
    if (pfDistance == nullptr) {
        return true;
    }
    const float fHalfChordSquared = fRadiusSquared - fMissSquared;
    // Tiny squares give 0 rather than a square root of rounding noise.
    const float fHalfChord = fHalfChordSquared > 1.0e-15f ? std::sqrt(fHalfChordSquared) : 0.0f;
    *pfDistance = bOutside ? fAlong - fHalfChord : 0.0f;
    return true;
}

float Tavik_Maths::RayIntersectsTri(const Tavik_Vector_3& xOrigin, const Tavik_Vector_3& xDirection,
                                    const Tavik_Vector_3& xP0, const Tavik_Vector_3& xP1, const Tavik_Vector_3& xP2,
                                    bool* pbFrontFacing) {
    const Tavik_Vector_3 xEdge1 = xP1 - xP0;
    const Tavik_Vector_3 xEdge2 = xP2 - xP0;
    const Tavik_Vector_3 xP = xDirection.Cross(xEdge2);
    const float fDeterminant = xEdge1.Dot(xP);
    // A determinant near 0 means a line parallel to the plane or a triangle without area, and the
    // inverse below would blow up.
    if (fDeterminant > -1.0e-7f && fDeterminant < 1.0e-7f) {
        return NO_TRI_HIT;
    }
    const float fInverse = 1.0f / fDeterminant;
    const Tavik_Vector_3 xS = xOrigin - xP0;
    // fU and fV are the hit's weights towards P1 and P2; the point is inside when neither is
    // negative and their sum is at most 1.
    const float fU = xS.Dot(xP) * fInverse;
    if (fU < 0.0f || fU > 1.0f) {
        return NO_TRI_HIT;
    }
    const Tavik_Vector_3 xQ = xS.Cross(xEdge1);
    const float fV = xDirection.Dot(xQ) * fInverse;
    if (fV < 0.0f || fU + fV > 1.0f) {
        return NO_TRI_HIT;
    }
    if (pbFrontFacing != nullptr) {
        *pbFrontFacing = fInverse >= 0.0f;
    }
    return xEdge2.Dot(xQ) * fInverse;
}

bool Tavik_Maths::RayIntersectsBoundingBox(const Tavik_Vector_3& xOrigin, const Tavik_Vector_3& xDirection,
                                           const Tavik_Bounding_Box& xBox, float* pfDistance, Tavik_Vector_3* pxPoint,
                                           bool* pbStartedInside, Tavik_Vector_3* pxNormal) {
    const Tavik_Vector_3 xMin = xBox.GetMin();
    const Tavik_Vector_3 xMax = xBox.GetMax();
    // -1 marks an axis on which the origin already lies between the faces. Real candidates are
    // never negative, so such an axis cannot win the choice of plane below.
    float afCandidate[3] = {-1.0f, -1.0f, -1.0f};
    float afFace[3] = {0.0f, 0.0f, 0.0f};
    bool bInside = true;
    for (int iAxis = 0; iAxis < 3; ++iAxis) {
        if (xOrigin[iAxis] < xMin[iAxis]) {
            // Outside this face and not moving towards it, the ray can never enter. The test also
            // keeps the division below away from 0.
            if (xDirection[iAxis] <= 1.0e-30f) {
                return false;
            }
            afCandidate[iAxis] = (xMin[iAxis] - xOrigin[iAxis]) / xDirection[iAxis];
            afFace[iAxis] = xMin[iAxis];
            bInside = false;
        } else if (xOrigin[iAxis] > xMax[iAxis]) {
            if (xDirection[iAxis] >= -1.0e-30f) {
                return false;
            }
            afCandidate[iAxis] = (xMax[iAxis] - xOrigin[iAxis]) / xDirection[iAxis];
            afFace[iAxis] = xMax[iAxis];
            bInside = false;
        }
    }
    if (bInside) {
        if (pfDistance != nullptr) *pfDistance = 0.0f;
        if (pxPoint != nullptr) *pxPoint = xOrigin;
        if (pbStartedInside != nullptr) *pbStartedInside = true;
        if (pxNormal != nullptr) *pxNormal = -xDirection;
        return true;
    }
    // On equal candidates the lower axis keeps the plane.
    int iPlane = 0;
    if (afCandidate[1] > afCandidate[iPlane]) iPlane = 1;
    if (afCandidate[2] > afCandidate[iPlane]) iPlane = 2;
    // The ray is inside the box only after crossing the last of the near planes, so the largest
    // candidate counts. In a unit box from 0 to 1, origin (-1, -0.5, 0.5) with direction (1, 1, 0)
    // gives candidates 1, 0.5 and -1; the hit is (0, 0.5, 0.5).
    const float fDistance = afCandidate[iPlane];
    Tavik_Vector_3 xHit;
    for (int iAxis = 0; iAxis < 3; ++iAxis) {
        if (iAxis == iPlane) {
            // Taking the face's own coordinate keeps the point exactly on the plane, free of
            // rounding.
            xHit[iAxis] = afFace[iAxis];
            continue;
        }
        xHit[iAxis] = xOrigin[iAxis] + fDistance * xDirection[iAxis];
        if (xHit[iAxis] < xMin[iAxis] || xHit[iAxis] > xMax[iAxis]) {
            return false;
        }
    }
    if (pfDistance != nullptr) *pfDistance = fDistance;
    if (pxPoint != nullptr) *pxPoint = xHit;
    if (pbStartedInside != nullptr) *pbStartedInside = false;
    if (pxNormal != nullptr) {
        Tavik_Vector_3 xNormal;
        xNormal[iPlane] = xDirection[iPlane] > 0.0f ? -1.0f : 1.0f;
        *pxNormal = xNormal;
    }
    return true;
}
