// The looping sound of one turning axis of an emplacement: made and started at the gun when the axis starts
// turning, kept at the gun with the volume and pitch of the turn while it turns, destroyed when it stops.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Vector_3.h"

struct KX_EmplacementTurningSound {
    // An axis turns in a frame when it moves by more than this many radians per second of the frame.
    static constexpr float kTurningRate = 0.05f;

    static bool IsTurning(float previousAngle, float angle, float timeStep);
    // handle: -1 when no sound plays; a sound the bank lacks stays -1 and is tried again next frame.
    static void Update(int32_t& handle, bool turning, uint32_t soundId, const Tavik_Vector_3& position, float volume,
                       float pitch);
};
