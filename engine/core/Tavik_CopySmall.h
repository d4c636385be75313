// Copies of a few bytes, as file readers make them field by field: 1 to 16 bytes with fixed-size
// moves, two of them overlapping, rather than a library call for each.
#pragma once

#include "engine/core/Tavik_Base.h"

#include <cstring>

constexpr uint32_t TAVIK_COPY_SMALL_MAX = 16;

// uCount must be 1 to TAVIK_COPY_SMALL_MAX.
inline void Tavik_CopySmall(uint8_t* pOut, const uint8_t* pIn, uint32_t uCount) {
    if (uCount >= 8) {
        std::memcpy(pOut, pIn, 8);
        std::memcpy(pOut + uCount - 8, pIn + uCount - 8, 8);
    } else if (uCount >= 4) {
        std::memcpy(pOut, pIn, 4);
        std::memcpy(pOut + uCount - 4, pIn + uCount - 4, 4);
    } else {
        pOut[0] = pIn[0];
        pOut[uCount / 2] = pIn[uCount / 2];
        pOut[uCount - 1] = pIn[uCount - 1];
    }
}
