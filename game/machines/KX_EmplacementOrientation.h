// The orientation helpers the emplacements share: the Euler build and split of their aim angles
// (x pitch, y yaw, z roll; matrix Ry(y) * Rx(x) * Rz(z)) and the 32-bit packed quaternion their create
// messages and level records carry the rest orientation in.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Euler_3.h"
#include "engine/core/Tavik_Matrix_3x3.h"
#include "engine/core/Tavik_Quat.h"

struct KX_EmplacementOrientation {
    static constexpr float kPi = 3.14159265358979f;
    static constexpr float kTwoPi = 6.28318530717959f;

    static Tavik_Matrix_3x3 BuildEuler(const Tavik_Euler_3& angles);
    // The split back; straight up or down (the pitch sine at 1 or beyond) puts the whole turn in yaw.
    static Tavik_Euler_3 SplitEuler(const Tavik_Matrix_3x3& orientation);

    // Bits 1-0 name the dropped (largest) component: 1 x, 2 y, 3 z, 0 w; the next three components in
    // x, y, z, w order after it go in bits 31-22, 21-12 and 11-2 as 10-bit codes, negated together when
    // the dropped one is negative.
    static uint32_t PackQuaternion(const Tavik_Quat& rotation);
    static Tavik_Quat UnpackQuaternion(uint32_t packed);
    static uint32_t PackOrientation(const Tavik_Matrix_3x3& orientation);
    static Tavik_Matrix_3x3 UnpackOrientation(uint32_t packed);

    // Into [0, 2 pi): once up when negative, then once down when above 2 pi.
    static float WrapPositive(float angle);
    // Into [-pi, pi) (Tavik_Maths::WrapAngle; an angle that is not finite counts as 0).
    static float WrapSigned(float angle);
    static float Clamp(float value, float low, float high);
    // An angle in [0, 2 pi) kept between limits of that range which may wrap through zero (low above
    // high): an angle in the gap goes to the nearer limit, and the exact middle of the gap stays.
    static float ClampWrapped(float angle, float low, float high);
};
