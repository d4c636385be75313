#include "game/machines/KX_EmplacementTurningSound.h"

#include <cmath>

#include "engine/sound/Tavik_Sound_System.h"

bool KX_EmplacementTurningSound::IsTurning(float previousAngle, float angle, float timeStep) {
    return std::fabs(previousAngle - angle) > kTurningRate * timeStep;
}

void KX_EmplacementTurningSound::Update(int32_t& handle, bool turning, uint32_t soundId,
                                        const Tavik_Vector_3& position, float volume, float pitch) {
    if (!turning) {
        Tavik_Sound_System::DestroySound(handle);
        return;
    }
    if (handle < 0) {
        handle = Tavik_Sound_System::Create3dSound(soundId, &position, -1.0f, -1.0f);
        if (handle < 0) {
            return;
        }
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
