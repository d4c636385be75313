// Particle effects: the system and the handler that finds a live effect by its handle.
// Not built yet: a shell with its real names, so that callers reach effects through their final
// interfaces; no effect is ever live.
#pragma once

#include "engine/core/Tavik_Base.h"

class Tavik_PFX_Entity_Effect;

class Tavik_PFX_Handler {
public:
    // The live effect of the handle, or null once it has ended (always null for now).
    Tavik_PFX_Entity_Effect* GetEffect(uint32_t handle) const;
};

class Tavik_PFX_System {
public:
    static void ClearAllEffects();

    static Tavik_PFX_Handler s_xHandler;
};
