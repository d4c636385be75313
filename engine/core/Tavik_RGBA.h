// A colour as four floats red, green, blue, alpha (normally 0 to 1).
#pragma once

#include "engine/core/Tavik_Base.h"

// Holds a colour as a plain value whose sums and scalings treat alpha like the other channels.
// Neither operator limits its result, so a caller that needs 0 to 1 calls Clamp afterwards: red
// 0.8 plus 0.5 stays 1.3 until Clamp makes it 1.
class Tavik_RGBA {
public:
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 1.0f;

    constexpr Tavik_RGBA() = default;
    constexpr Tavik_RGBA(float fR, float fG, float fB, float fA = 1.0f) : r(fR), g(fG), b(fB), a(fA) {}

    constexpr void Set(float fR, float fG, float fB, float fA) {
        r = fR;
        g = fG;
        b = fB;
        a = fA;
    }

    constexpr Tavik_RGBA operator+(const Tavik_RGBA& xOther) const {
        return {r + xOther.r, g + xOther.g, b + xOther.b, a + xOther.a};
    }
    constexpr Tavik_RGBA operator*(float fScale) const { return {r * fScale, g * fScale, b * fScale, a * fScale}; }
    constexpr bool operator==(const Tavik_RGBA& xOther) const {
        return r == xOther.r && g == xOther.g && b == xOther.b && a == xOther.a;
    }
    constexpr bool operator!=(const Tavik_RGBA& xOther) const { return !(*this == xOther); }

    // Clamps all four channels to 0 .. 1.
    constexpr void Clamp() {
        r = Clamp01(r);
        g = Clamp01(g);
        b = Clamp01(b);
        a = Clamp01(a);
    }

    // NaN fails both comparisons and comes back as NaN, so Clamp does not remove it.
    static constexpr float Clamp01(float fValue) { return fValue < 0.0f ? 0.0f : (fValue > 1.0f ? 1.0f : fValue); }
};
