// Rounding to the nearest integer with halves going away from zero (2.5 -> 3, -2.5 -> -3), as the
// frame timer's millisecond count and colour quantisation need. Values beyond the signed 32-bit
// range saturate and a NaN gives 0, so a corrupt input can never produce an undefined conversion.
#pragma once

#include "engine/core/Tavik_Base.h"

#include <cmath>

inline int32_t Tavik_RoundHalfAwayFromZero(double dValue) {
    if (std::isnan(dValue)) {
        return 0;
    }
    const double dRounded = std::round(dValue);  // std::round already rounds halves away from zero
    if (dRounded >= 2147483647.0) {
        return INT32_MAX;
    }
    if (dRounded <= -2147483648.0) {
        return INT32_MIN;
    }
    return static_cast<int32_t>(dRounded);
}

inline int32_t Tavik_RoundHalfAwayFromZero(float fValue) {
    // Every float is exactly representable as a double, so the float form shares the double's rule.
    return Tavik_RoundHalfAwayFromZero(static_cast<double>(fValue));
}

// Truncation toward zero, as a plain conversion does it, for values that may come from outside data:
// values beyond the signed 32-bit range saturate and a NaN gives 0, where a plain conversion of either
// would be undefined.
inline int32_t Tavik_TruncateToInt32(float fValue) {
    if (std::isnan(fValue)) {
        return 0;
    }
    if (fValue >= 2147483648.0f) {
        return INT32_MAX;
    }
    if (fValue <= -2147483648.0f) {
        return INT32_MIN;
    }
    return static_cast<int32_t>(fValue);
}

// A fraction from 0 to 1 as a colour byte: clamped, times 255, truncated. A NaN (a corrupt light or fog
// value read from a level) gives 0, where a plain conversion would be undefined.
inline uint8_t Tavik_UnitToByteTruncated(float fValue) {
    if (!(fValue > 0.0f)) {
        return 0;
    }
    if (fValue >= 1.0f) {
        return 255;
    }
    return static_cast<uint8_t>(fValue * 255.0f);
}
