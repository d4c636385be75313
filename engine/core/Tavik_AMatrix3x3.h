// A 3x3 float matrix aligned to 16 bytes, each row padded to four floats (the layout the skeleton and
// physics code use). Rows map a local vector v to (row0 . v, row1 . v, row2 . v), as Tavik_Matrix_3x3.
#pragma once

#include "engine/core/Tavik_Base.h"

#include "engine/core/Tavik_Matrix_3x3.h"

class alignas(16) Tavik_AMatrix3x3 {
public:
    float m[3][4] = {{1.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f, 0.0f}};

    // Starts as the identity.
    constexpr Tavik_AMatrix3x3() = default;
    constexpr explicit Tavik_AMatrix3x3(const Tavik_Matrix_3x3& xMatrix)
        : m{{xMatrix.m[0][0], xMatrix.m[0][1], xMatrix.m[0][2], 0.0f},
            {xMatrix.m[1][0], xMatrix.m[1][1], xMatrix.m[1][2], 0.0f},
            {xMatrix.m[2][0], xMatrix.m[2][1], xMatrix.m[2][2], 0.0f}} {}

    constexpr Tavik_Matrix_3x3 ToMatrix3x3() const {
        return {m[0][0], m[0][1], m[0][2], m[1][0], m[1][1], m[1][2], m[2][0], m[2][1], m[2][2]};
    }
};
