// A three-float vector aligned to 16 bytes (with one float of padding), the form the skeleton and
// physics code keep their vectors in.
#pragma once

#include "engine/core/Tavik_Base.h"

#include <cmath>

#include "engine/core/Tavik_Vector_3.h"

class alignas(16) Tavik_AVector3 {
public:
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float m_fPad = 0.0f;

    constexpr Tavik_AVector3() = default;
    constexpr Tavik_AVector3(float fX, float fY, float fZ) : x(fX), y(fY), z(fZ) {}
    constexpr explicit Tavik_AVector3(const Tavik_Vector_3& xVector) : x(xVector.x), y(xVector.y), z(xVector.z) {}

    constexpr float GetX() const { return x; }
    constexpr float GetY() const { return y; }
    constexpr float GetZ() const { return z; }
    constexpr void SetX(float fX) { x = fX; }
    constexpr void SetY(float fY) { y = fY; }
    constexpr void SetZ(float fZ) { z = fZ; }
    constexpr void Set(float fX, float fY, float fZ) {
        x = fX;
        y = fY;
        z = fZ;
    }

    constexpr Tavik_Vector_3 ToVector3() const { return {x, y, z}; }

    constexpr Tavik_AVector3 operator+(const Tavik_AVector3& xOther) const {
        return {x + xOther.x, y + xOther.y, z + xOther.z};
    }
    constexpr Tavik_AVector3 operator-(const Tavik_AVector3& xOther) const {
        return {x - xOther.x, y - xOther.y, z - xOther.z};
    }
    constexpr Tavik_AVector3 operator-() const { return {-x, -y, -z}; }
    constexpr Tavik_AVector3 operator*(float fScale) const { return {x * fScale, y * fScale, z * fScale}; }
    constexpr Tavik_AVector3 operator/(float fDivisor) const { return {x / fDivisor, y / fDivisor, z / fDivisor}; }
    constexpr Tavik_AVector3& operator+=(const Tavik_AVector3& xOther) {
        x += xOther.x;
        y += xOther.y;
        z += xOther.z;
        return *this;
    }
    constexpr Tavik_AVector3& operator-=(const Tavik_AVector3& xOther) {
        x -= xOther.x;
        y -= xOther.y;
        z -= xOther.z;
        return *this;
    }
    constexpr Tavik_AVector3& operator*=(float fScale) {
        x *= fScale;
        y *= fScale;
        z *= fScale;
        return *this;
    }
    // Compares x, y and z only; the padding is not part of the value.
    constexpr bool operator==(const Tavik_AVector3& xOther) const {
        return x == xOther.x && y == xOther.y && z == xOther.z;
    }
    constexpr bool operator!=(const Tavik_AVector3& xOther) const { return !(*this == xOther); }

    constexpr float Dot(const Tavik_AVector3& xOther) const { return x * xOther.x + y * xOther.y + z * xOther.z; }
    constexpr Tavik_AVector3 Cross(const Tavik_AVector3& xOther) const {
        return {y * xOther.z - z * xOther.y, z * xOther.x - x * xOther.z, x * xOther.y - y * xOther.x};
    }
    constexpr float LengthSquared() const { return x * x + y * y + z * z; }
    float Length() const { return std::sqrt(LengthSquared()); }

    // Scales to unit length and returns the old length; a zero vector stays as it is.
    float Normalise() {
        const float fLength = Length();
        if (fLength > 0.0f) {
            x /= fLength;
            y /= fLength;
            z /= fLength;
        }
        return fLength;
    }
};

constexpr Tavik_AVector3 operator*(float fScale, const Tavik_AVector3& xVector) { return xVector * fScale; }
