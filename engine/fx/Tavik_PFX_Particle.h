// One live particle: where it is, how it moves, its normalised age (0 at birth, dead past 1) and the
// random value drawn at its birth that varies its life, size, rotation, mirroring and spin.
#pragma once

#include "engine/core/Tavik_Vector_3.h"

struct Tavik_PFX_Particle {
    Tavik_Vector_3 m_xPosition;
    Tavik_Vector_3 m_xVelocity;
    float m_fAge;
    float m_fRandom;
};
