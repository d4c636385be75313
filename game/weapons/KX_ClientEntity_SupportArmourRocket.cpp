/*
 * Keeps a trail and a looping handle to one flight sound at the rocket's position. Update does not
 * call the projectile's own, so the age is not counted here. MakeTwin does the building, and
 * Create adds only a log entry for a rocket that was really made.
 */
#include "game/weapons/KX_ClientEntity_SupportArmourRocket.h"

#include "engine/sound/Tavik_Sound_System.h"
#include "game/core/KX_Connection.h"
#include "game/actors/KX_BoundingBox_System.h"
#include "game/weapons/KX_ClientMachineProjectile.h"

KX_ClientEntity_SupportArmourRocket::KX_ClientEntity_SupportArmourRocket(const Tavik_Message& message)
    : KX_ClientEntity_Projectile(message, kClassification) {}

KX_ClientEntity_SupportArmourRocket::~KX_ClientEntity_SupportArmourRocket() {
    // -1 means no sound was ever made. The trail is left to m_xTrail, a member destroyed after
    // this body.
    if (m_iFlightSound != -1) {
        Tavik_Sound_System::DestroySound(m_iFlightSound);
    }
}

KX_ClientEntity_SupportArmourRocket* KX_ClientEntity_SupportArmourRocket::Create(const Tavik_Message* message) {
    KX_ClientEntity_SupportArmourRocket* const rocket =
        client_machine_projectiles::MakeTwin<KX_ClientEntity_SupportArmourRocket>(message);
    if (rocket != nullptr) {
        KX_Connection::Log(0x1, u"Support-armour rocket %u appears on the client", rocket->GetGuid());
    }
    return rocket;
}

void KX_ClientEntity_SupportArmourRocket::Update() {
    const Tavik_Vector_3 position = GetCurrentPosition();
    m_xTrail.Ride(position, GetCurrentOrientation().Transposed());
    // While creation fails the handle stays -1, so each update tries again. A new sound already
    // has its position; only later updates need to move it.
    if (m_iFlightSound == -1) {
        m_iFlightSound = Tavik_Sound_System::Create3dSound(kFlightSound, &position, -1.0f, -1.0f);
        if (m_iFlightSound != -1) {
            Tavik_Sound_System::PlaySound(m_iFlightSound, false);
        }
    } else {
        Tavik_Sound_System::SetSoundPosition(m_iFlightSound, position, Tavik_Sound_System::s_b3dSoundEQDefault);
    }
}

const Tavik_Collision_Object* KX_ClientEntity_SupportArmourRocket::GetLOSTestBBOverride() const {
    return KX_BoundingBox_System::GetDynamicBoundingBox(kRayTestBox, 0, 999);
}
