// Two-float vector: screen positions, curve points and texture coordinates.
#pragma once

#include "engine/core/Tavik_Base.h"

#include <cmath>

// Both parts start at zero. The arithmetic is constexpr, so vectors can form compile-time
// constants; Length and Normalise, which go through std::sqrt, run only at run time.
class Tavik_Vector_2 {
public:
    float x = 0.0f;
    float y = 0.0f;

    constexpr Tavik_Vector_2() = default;
    constexpr Tavik_Vector_2(float fX, float fY) : x(fX), y(fY) {}

    constexpr void Set(float fX, float fY) {
        x = fX;
        y = fY;
    }

    constexpr Tavik_Vector_2 operator+(const Tavik_Vector_2& xOther) const { return {x + xOther.x, y + xOther.y}; }
    constexpr Tavik_Vector_2 operator-(const Tavik_Vector_2& xOther) const { return {x - xOther.x, y - xOther.y}; }
    constexpr Tavik_Vector_2 operator-() const { return {-x, -y}; }
    constexpr Tavik_Vector_2 operator*(float fScale) const { return {x * fScale, y * fScale}; }
    // The divisor is not tested, so callers must rule out zero.
    constexpr Tavik_Vector_2 operator/(float fDivisor) const { return {x / fDivisor, y / fDivisor}; }

    constexpr Tavik_Vector_2& operator+=(const Tavik_Vector_2& xOther) {
        x += xOther.x;
        y += xOther.y;
        return *this;
    }
    // Each part depends only on its own counterpart, so subtracting a vector from itself correctly
    // gives zero.
    constexpr Tavik_Vector_2& operator-=(const Tavik_Vector_2& xOther) {
        x -= xOther.x;
        y -= xOther.y;
        return *this;
    }
    constexpr Tavik_Vector_2& operator*=(float fScale) {
        x *= fScale;
        y *= fScale;
        return *this;
    }
    constexpr Tavik_Vector_2& operator/=(float fDivisor) {
        x /= fDivisor;
        y /= fDivisor;
        return *this;
    }

    // Exact comparison without a tolerance: results that differ by rounding are unequal, and a
    // vector holding NaN is not equal even to itself.
    constexpr bool operator==(const Tavik_Vector_2& xOther) const { return x == xOther.x && y == xOther.y; }
    constexpr bool operator!=(const Tavik_Vector_2& xOther) const { return !(*this == xOther); }

    constexpr float Dot(const Tavik_Vector_2& xOther) const { return x * xOther.x + y * xOther.y; }
    // Saves the square root when only comparing: (3, 4) gives 25, to be held against a squared
    // distance.
    constexpr float LengthSquared() const { return x * x + y * y; }
    float Length() const { return std::sqrt(LengthSquared()); }

    // Scales to unit length and returns the old length; a zero vector stays as it is.
    float Normalise() {
        // Kept before the parts change, since both divisions need it: (3, 4) returns 5 and becomes
        // (0.6, 0.8).
        const float fLength = Length();
        if (fLength > 0.0f) {
            x /= fLength;
            y /= fLength;
        }
        return fLength;
    }
};

// A free function because a member operator cannot have a float on its left.
constexpr Tavik_Vector_2 operator*(float fScale, const Tavik_Vector_2& xVector) { return xVector * fScale; }
