// The flames a burning body carries: a particle effect that follows an entity.
// Not built yet: a shell with its real name; Create makes no effect and answers 0 (none), noting the request
// in Tavik_PFX_Record.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Vector_3.h"
#include "engine/fx/Tavik_PFX_Entity_Effect.h"

class Tavik_PFX_Entity_Fire : public Tavik_PFX_Entity_Effect {
public:
    // Starts the burning effect at the position for the entity. Its handle, 0 when none was made; the
    // owner stops it by setting the effect's state to STATE_ENDING.
    static uint32_t Create(const Tavik_Vector_3& position, uint32_t guid);
    // Follows the burning body (its owner calls it every frame it is drawn).
    void UpdatePosition(const Tavik_Vector_3& position);
};
