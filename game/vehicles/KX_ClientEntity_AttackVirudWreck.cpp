/*
 * Adds a second smoke trail and three looping sounds to the common vehicle wreck. Update does all
 * the work: it advances a ramp from 0 to 1, places the trail at its marker, starts or moves the
 * sounds and bends their pitch by the ramp. Trail and sounds are created on the first update that
 * can do so and are given up in the destructor.
 */
#include "game/vehicles/KX_ClientEntity_AttackVirudWreck.h"

#include <algorithm>

#include "engine/core/Tavik_Timers.h"
#include "engine/fx/Tavik_PFX_Entity_Effect.h"
#include "engine/fx/Tavik_PFX_System.h"
#include "engine/sound/Tavik_Sound_System.h"

KX_ClientEntity_AttackVirudWreck::KX_ClientEntity_AttackVirudWreck(const Tavik_Message& message)
    : KX_ClientEntity_VehicleWreck(message, kTrailTemplateHash, kTrailMarkerHash) {}

KX_ClientEntity_AttackVirudWreck::~KX_ClientEntity_AttackVirudWreck() {
    if (m_uSecondTrail != 0) {
        // The trail is held by ID and looked up at each use, since the effect may have ended
        // before the wreck does.
        if (Tavik_PFX_Entity_Effect* const trail = Tavik_PFX_System::s_xHandler.GetEffect(m_uSecondTrail)) {
            trail->Stop(false);
        }
    }
    for (int32_t& sound : m_aiSounds) {
        Tavik_Sound_System::DestroySound(sound);
    }
}

KX_ClientEntity_AttackVirudWreck* KX_ClientEntity_AttackVirudWreck::Create(const Tavik_Message* message) {
    return MakeFromUpdate<KX_ClientEntity_AttackVirudWreck>(message);
}

void KX_ClientEntity_AttackVirudWreck::Update() {
    KX_ClientEntity_VehicleWreck::Update();
    // At 0.5 a second the ramp is full after two seconds. Halfway, at 0.5, the pitches are 1.05
    // and 0.95; at the end they stay at 1.1 and 0.9.
    m_fPitchRamp = std::min(m_fPitchRamp + kRampRate * Tavik_Timers::GetGameTimeSlice(), 1.0f);

    Tavik_Vector_3 trailPosition;
    Tavik_Matrix_3x3 trailOrientation;
    // The model is posed first so that the marker is read from this update's pose.
    PoseModel();
    GetMarkerPlace(kSecondTrailMarkerHash, trailPosition, trailOrientation);
    // An ID of 0 means not yet created, so a failed creation is tried again next update. A trail
    // that has ended keeps its ID and is not replaced.
    if (m_uSecondTrail == 0) {
        m_uSecondTrail = Tavik_PFX_Entity_Effect::Create(trailPosition, trailOrientation, kTrailTemplateHash, nullptr,
                                                         kTrailEffectFlags);
    } else if (Tavik_PFX_Entity_Effect* const trail = Tavik_PFX_System::s_xHandler.GetEffect(m_uSecondTrail)) {
        trail->SetPosition(trailPosition, trailOrientation, false);
    }

    const Tavik_Vector_3 position = GetCurrentPosition();
    for (uint32_t index = 0; index < 3; ++index) {
        int32_t& sound = m_aiSounds[index];
        if (sound == -1) {
            sound = Tavik_Sound_System::PlayLoopingSound(kSounds[index], &position, -1.0f, -1.0f);
        } else {
            Tavik_Sound_System::SetSoundPosition(sound, position, Tavik_Sound_System::s_b3dSoundEQDefault);
        }
    }
    // The setters ignore a handle of -1, so a sound that did not start is simply left out.
    Tavik_Sound_System::SetSoundPitch(m_aiSounds[2], 1.0f + kPitchBend * m_fPitchRamp);
    Tavik_Sound_System::SetSoundPitch(m_aiSounds[0], 1.0f - kPitchBend * m_fPitchRamp);
    Tavik_Sound_System::SetSoundPitch(m_aiSounds[1], 1.0f - kPitchBend * m_fPitchRamp);
}
