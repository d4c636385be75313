#include "engine/core/Tavik_Bounding_Box.h"

#include <cmath>

namespace {
// How far a coordinate lies outside [fMin, fMax], squared.
float SqdOutside(float fValue, float fMin, float fMax) {
    if (fValue < fMin) {
        const float fDelta = fMin - fValue;
        return fDelta * fDelta;
    }
    if (fValue > fMax) {
        const float fDelta = fValue - fMax;
        return fDelta * fDelta;
    }
    return 0.0f;
}
}  // namespace

float Tavik_Bounding_Box::GetSqdMinDistFromPoint(const Tavik_Vector_3& xPoint) const {
    return SqdOutside(xPoint.x, minX, maxX) + SqdOutside(xPoint.y, minY, maxY) + SqdOutside(xPoint.z, minZ, maxZ);
}

void Tavik_Bounding_Box::FromOBB(const Tavik_Bounding_Box& xBox, const Tavik_Matrix_3x3& xMatrix, bool bKeepCentre) {
    // Everything is read from xBox before this box is written, so the two may be the same object.
    const Tavik_Vector_3 xSize = xBox.GetSize();
    Tavik_Vector_3 xCentre = xBox.GetCentre();
    if (!bKeepCentre) {
        xCentre = xMatrix.Transform(xCentre);
    }
    float afHalf[3];
    for (int iAxis = 0; iAxis < 3; ++iAxis) {
        afHalf[iAxis] = 0.5f * (std::fabs(xMatrix.m[iAxis][0]) * xSize.x + std::fabs(xMatrix.m[iAxis][1]) * xSize.y +
                                std::fabs(xMatrix.m[iAxis][2]) * xSize.z);
    }
    minX = xCentre.x - afHalf[0];
    maxX = xCentre.x + afHalf[0];
    minY = xCentre.y - afHalf[1];
    maxY = xCentre.y + afHalf[1];
    minZ = xCentre.z - afHalf[2];
    maxZ = xCentre.z + afHalf[2];
}
