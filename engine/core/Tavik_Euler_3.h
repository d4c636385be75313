// Three angles in radians: x pitch, y yaw, z roll. As a matrix they stand for Ry(yaw) x Rx(pitch) x
// Rz(roll) (see Tavik_Matrix_3x3::FromEuler).
#pragma once

#include "engine/core/Tavik_Base.h"

class Tavik_Matrix_3x3;

class Tavik_Euler_3 {
public:
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr Tavik_Euler_3() = default;
    constexpr Tavik_Euler_3(float fX, float fY, float fZ) : x(fX), y(fY), z(fZ) {}

    constexpr void Set(float fX, float fY, float fZ) {
        x = fX;
        y = fY;
        z = fZ;
    }

    constexpr Tavik_Euler_3 operator+(const Tavik_Euler_3& xOther) const {
        return {x + xOther.x, y + xOther.y, z + xOther.z};
    }
    constexpr Tavik_Euler_3 operator-(const Tavik_Euler_3& xOther) const {
        return {x - xOther.x, y - xOther.y, z - xOther.z};
    }
    constexpr Tavik_Euler_3 operator*(float fScale) const { return {x * fScale, y * fScale, z * fScale}; }
    constexpr bool operator==(const Tavik_Euler_3& xOther) const {
        return x == xOther.x && y == xOther.y && z == xOther.z;
    }
    constexpr bool operator!=(const Tavik_Euler_3& xOther) const { return !(*this == xOther); }

    // The angles of an orientation matrix: pitch = asin(-m[1][2]), yaw = atan2(m[0][2], m[2][2]),
    // roll = atan2(m[1][0], m[1][1]). At the poles yaw and roll turn about the same axis and only their
    // sum (pitch down) or difference (pitch up) shows: the roll is taken as fRollGuess and the yaw made
    // to match, so that an object whose last roll is known keeps its own yaw.
    void FromMatrix(const Tavik_Matrix_3x3& xMatrix, float fRollGuess = 0.0f);
};
