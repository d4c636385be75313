// Sound EQ effects.
// Not built yet: a shell with its real name, so the in-game frame runs in its order.
#pragma once

#include "engine/core/Tavik_Base.h"

class Tavik_Vector_3;

// The kinds of EQ effect; an explosion is the only one.
enum KX_EQ_EFFECT_TYPE : int32_t {
    KX_EQ_EFFECT_EXPLOSION = 0,
};

class KX_Sound_EQ {
public:
    static void Initialise();
    static void Shutdown();
    static void Update();
    // Starts the effect for a blast at a position; true when it runs.
    static bool BeginEQEffect(KX_EQ_EFFECT_TYPE eType, const Tavik_Vector_3& xPosition);
};
