// Four floats x, y, z, w aligned to 16 bytes: homogeneous points and packed vector data.
#pragma once

#include "engine/core/Tavik_Base.h"

class alignas(16) Tavik_AVector4 {
public:
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    constexpr Tavik_AVector4() = default;
    constexpr Tavik_AVector4(float fX, float fY, float fZ, float fW) : x(fX), y(fY), z(fZ), w(fW) {}

    constexpr bool operator==(const Tavik_AVector4& xOther) const {
        return x == xOther.x && y == xOther.y && z == xOther.z && w == xOther.w;
    }
    constexpr bool operator!=(const Tavik_AVector4& xOther) const { return !(*this == xOther); }
};
