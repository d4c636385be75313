// Small vector and box helpers shared by the sweep and the polygon gathering of the dynamics system
// and by the ragdolls.
// Lengths follow the collision code's rule for tiny values: a squared length at or below 1e-15 has
// length 0, and normalising such a vector leaves it as it is, so no zero vector ever turns into NaN.
#pragma once

#include <cmath>

#include "engine/core/Tavik_Bounding_Box.h"
#include "engine/core/Tavik_Vector_3.h"

namespace tavik_dynamics {

constexpr float kTinyLengthSquared = 1.0e-15f;

inline float SafeLength(const Tavik_Vector_3& xVector) {
    const float fLengthSquared = xVector.LengthSquared();
    return fLengthSquared > kTinyLengthSquared ? std::sqrt(fLengthSquared) : 0.0f;
}

// The unit vector along xVector, or xVector unchanged when its length counts as 0.
inline Tavik_Vector_3 UnitOrUnchanged(const Tavik_Vector_3& xVector) {
    const float fLength = SafeLength(xVector);
    return fLength > 0.0f ? xVector / fLength : xVector;
}

// The box extended along a displacement: each axis's maximum grows by a positive component and its
// minimum by a negative one.
inline Tavik_Bounding_Box ExtendAlong(const Tavik_Bounding_Box& xBox, const Tavik_Vector_3& xDisplacement) {
    Tavik_Bounding_Box xResult = xBox;
    (xDisplacement.x > 0.0f ? xResult.maxX : xResult.minX) += xDisplacement.x;
    (xDisplacement.y > 0.0f ? xResult.maxY : xResult.minY) += xDisplacement.y;
    (xDisplacement.z > 0.0f ? xResult.maxZ : xResult.minZ) += xDisplacement.z;
    return xResult;
}

inline Tavik_Bounding_Box Widened(const Tavik_Bounding_Box& xBox, float fMargin) {
    return Tavik_Bounding_Box(xBox.minX - fMargin, xBox.maxX + fMargin, xBox.minY - fMargin, xBox.maxY + fMargin,
                              xBox.minZ - fMargin, xBox.maxZ + fMargin);
}

inline Tavik_Bounding_Box Moved(const Tavik_Bounding_Box& xBox, const Tavik_Vector_3& xOffset) {
    Tavik_Bounding_Box xResult = xBox;
    xResult.Translate(xOffset);
    return xResult;
}

}  // namespace tavik_dynamics
