/*
 * Evaluates a probe's linear lighting formula once per colour channel for a given normal.
 */
#include "engine/core/Tavik_SphericalHarmonics_Order2_RGB.h"

void Tavik_SphericalHarmonics_Order2_RGB::GetColourForNormal(const Tavik_Vector_3& xNormal,
                                                             Tavik_RGBA& xColour) const {
    float afChannel[3];
    for (int iChannel = 0; iChannel < 3; ++iChannel) {
        // Channels lie four floats apart, so green (channel 1) reads coefficients 4 to 7.
        const float* pfC = &m_afCoefficients[iChannel * COEFFICIENTS_PER_CHANNEL];
        afChannel[iChannel] =
            Tavik_RGBA::Clamp01(pfC[0] + pfC[1] * xNormal.x + pfC[2] * xNormal.y + pfC[3] * xNormal.z);
    }
    xColour.Set(afChannel[0], afChannel[1], afChannel[2], 1.0f);
}
