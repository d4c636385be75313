/*
 * Keeps a particle trail and a looping sound on a client projectile, and sets the sound's pitch
 * from its vertical speed. The update creates whichever of the two is unset and otherwise moves
 * it, and the destructor releases what is held. The two ids have different unset values, 0 for the
 * effect and -1 for the sound, so the tests must not be swapped.
 */
#include "game/weapons/KX_ClientEntity_ZovadazBolt.h"

#include <algorithm>
#include <cmath>

#include "engine/fx/Tavik_PFX_Entity_Effect.h"
#include "engine/fx/Tavik_PFX_System.h"
#include "engine/sound/Tavik_Sound_System.h"
#include "game/actors/KX_BoundingBox_System.h"
#include "game/weapons/KX_ClientMachineProjectile.h"

KX_ClientEntity_ZovadazBolt::KX_ClientEntity_ZovadazBolt(const Tavik_Message& message)
    : KX_ClientEntity_Projectile(message, kClassification) {}

KX_ClientEntity_ZovadazBolt::~KX_ClientEntity_ZovadazBolt() {
    if (m_uTrailEffect != 0) {
        // The trail is held by id, not by pointer, and the lookup can come back null, in which
        // case there is nothing left to stop.
        if (Tavik_PFX_Entity_Effect* const trail = Tavik_PFX_System::s_xHandler.GetEffect(m_uTrailEffect)) {
            trail->Stop(false);
        }
    }
    if (m_iFlightSound != -1) {
        Tavik_Sound_System::DestroySound(m_iFlightSound);
    }
}

KX_ClientEntity_ZovadazBolt* KX_ClientEntity_ZovadazBolt::Create(const Tavik_Message* message) {
    return client_machine_projectiles::MakeTwin<KX_ClientEntity_ZovadazBolt>(message);
}

float KX_ClientEntity_ZovadazBolt::PitchForVerticalSpeed(float verticalSpeed) {
    // Climbing and falling sound alike because the sign is dropped. At 20 units a second the pitch
    // is 0.85 + 0.15 = 1.0; at 80 the sum is 1.45 and is held at 1.25.
    return std::clamp(kLowPitch + kPitchPerSpeed * std::fabs(verticalSpeed), kLowPitch, kHighPitch);
}

void KX_ClientEntity_ZovadazBolt::Update() {
    const Tavik_Vector_3 position = GetCurrentPosition();
    const Tavik_Matrix_3x3 orientation = GetCurrentOrientation();
    if (m_uTrailEffect == 0) {
        m_uTrailEffect = Tavik_PFX_Entity_Effect::Create(position, orientation, kTrailEffect, nullptr, kTrailFlags);
    }
    // The update that starts the sound leaves its pitch alone; the pitch is first set on the next
    // update, through the else branch.
    if (m_iFlightSound == -1) {
        m_iFlightSound = Tavik_Sound_System::PlayLoopingSound(kFlightSound, &position, -1.0f, -1.0f);
    } else {
        Tavik_Sound_System::SetSoundPosition(m_iFlightSound, position, Tavik_Sound_System::s_b3dSoundEQDefault);
        Tavik_Vector_3 velocity;
        GetCurrentVelocity(velocity);
        Tavik_Sound_System::SetSoundPitch(m_iFlightSound, PitchForVerticalSpeed(velocity.y));
    }
    if (m_uTrailEffect != 0) {
        if (Tavik_PFX_Entity_Effect* const trail = Tavik_PFX_System::s_xHandler.GetEffect(m_uTrailEffect)) {
            trail->SetPosition(position, orientation, false);
        }
    }
}

const Tavik_Collision_Object* KX_ClientEntity_ZovadazBolt::GetLOSTestBBOverride() const {
    return KX_BoundingBox_System::GetDynamicBoundingBox(kRayTestBox, 0, 999);
}
