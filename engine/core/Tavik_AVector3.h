// A three-float vector aligned to 16 bytes (with one float of padding), the form the skeleton and
// physics code keep their vectors in. Its arithmetic is Tavik_Vector_3's.
#pragma once

#include "engine/core/Tavik_Base.h"

#include "engine/core/Tavik_Vector_3.h"

class alignas(16) Tavik_AVector3 : public Tavik_Vector_3 {
public:
    float m_fPad = 0.0f;

    constexpr Tavik_AVector3() = default;
    constexpr Tavik_AVector3(float fX, float fY, float fZ) : Tavik_Vector_3(fX, fY, fZ) {}
    // Results of the shared arithmetic come back as Tavik_Vector_3 and convert implicitly.
    constexpr Tavik_AVector3(const Tavik_Vector_3& xVector) : Tavik_Vector_3(xVector) {}

    constexpr float GetX() const { return x; }
    constexpr float GetY() const { return y; }
    constexpr float GetZ() const { return z; }
    constexpr void SetX(float fX) { x = fX; }
    constexpr void SetY(float fY) { y = fY; }
    constexpr void SetZ(float fZ) { z = fZ; }

    constexpr Tavik_Vector_3 ToVector3() const { return {x, y, z}; }
};
