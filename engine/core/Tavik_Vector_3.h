// Three-float vector x, y, z: positions, directions and velocities everywhere in the engine.
#pragma once

#include "engine/core/Tavik_Base.h"

#include <cmath>

class Tavik_Vector_3 {
public:
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr Tavik_Vector_3() = default;
    constexpr Tavik_Vector_3(float fX, float fY, float fZ) : x(fX), y(fY), z(fZ) {}

    constexpr void Set(float fX, float fY, float fZ) {
        x = fX;
        y = fY;
        z = fZ;
    }

    // Component access by index 0..2 (x, y, z).
    constexpr float& operator[](int iIndex) { return iIndex == 0 ? x : (iIndex == 1 ? y : z); }
    constexpr float operator[](int iIndex) const { return iIndex == 0 ? x : (iIndex == 1 ? y : z); }

    constexpr Tavik_Vector_3 operator+(const Tavik_Vector_3& xOther) const {
        return {x + xOther.x, y + xOther.y, z + xOther.z};
    }
    constexpr Tavik_Vector_3 operator-(const Tavik_Vector_3& xOther) const {
        return {x - xOther.x, y - xOther.y, z - xOther.z};
    }
    constexpr Tavik_Vector_3 operator-() const { return {-x, -y, -z}; }
    constexpr Tavik_Vector_3 operator*(float fScale) const { return {x * fScale, y * fScale, z * fScale}; }
    constexpr Tavik_Vector_3 operator/(float fDivisor) const { return {x / fDivisor, y / fDivisor, z / fDivisor}; }

    constexpr Tavik_Vector_3& operator+=(const Tavik_Vector_3& xOther) {
        x += xOther.x;
        y += xOther.y;
        z += xOther.z;
        return *this;
    }
    constexpr Tavik_Vector_3& operator-=(const Tavik_Vector_3& xOther) {
        x -= xOther.x;
        y -= xOther.y;
        z -= xOther.z;
        return *this;
    }
    constexpr Tavik_Vector_3& operator*=(float fScale) {
        x *= fScale;
        y *= fScale;
        z *= fScale;
        return *this;
    }
    constexpr Tavik_Vector_3& operator/=(float fDivisor) {
        x /= fDivisor;
        y /= fDivisor;
        z /= fDivisor;
        return *this;
    }

    constexpr bool operator==(const Tavik_Vector_3& xOther) const {
        return x == xOther.x && y == xOther.y && z == xOther.z;
    }
    constexpr bool operator!=(const Tavik_Vector_3& xOther) const { return !(*this == xOther); }

    constexpr float Dot(const Tavik_Vector_3& xOther) const { return x * xOther.x + y * xOther.y + z * xOther.z; }
    constexpr Tavik_Vector_3 Cross(const Tavik_Vector_3& xOther) const {
        return {y * xOther.z - z * xOther.y, z * xOther.x - x * xOther.z, x * xOther.y - y * xOther.x};
    }
    // Component-wise product.
    constexpr Tavik_Vector_3 Scale(const Tavik_Vector_3& xOther) const {
        return {x * xOther.x, y * xOther.y, z * xOther.z};
    }

    constexpr float LengthSquared() const { return x * x + y * y + z * z; }
    float Length() const { return std::sqrt(LengthSquared()); }
    // No component is infinite or NaN.
    bool IsFinite() const { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z); }
    float DistanceTo(const Tavik_Vector_3& xOther) const { return (*this - xOther).Length(); }
    constexpr float SqdDistanceTo(const Tavik_Vector_3& xOther) const { return (*this - xOther).LengthSquared(); }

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
    Tavik_Vector_3 Normalised() const {
        Tavik_Vector_3 xResult = *this;
        xResult.Normalise();
        return xResult;
    }

    // A random unit direction around this vector whose angle from it lies between fInnerAngle and
    // fOuterAngle (radians), spread evenly over the sphere; drawn from the shared generator. When the
    // inner angle exceeds the outer one the (normalised) axis itself is returned.
    Tavik_Vector_3 ChooseRandomDirectionInCone(float fOuterAngle, float fInnerAngle) const;
};

constexpr Tavik_Vector_3 operator*(float fScale, const Tavik_Vector_3& xVector) { return xVector * fScale; }
