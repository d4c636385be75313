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
