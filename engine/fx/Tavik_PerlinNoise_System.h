// Smooth three-dimensional gradient noise for particle turbulence. The lattice is small (16 random unit
// gradients and a permutation of 0 to 15, each followed by a copy of its first 18 entries so that no
// lookup needs a modulo), so the noise repeats every 16 units along each axis and is 0 at every
// lattice point. The tables come from the engine's shared random generator on the first Initialise.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Vector_2.h"
#include "engine/core/Tavik_Vector_3.h"

class Tavik_PerlinNoise_System {
public:
    static constexpr int32_t kLatticeSize = 16;
    static constexpr int32_t kTableSize = 34;

    static void Initialise();
    // The noise at the position, roughly in -1..1. The optional output receives the noise's rates of
    // change along x and y.
    static float GetNoise(const Tavik_Vector_3& xPosition, Tavik_Vector_2* pxSlopes = nullptr);
    // Forgets the tables, so that the next Initialise draws them again (tests).
    static void ResetForTests() { s_bNoiseInitialised = false; }

    static int32_t s_aiPermutation[kTableSize];
    static Tavik_Vector_3 s_axGradients[kTableSize];
    static bool s_bNoiseInitialised;
};
