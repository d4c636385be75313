/*
 * Fills the matrix with the rotation for three angles in radians, overwriting all nine elements.
 * Applied to a vector, z turns first, then x, then y; a quarter turn about z alone sends (1, 0, 0)
 * to (0, 1, 0).
 */
#include "engine/core/Tavik_Matrix_3x3.h"

#include <cmath>

#include "engine/core/Tavik_Euler_3.h"

void Tavik_Matrix_3x3::FromEuler(const Tavik_Euler_3& xAngles) {
    const float fCx = std::cos(xAngles.x);
    const float fSx = std::sin(xAngles.x);
    const float fCy = std::cos(xAngles.y);
    const float fSy = std::sin(xAngles.y);
    const float fCz = std::cos(xAngles.z);
    const float fSz = std::sin(xAngles.z);
    m[0][0] = fCy * fCz + fSx * fSy * fSz;
    m[0][1] = -fCy * fSz + fSx * fSy * fCz;
    m[0][2] = fCx * fSy;
    m[1][0] = fCx * fSz;
    m[1][1] = fCx * fCz;
    m[1][2] = -fSx;
    m[2][0] = -fSy * fCz + fSx * fCy * fSz;
    m[2][1] = fSy * fSz + fSx * fCy * fCz;
    m[2][2] = fCx * fCy;
}
