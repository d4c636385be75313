// One live particle effect placed in the world.
// Not built yet: a shell with its real name; Create makes no effect and answers 0 (none), noting the request
// in Tavik_PFX_Record.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Matrix_3x3.h"
#include "engine/core/Tavik_Vector_3.h"

class Tavik_PFX_Volume;

class Tavik_PFX_Entity_Effect {
public:
    // Starts an effect of the template (name hash) at the position, facing the direction; the flags'
    // low four bits select the cameras (15: all). Returns the effect's handle, 0 when none was made.
    static uint32_t Create(const Tavik_Vector_3& position, const Tavik_Vector_3& direction, uint32_t templateHash,
                           const Tavik_PFX_Volume* volume, uint16_t flags);
    // Now: the effect ends at once; otherwise emission stops and live particles finish.
    void Stop(bool now);
    // Moves the live effect (carriers such as animation attachments call it every frame).
    void SetPosition(const Tavik_Vector_3& position, const Tavik_Matrix_3x3& orientation, bool teleport);

    // Writing STATE_ENDING ends the effect at the system's next update.
    static constexpr uint32_t STATE_ENDING = 3;
    uint32_t m_uState = 0;
    Tavik_Vector_3 m_xPosition;
    Tavik_Matrix_3x3 m_xOrientation;
};
