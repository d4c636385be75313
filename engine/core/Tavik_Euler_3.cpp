/*
 * Recovers pitch, yaw and roll from an orientation matrix, treating straight up and straight down
 * separately.
 */
#include "engine/core/Tavik_Euler_3.h"

#include <cmath>

#include "engine/core/Tavik_Matrix_3x3.h"

void Tavik_Euler_3::FromMatrix(const Tavik_Matrix_3x3& xMatrix, float fRollGuess) {
    const float fHalfPi = 1.57079633f;
    const float fSinPitch = -xMatrix.m[1][2];
    // Rounding can push the sine slightly past 1, where asin would give NaN, so such values count
    // as the pole.
    if (fSinPitch >= 1.0f) {
        x = fHalfPi;
        y = std::atan2(xMatrix.m[0][1], xMatrix.m[2][1]) + fRollGuess;
        z = fRollGuess;
    } else if (fSinPitch <= -1.0f) {
        x = -fHalfPi;
        y = std::atan2(-xMatrix.m[2][0], xMatrix.m[0][0]) - fRollGuess;
        z = fRollGuess;
    } else {
        x = std::asin(fSinPitch);
        y = std::atan2(xMatrix.m[0][2], xMatrix.m[2][2]);
        z = std::atan2(xMatrix.m[1][0], xMatrix.m[1][1]);
    }
}
