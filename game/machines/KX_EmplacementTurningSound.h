// The looping sound of one turning axis of an emplacement: made and started at the gun when the axis starts
// turning, kept at the gun with the volume and pitch of the turn while it turns, destroyed when it stops.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Euler_3.h"
#include "engine/core/Tavik_Vector_3.h"

struct KX_EmplacementTurningSound {
    // An axis turns in a frame when it moves by more than this many radians per second of the frame.
    static constexpr float kTurningRate = 0.05f;

    static bool IsTurning(float previousAngle, float angle, float timeStep);
    // handle: -1 when no sound plays; a sound the bank lacks stays -1 and is tried again next frame.
    static void Update(int32_t& handle, bool turning, uint32_t soundId, const Tavik_Vector_3& position, float volume,
                       float pitch);

    // How one axis of a gun sounds: its volume follows the turn rate from 0.1 up to the loudest, its
    // pitch the base plus a fifth of the rate.
    struct Axis {
        uint32_t m_uSoundId;
        float m_fLoudest;
        float m_fBasePitch;
    };
    // A frame of a gun turning on both axes (yaw the aim's y, pitch its x) at the gun's position, over the
    // game's frame time, with the signed horizontal and vertical turn rates.
    static void UpdateYawAndPitch(int32_t& yawHandle, int32_t& pitchHandle, const Tavik_Euler_3& previousAim,
                                  const Tavik_Euler_3& aim, float horizontalRate, float verticalRate,
                                  const Tavik_Vector_3& position, const Axis& yaw, const Axis& pitch);
};
