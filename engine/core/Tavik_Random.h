// The engine's random numbers: a small two-word generator whose sequence is fixed (both generators
// start from the same state every run, so play repeats exactly), and the draws built on it.
#pragma once

#include "engine/core/Tavik_Base.h"

class Tavik_RandomGenerator {
public:
    static constexpr uint32_t INITIAL_A = 0xFFFFFFFFu;
    static constexpr uint32_t INITIAL_B = 0u;

    uint32_t m_uA = INITIAL_A;
    uint32_t m_uB = INITIAL_B;

    constexpr Tavik_RandomGenerator() = default;

    constexpr void Seed(uint32_t uA, uint32_t uB) {
        m_uA = uA;
        m_uB = uB;
    }
    // Seeding with one word: B takes the word and A, the word each step returns, its complement.
    constexpr void Seed(uint32_t uSeed) {
        m_uA = ~uSeed;
        m_uB = uSeed;
    }

    // One step; returns the new A. The right shift copies the sign bit (arithmetic shift of A taken
    // as a signed word); everything else wraps modulo 2^32.
    constexpr uint32_t Step() {
        const uint32_t uT = (m_uA << 16) + static_cast<uint32_t>(static_cast<int32_t>(m_uA) >> 16);
        m_uA = uT + m_uB;
        m_uB = m_uB + m_uA;
        return m_uA;
    }

    // Uniform in [0, 1).
    float GetUniformFloat();
    // Uniform in [fLow, fHigh).
    float GetFloatInRange(float fLow, float fHigh) { return fLow + (fHigh - fLow) * GetUniformFloat(); }
    // Normally distributed, mean 0 and deviation 1 (polar method: values come in pairs, and the
    // second of a pair is kept as a spare that the next call of any generator returns).
    float GetNormalFloat();

    // The spare of the normal draw, shared by all generators.
    static float s_fNormalSpare;
    static bool s_bNormalSpareAvailable;
};

class Tavik_Random {
public:
    // Returns both generators (and the shared normal spare) to their starting state.
    static void Initialise();

    static Tavik_RandomGenerator s_xSharedGenerator;
    static Tavik_RandomGenerator s_xSeededGenerator;
};
