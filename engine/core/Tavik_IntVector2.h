// Two signed 32-bit integers x, y: cell and pixel coordinates.
#pragma once

#include "engine/core/Tavik_Base.h"

class Tavik_IntVector2 {
public:
    int32_t x = 0;
    int32_t y = 0;

    constexpr Tavik_IntVector2() = default;
    constexpr Tavik_IntVector2(int32_t iX, int32_t iY) : x(iX), y(iY) {}

    constexpr bool operator==(const Tavik_IntVector2& xOther) const { return x == xOther.x && y == xOther.y; }
    constexpr bool operator!=(const Tavik_IntVector2& xOther) const { return !(*this == xOther); }
};
