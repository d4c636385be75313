// Rotation quaternion x, y, z, w (w the scalar part; the identity is 0, 0, 0, 1).
#pragma once

#include "engine/core/Tavik_Base.h"

#include "engine/core/Tavik_Matrix_3x3.h"
#include "engine/core/Tavik_Vector_3.h"

class Tavik_Quat {
public:
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;

    // Starts as the identity.
    constexpr Tavik_Quat() = default;
    constexpr Tavik_Quat(float fX, float fY, float fZ, float fW) : x(fX), y(fY), z(fZ), w(fW) {}

    constexpr void Set(float fX, float fY, float fZ, float fW) {
        x = fX;
        y = fY;
        z = fZ;
        w = fW;
    }
    constexpr void SetIdentity() { Set(0.0f, 0.0f, 0.0f, 1.0f); }

    constexpr bool operator==(const Tavik_Quat& xOther) const {
        return x == xOther.x && y == xOther.y && z == xOther.z && w == xOther.w;
    }
    constexpr bool operator!=(const Tavik_Quat& xOther) const { return !(*this == xOther); }

    // Hamilton product: (u, s) x (v, t) = (s v + t u + u x v, s t - u . v). Applying the product
    // rotates by the right-hand quaternion first.
    constexpr Tavik_Quat operator*(const Tavik_Quat& xOther) const {
        return {w * xOther.x + xOther.w * x + (y * xOther.z - z * xOther.y),
                w * xOther.y + xOther.w * y + (z * xOther.x - x * xOther.z),
                w * xOther.z + xOther.w * z + (x * xOther.y - y * xOther.x),
                w * xOther.w - (x * xOther.x + y * xOther.y + z * xOther.z)};
    }
    constexpr Tavik_Quat Conjugate() const { return {-x, -y, -z, w}; }
    constexpr float Dot(const Tavik_Quat& xOther) const {
        return x * xOther.x + y * xOther.y + z * xOther.z + w * xOther.w;
    }
    constexpr float LengthSquared() const { return Dot(*this); }

    // Scales to unit length and returns the old length; a zero quaternion stays as it is.
    float Normalise();
    // Scales to unit length from any finite size, where Normalise would square a component near the
    // float's limit past it. False, and left as it is, for the zero quaternion, which names no rotation.
    bool NormaliseAnySize();

    // q v conj(q).
    Tavik_Vector_3 Rotate(const Tavik_Vector_3& xV) const;

    // The rotation of fAngle radians about a unit axis.
    void FromAxisAngle(const Tavik_Vector_3& xAxis, float fAngle);

    // The rotation's angle in -pi .. pi; its unit axis is written to xAxis. A rotation with (almost)
    // no vector part gives angle 0 about the y axis.
    float ToRotation(Tavik_Vector_3& xAxis) const;

    // The shortest rotation taking unit vector a onto unit vector b (a half turn about an axis at
    // right angles to a when they are exactly opposite); the result is normalised.
    void RotationFromAToB(const Tavik_Vector_3& xA, const Tavik_Vector_3& xB);

    // The orientation matrix of this (unit) quaternion: Transform(v) equals Rotate(v).
    Tavik_Matrix_3x3 ToMatrix() const;
    // The quaternion of an orthonormal orientation matrix.
    void FromMatrix(const Tavik_Matrix_3x3& xMatrix);
    // The trace method as stored records and the shadow camera use it: from the trace when it is positive,
    // otherwise led by the largest diagonal element (ties keep the earlier one). Square roots are taken
    // only of values clear of zero, so a degenerate matrix gives no NaN.
    static Tavik_Quat FromRotationMatrix(const Tavik_Matrix_3x3& xMatrix);
};
