#include "engine/core/Tavik_Random.h"

#include <cmath>

float Tavik_RandomGenerator::s_fNormalSpare = 0.0f;
bool Tavik_RandomGenerator::s_bNormalSpareAvailable = false;

// Constant-initialised, so a draw made by another file's static constructor already sees the start
// state.
constinit Tavik_RandomGenerator Tavik_Random::s_xSharedGenerator;
constinit Tavik_RandomGenerator Tavik_Random::s_xSeededGenerator;

float Tavik_RandomGenerator::GetUniformFloat() {
    // The top 31 bits over 2^31. Rounding to single precision turns the largest few values into
    // exactly 1.0; those are pulled back to the largest float below 1 so the range stays half-open.
    const float fValue = static_cast<float>(Step() >> 1) * (1.0f / 2147483648.0f);
    return fValue < 1.0f ? fValue : 0.99999994f;
}

float Tavik_RandomGenerator::GetNormalFloat() {
    if (s_bNormalSpareAvailable) {
        s_bNormalSpareAvailable = false;
        return s_fNormalSpare;
    }
    float fU;
    float fV;
    float fS;
    do {
        fU = 2.0f * GetUniformFloat() - 1.0f;
        fV = 2.0f * GetUniformFloat() - 1.0f;
        fS = fU * fU + fV * fV;
    } while (fS == 0.0f || fS >= 1.0f);
    const float fSqd = -2.0f * std::log(fS) / fS;
    const float fFactor = fSqd <= 1e-15f ? 0.0f : std::sqrt(fSqd);
    s_fNormalSpare = fV * fFactor;
    s_bNormalSpareAvailable = true;
    return fU * fFactor;
}

void Tavik_Random::Initialise() {
    s_xSharedGenerator.Seed(Tavik_RandomGenerator::INITIAL_A, Tavik_RandomGenerator::INITIAL_B);
    s_xSeededGenerator.Seed(Tavik_RandomGenerator::INITIAL_A, Tavik_RandomGenerator::INITIAL_B);
    Tavik_RandomGenerator::s_bNormalSpareAvailable = false;
    Tavik_RandomGenerator::s_fNormalSpare = 0.0f;
}
