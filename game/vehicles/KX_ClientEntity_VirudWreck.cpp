/*
 * Adds three looping sounds to a vehicle wreck and bends their pitch as it falls. Update lets the
 * base move the wreck first, so the sounds are placed where it is in this frame.
 */
#include "game/vehicles/KX_ClientEntity_VirudWreck.h"

#include <algorithm>

#include "engine/core/Tavik_Timers.h"
#include "engine/sound/Tavik_Sound_System.h"

KX_ClientEntity_VirudWreck::KX_ClientEntity_VirudWreck(const Tavik_Message& message)
    : KX_ClientEntity_VehicleWreck(message, kTrailTemplateHash, kTrailMarkerHash) {
    m_usClassification = kClassification;
}

KX_ClientEntity_VirudWreck::~KX_ClientEntity_VirudWreck() {
    for (int32_t& sound : m_aiSounds) {
        Tavik_Sound_System::DestroySound(sound);
    }
}

KX_ClientEntity_VirudWreck* KX_ClientEntity_VirudWreck::Create(const Tavik_Message* message) {
    return MakeFromUpdate<KX_ClientEntity_VirudWreck>(message);
}

void KX_ClientEntity_VirudWreck::Update() {
    KX_ClientEntity_VehicleWreck::Update();
    // Climbs from 0 and is held at 1: one second into the fall it is 0.5.
    m_fFallTime = std::min(m_fFallTime + kFallRate * Tavik_Timers::GetGameTimeSlice(), 1.0f);
    const Tavik_Vector_3 position = GetCurrentPosition();
    for (uint32_t index = 0; index < 3; ++index) {
        int32_t& sound = m_aiSounds[index];
        // A sound that failed to start keeps -1 and is tried again at the next Update.
        if (sound == -1) {
            sound = Tavik_Sound_System::PlayLoopingSound(kSounds[index], &position, -1.0f, -1.0f);
        } else {
            Tavik_Sound_System::SetSoundPosition(sound, position, Tavik_Sound_System::s_b3dSoundEQDefault);
        }
    }
    // The setters ignore a handle of -1, so a sound that did not start is simply left out.
    Tavik_Sound_System::SetSoundPitch(m_aiSounds[2], 1.0f + kPitchDrift * m_fFallTime);
    // These two sink while the third climbs: at a fall time of 0.5 they play at 0.95 and it plays
    // at 1.05.
    Tavik_Sound_System::SetSoundPitch(m_aiSounds[0], 1.0f - kPitchDrift * m_fFallTime);
    Tavik_Sound_System::SetSoundPitch(m_aiSounds[1], 1.0f - kPitchDrift * m_fFallTime);
}
