/*
 * Turns one frame's change of aim into the state of a gun's two looping sounds. UpdateYawAndPitch
 * tests each axis through IsTurning and passes the result to Update, which creates, refreshes or
 * destroys that axis's sound. The caller keeps both handles between frames, and their sign is what
 * tells a sound still to be made from one already playing.
 */
#include "game/machines/KX_EmplacementTurningSound.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Tavik_Timers.h"
#include "engine/sound/Tavik_Sound_System.h"

bool KX_EmplacementTurningSound::IsTurning(float previousAngle, float angle, float timeStep) {
    // The comparison is strict: at a step of 0.02 s the angle has to move by more than 0.001 rad,
    // and an unmoved angle is still even when the step is zero.
    return std::fabs(previousAngle - angle) > kTurningRate * timeStep;
}

void KX_EmplacementTurningSound::Update(int32_t& handle, bool turning, uint32_t soundId,
                                        const Tavik_Vector_3& position, float volume, float pitch) {
    if (!turning) {
        // Reached on every still frame, so also with a handle that is already -1.
        Tavik_Sound_System::DestroySound(handle);
        return;
    }
    if (handle < 0) {
        handle = Tavik_Sound_System::Create3dSound(soundId, &position, -1.0f, -1.0f);
        if (handle < 0) {
            return;
        }
        // Place, volume and pitch are set before PlaySound, so the loop doesn't start with other
        // values.
        Tavik_Sound_System::SetSoundPosition(handle, position, Tavik_Sound_System::s_b3dSoundEQDefault);
        Tavik_Sound_System::SetSoundVolume(handle, volume);
        Tavik_Sound_System::SetSoundPitch(handle, pitch);
        Tavik_Sound_System::PlaySound(handle, true);
        return;
    }
    Tavik_Sound_System::SetSoundPosition(handle, position, Tavik_Sound_System::s_b3dSoundEQDefault);
    Tavik_Sound_System::SetSoundVolume(handle, volume);
    Tavik_Sound_System::SetSoundPitch(handle, pitch);
}

void KX_EmplacementTurningSound::UpdateYawAndPitch(int32_t& yawHandle, int32_t& pitchHandle,
                                                   const Tavik_Euler_3& previousAim, const Tavik_Euler_3& aim,
                                                   float horizontalRate, float verticalRate,
                                                   const Tavik_Vector_3& position, const Axis& yaw,
                                                   const Axis& pitch) {
    const float step = Tavik_Timers::GetGameTimeSlice();
    const float yawRate = std::fabs(horizontalRate);
    const float pitchRate = std::fabs(verticalRate);
    // A rate of -1.5 with a loudest of 1.0 gives volume 1.0 and the base pitch plus 0.3.
    // std::clamp needs m_fLoudest to be at least 0.1.
    Update(yawHandle, IsTurning(previousAim.y, aim.y, step), yaw.m_uSoundId, position,
           std::clamp(yawRate, 0.1f, yaw.m_fLoudest), yaw.m_fBasePitch + 0.2f * yawRate);
    Update(pitchHandle, IsTurning(previousAim.x, aim.x, step), pitch.m_uSoundId, position,
           std::clamp(pitchRate, 0.1f, pitch.m_fLoudest), pitch.m_fBasePitch + 0.2f * pitchRate);
}
