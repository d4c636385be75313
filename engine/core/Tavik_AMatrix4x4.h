// A 4x4 float matrix aligned to 16 bytes, stored row by row.
#pragma once

#include "engine/core/Tavik_Base.h"

// Holds a 4x4 transform that multiplies as row by column, so with column vectors A * B applies B
// first and then A.
class alignas(16) Tavik_AMatrix4x4 {
public:
    float m[4][4] = {{1.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f, 0.0f},
                     {0.0f, 0.0f, 0.0f, 1.0f}};

    // Starts as the identity.
    constexpr Tavik_AMatrix4x4() = default;

    constexpr Tavik_AMatrix4x4 operator*(const Tavik_AMatrix4x4& xOther) const {
        // The product is built in a separate object, because both operands are still being read;
        // this keeps a = a * b correct.
        Tavik_AMatrix4x4 xResult;
        for (int iRow = 0; iRow < 4; ++iRow) {
            for (int iColumn = 0; iColumn < 4; ++iColumn) {
                xResult.m[iRow][iColumn] = m[iRow][0] * xOther.m[0][iColumn] + m[iRow][1] * xOther.m[1][iColumn] +
                                           m[iRow][2] * xOther.m[2][iColumn] + m[iRow][3] * xOther.m[3][iColumn];
            }
        }
        return xResult;
    }
};
