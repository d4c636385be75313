// The beam rifle's glow over a body it killed: a particle effect spread over the skeleton's bones.
// Not built yet: a shell with its real name; Create makes no effect and answers 0 (none), noting the
// request in Tavik_PFX_Record.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Vector_3.h"
#include "engine/fx/Tavik_PFX_Entity_Effect.h"

class Tavik_Animation;

class KX_PFX_BodyEffect_BeamRifle : public Tavik_PFX_Entity_Effect {
public:
    // Starts the glow at the position for the entity; its handle, 0 when none was made. The owner ends it
    // by setting the effect's state to STATE_ENDING.
    static uint32_t Create(const Tavik_Vector_3& position, uint32_t guid);
    // Follows the animation's bones (as published to the hierarchy system for this frame).
    void UpdatePosition(const Tavik_Animation* animation);
};
