/*
 * Turns the player's movement events into general-slot sounds. The movement flags and reference
 * speed must be set before the events arrive, because the volume is worked out at the moment a
 * sound starts.
 */
#include "game/actors/KX_ClientActor_Sounds_Tolvo.h"

#include <cmath>

#include "game/core/KX_Material_System.h"

Tavik_Sound_ID KX_ClientActor_Sounds_Tolvo::GetHurtSID() { return 1500 + DrawBelow(4); }

Tavik_Sound_ID KX_ClientActor_Sounds_Tolvo::GetDeathSID(KX_WEAPON_ID /*weapon*/, bool /*headHit*/) {
    return 1504 + DrawBelow(2);
}

void KX_ClientActor_Sounds_Tolvo::PlayFootstepSound(short material) {
    float volume = 1.0f;
    if ((m_ucMovementFlags & kMovementFollowSpeed) != 0) {
        const Tavik_Vector_3& velocity = GetVelocity();
        // Only x and z count, so rising or falling does not make a step louder.
        const float speed = std::sqrt(velocity.x * velocity.x + velocity.z * velocity.z);
        // A reference speed of 0 would divide to infinity or NaN: such steps play at full volume.
        volume = m_fReferenceSpeed > 0.0f ? speed / m_fReferenceSpeed : 1.0f;
        // Clamps the ratio to 0.1 to 1.0: speed 3 against a reference of 6 gives 0.5, and speed 9
        // gives 1.0.
        if (volume <= kMinimumFootstepVolume) {
            volume = kMinimumFootstepVolume;
        }
        if (volume >= 1.0f) {
            volume = 1.0f;
        }
    }
    // Halving comes after the clamp, so the floor is applied again: 0.5 becomes 0.25, but 0.15
    // becomes 0.075 and is raised to 0.1.
    if (IsQuiet()) {
        volume = 0.5f * volume;
        if (volume < kMinimumFootstepVolume) {
            volume = kMinimumFootstepVolume;
        }
    }
    // The pitch is drawn before the material's footstep id.
    const float pitch = 0.9f + 0.2f * DrawFraction();
    const Tavik_Sound_ID id = static_cast<Tavik_Sound_ID>(KX_Material_System::GetFootStepSoundFromMaterialID(material));
    PlayGeneralSound(id, volume, false, pitch);
    // The rattle is a second general sound, so one step can take two slots. It shares the step's
    // volume but keeps its own pitch.
    PlayGeneralSound(kGearSID + DrawBelow(4), volume, false, 1.0f);
}

void KX_ClientActor_Sounds_Tolvo::PlayBodyFallSound() { PlayGeneralSound(kBodyFallSID, 0.5f, false, 1.0f); }

void KX_ClientActor_Sounds_Tolvo::PlayFloorScuffSound() { PlayGeneralSound(kFloorScuffSID, 0.5f, false, 1.0f); }

void KX_ClientActor_Sounds_Tolvo::PlayMovementJangleSound() {
    const Tavik_Sound_ID id = kGearSID + DrawBelow(4);
    PlayGeneralSound(id, GetGruntVolume(), false, 1.0f);
}

void KX_ClientActor_Sounds_Tolvo::PlayGruntJumpSound() {
    const Tavik_Sound_ID id = kGruntJumpSID + DrawBelow(4);
    PlayGeneralSound(id, GetGruntVolume(), false, 1.0f);
}

void KX_ClientActor_Sounds_Tolvo::PlayGruntLandSound() {
    const Tavik_Sound_ID id = kGruntLandSID + DrawBelow(4);
    PlayGeneralSound(id, GetGruntVolume(), false, 1.0f);
}
