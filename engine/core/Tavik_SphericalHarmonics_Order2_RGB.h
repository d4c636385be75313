// A lighting probe: for red, green and blue in turn a constant term and the coefficients of the
// normal's x, y and z (first-order spherical harmonics).
#pragma once

#include "engine/core/Tavik_Base.h"

#include "engine/core/Tavik_RGBA.h"
#include "engine/core/Tavik_Vector_3.h"

class Tavik_SphericalHarmonics_Order2_RGB {
public:
    static constexpr int COEFFICIENTS_PER_CHANNEL = 4;
    static constexpr int COEFFICIENT_COUNT = 3 * COEFFICIENTS_PER_CHANNEL;

    // Red c0..c3, green c0..c3, blue c0..c3.
    float m_afCoefficients[COEFFICIENT_COUNT] = {};

    // Each channel is c0 + c1 n.x + c2 n.y + c3 n.z clamped to 0 .. 1; alpha is 1.
    void GetColourForNormal(const Tavik_Vector_3& xNormal, Tavik_RGBA& xColour) const;
};
