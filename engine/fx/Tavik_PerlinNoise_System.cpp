/*
 * Builds the tables for a repeating gradient noise and evaluates it at a point. Initialise fills
 * the first 16 entries of both tables from the shared generator, shuffles the permutation and then
 * extends both by copying; it must run before GetNoise, which only reads them. GetNoise splits
 * each coordinate into a lattice cell and a fraction, hashes the cell's corners through the
 * permutation to pick gradients, and blends the eight corner values along x, then y, then z.
 */
#include "engine/fx/Tavik_PerlinNoise_System.h"

#include <cmath>
#include <utility>

#include "engine/core/Tavik_Random.h"

int32_t Tavik_PerlinNoise_System::s_aiPermutation[kTableSize] = {};
Tavik_Vector_3 Tavik_PerlinNoise_System::s_axGradients[kTableSize];
bool Tavik_PerlinNoise_System::s_bNoiseInitialised = false;

namespace {

float Draw() { return Tavik_Random::s_xSharedGenerator.GetUniformFloat(); }

// Rises from 0 to 1 with a slope of 0 at both ends, so neighbouring cells join without a crease.
// Smooth(0.25) is 0.0625 * 2.5 = 0.15625.
float Smooth(float fR) { return fR * fR * (3.0f - 2.0f * fR); }
float Lerp(float fT, float fA, float fB) { return fA + fT * (fB - fA); }

struct Axis {
    int32_t b0;
    int32_t b1;
    float r0;
    float r1;
};

// Adding 4096, a multiple of 16, keeps the cell the same modulo 16 and makes coordinates down to
// -4096 positive, where cutting off the fraction rounds down. For -0.25 the sum is 4095.75, so b0
// is 15, b1 is 16, r0 is 0.75 and r1 is -0.25. Entry 16 of the tables is a copy of entry 0, which
// closes the repeat.
Axis Split(float fCoordinate) {
    float fT = fCoordinate + 4096.0f;
    // The integer part is taken towards zero; a coordinate too far out for an integer (or no number at
    // all) counts as the lattice point 0 rather than overflowing the conversion.
    if (!(fT > -1.0e9f && fT < 1.0e9f)) {
        fT = 0.0f;
    }
    const int32_t iWhole = static_cast<int32_t>(fT);
    Axis xAxis;
    xAxis.b0 = iWhole & 15;
    xAxis.b1 = xAxis.b0 + 1;
    xAxis.r0 = fT - static_cast<float>(iWhole);
    xAxis.r1 = xAxis.r0 - 1.0f;
    return xAxis;
}

}  // namespace

void Tavik_PerlinNoise_System::Initialise() {
    if (s_bNoiseInitialised) {
        return;
    }
    s_bNoiseInitialised = true;
    for (int32_t i = 0; i < kLatticeSize; ++i) {
        s_aiPermutation[i] = i;
        Tavik_Vector_3 xGradient;
        for (;;) {
            xGradient.x = 2.0f * Draw() - 1.0f;
            xGradient.y = 2.0f * Draw() - 1.0f;
            xGradient.z = 2.0f * Draw() - 1.0f;
            const float fSquared = xGradient.LengthSquared();
            if (fSquared <= 1.0f && fSquared >= 0.01f) {
                break;
            }
        }
        xGradient.Normalise();
        s_axGradients[i] = xGradient;
    }
    // Swaps keep each of 0 to 15 in the table exactly once. This must come before the copy below,
    // which repeats the shuffled order.
    for (int32_t i = kLatticeSize - 1; i >= 1; --i) {
        const int32_t j = static_cast<int32_t>((Tavik_Random::s_xSharedGenerator.Step() >> 1) & 15u);
        std::swap(s_aiPermutation[i], s_aiPermutation[j]);
    }
    // The copy runs upwards because its last two entries, 32 and 33, are read from 16 and 17,
    // which the first two rounds have just written.
    for (int32_t i = 0; i < kTableSize - kLatticeSize; ++i) {
        s_aiPermutation[kLatticeSize + i] = s_aiPermutation[i];
        s_axGradients[kLatticeSize + i] = s_axGradients[i];
    }
}

float Tavik_PerlinNoise_System::GetNoise(const Tavik_Vector_3& xPosition, Tavik_Vector_2* pxSlopes) {
    const Axis xX = Split(xPosition.x);
    const Axis xY = Split(xPosition.y);
    const Axis xZ = Split(xPosition.z);
    const int32_t i = s_aiPermutation[xX.b0];
    const int32_t j = s_aiPermutation[xX.b1];
    // A permutation value of at most 15 plus a corner of at most 16 gives at most 31, within the
    // 34 entries; the gradient index below has the same bound.
    const int32_t b00 = s_aiPermutation[i + xY.b0];
    const int32_t b10 = s_aiPermutation[j + xY.b0];
    const int32_t b01 = s_aiPermutation[i + xY.b1];
    const int32_t b11 = s_aiPermutation[j + xY.b1];
    const float fSX = Smooth(xX.r0);
    const float fSY = Smooth(xY.r0);
    const float fSZ = Smooth(xZ.r0);
    auto q = [](int32_t iIndex, float fX, float fY, float fZ) { return s_axGradients[iIndex].Dot(Tavik_Vector_3(fX, fY, fZ)); };

    // Blends the four corners of one z face of the cell. Each corner's value is its gradient
    // dotted with the offset from that corner to the point.
    auto layer = [&](int32_t iZ, float fRZ, float* pfSlopeX, float* pfSlopeY) {
        const float fU00 = q(b00 + iZ, xX.r0, xY.r0, fRZ);
        const float fU10 = q(b10 + iZ, xX.r1, xY.r0, fRZ);
        const float fU01 = q(b01 + iZ, xX.r0, xY.r1, fRZ);
        const float fU11 = q(b11 + iZ, xX.r1, xY.r1, fRZ);
        const float fA = Lerp(fSX, fU00, fU10);
        const float fB = Lerp(fSX, fU01, fU11);
        // Only the x pointer is tested, so the two slopes are written or skipped together.
        if (pfSlopeX != nullptr) {
            *pfSlopeX = Lerp(fSY, fU10 - fU00, fU11 - fU01);
            *pfSlopeY = fB - fA;
        }
        return Lerp(fSY, fA, fB);
    };
    float fSlopeXC = 0.0f;
    float fSlopeYC = 0.0f;
    float fSlopeXD = 0.0f;
    float fSlopeYD = 0.0f;
    // The slopes only when asked: the particles' turbulence never asks.
    const bool bSlopes = pxSlopes != nullptr;
    const float fC = layer(xZ.b0, xZ.r0, bSlopes ? &fSlopeXC : nullptr, &fSlopeYC);
    const float fD = layer(xZ.b1, xZ.r1, bSlopes ? &fSlopeXD : nullptr, &fSlopeYD);
    if (pxSlopes != nullptr) {
        pxSlopes->x = Lerp(fSZ, fSlopeXC, fSlopeXD);
        pxSlopes->y = Lerp(fSZ, fSlopeYC, fSlopeYD);
    }
    return Lerp(fSZ, fC, fD);
}
