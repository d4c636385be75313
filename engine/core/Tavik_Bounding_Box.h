// An axis-aligned box stored as six floats in the order minimum x, maximum x, minimum y, maximum y,
// minimum z, maximum z (the order the resource files and save data hold them in).
#pragma once

#include "engine/core/Tavik_Base.h"

#include "engine/core/Tavik_Matrix_3x3.h"
#include "engine/core/Tavik_Vector_3.h"

class Tavik_Bounding_Box {
public:
    float minX = 0.0f;
    float maxX = 0.0f;
    float minY = 0.0f;
    float maxY = 0.0f;
    float minZ = 0.0f;
    float maxZ = 0.0f;

    constexpr Tavik_Bounding_Box() = default;
    constexpr Tavik_Bounding_Box(float fMinX, float fMaxX, float fMinY, float fMaxY, float fMinZ, float fMaxZ)
        : minX(fMinX), maxX(fMaxX), minY(fMinY), maxY(fMaxY), minZ(fMinZ), maxZ(fMaxZ) {}
    constexpr Tavik_Bounding_Box(const Tavik_Vector_3& xMin, const Tavik_Vector_3& xMax)
        : minX(xMin.x), maxX(xMax.x), minY(xMin.y), maxY(xMax.y), minZ(xMin.z), maxZ(xMax.z) {}

    constexpr bool operator==(const Tavik_Bounding_Box& xOther) const {
        return minX == xOther.minX && maxX == xOther.maxX && minY == xOther.minY && maxY == xOther.maxY &&
               minZ == xOther.minZ && maxZ == xOther.maxZ;
    }
    constexpr bool operator!=(const Tavik_Bounding_Box& xOther) const { return !(*this == xOther); }

    constexpr Tavik_Vector_3 GetMin() const { return {minX, minY, minZ}; }
    constexpr Tavik_Vector_3 GetMax() const { return {maxX, maxY, maxZ}; }
    constexpr Tavik_Vector_3 GetSize() const { return {maxX - minX, maxY - minY, maxZ - minZ}; }
    constexpr Tavik_Vector_3 GetCentre() const {
        return {(minX + maxX) * 0.5f, (minY + maxY) * 0.5f, (minZ + maxZ) * 0.5f};
    }

    // The empty box: every minimum at the largest float and every maximum at the lowest, so that
    // the first AddPoint makes it the point itself.
    constexpr void SetEmpty() {
        minX = minY = minZ = 3.402823466e+38f;
        maxX = maxY = maxZ = -3.402823466e+38f;
    }
    constexpr bool IsEmpty() const { return minX > maxX || minY > maxY || minZ > maxZ; }
    constexpr void AddPoint(const Tavik_Vector_3& xPoint) {
        if (xPoint.x < minX) minX = xPoint.x;
        if (xPoint.x > maxX) maxX = xPoint.x;
        if (xPoint.y < minY) minY = xPoint.y;
        if (xPoint.y > maxY) maxY = xPoint.y;
        if (xPoint.z < minZ) minZ = xPoint.z;
        if (xPoint.z > maxZ) maxZ = xPoint.z;
    }
    constexpr void Translate(const Tavik_Vector_3& xOffset) {
        minX += xOffset.x;
        maxX += xOffset.x;
        minY += xOffset.y;
        maxY += xOffset.y;
        minZ += xOffset.z;
        maxZ += xOffset.z;
    }
    // Boundaries count as inside.
    constexpr bool Contains(const Tavik_Vector_3& xPoint) const {
        return xPoint.x >= minX && xPoint.x <= maxX && xPoint.y >= minY && xPoint.y <= maxY && xPoint.z >= minZ &&
               xPoint.z <= maxZ;
    }
    // Touching boxes overlap.
    constexpr bool Overlaps(const Tavik_Bounding_Box& xOther) const {
        return minX <= xOther.maxX && maxX >= xOther.minX && minY <= xOther.maxY && maxY >= xOther.minY &&
               minZ <= xOther.maxZ && maxZ >= xOther.minZ;
    }

    // Squared distance from the point to the box; 0 inside or on it.
    float GetSqdMinDistFromPoint(const Tavik_Vector_3& xPoint) const;

    // This box becomes the axis-aligned box around xBox turned by xMatrix. The centre is turned too,
    // unless bKeepCentre is set (the box then turns about its own centre). xBox may be this box.
    void FromOBB(const Tavik_Bounding_Box& xBox, const Tavik_Matrix_3x3& xMatrix, bool bKeepCentre);
};
