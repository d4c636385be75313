/*
 * Makes the client twin of a mortar shell from a projectile update, sounds its launch and keeps a
 * trail on it. Create reads the update's position before it makes the object, because the
 * constructor plays the sound there, and starts the twin from the same message afterwards.
 */
#include "game/weapons/KX_ClientEntity_BoatMortarShell.h"

#include <new>

#include "engine/sound/Tavik_Sound_System.h"
#include "game/actors/KX_BoundingBox_System.h"
#include "game/weapons/KX_ClientMachineProjectile.h"

KX_ClientEntity_BoatMortarShell::KX_ClientEntity_BoatMortarShell(const Tavik_Message& message,
                                                                 const Tavik_Vector_3& launchPosition)
    : KX_ClientEntity_Projectile(message, kClassification) {
    Tavik_Sound_System::PlayOneShotSound(kLaunchSound, &launchPosition, kLaunchSoundRadius, -1.0f, 1.0f, 1.0f);
}

KX_ClientEntity_BoatMortarShell::~KX_ClientEntity_BoatMortarShell() = default;

KX_ClientEntity_BoatMortarShell* KX_ClientEntity_BoatMortarShell::Create(const Tavik_Message* message) {
    KX_Msg_Projectile_ClientUpdate update;
    if (!client_machine_projectiles::IsWholeUpdate(message) || !Tavik_MessageData::Read(*message, update)) {
        return nullptr;
    }
    auto* const shell = new (std::nothrow) KX_ClientEntity_BoatMortarShell(*message, update.m_xPhysical.m_xPosition);
    if (shell != nullptr) {
        shell->StartFromMessage(*message);
    }
    return shell;
}

void KX_ClientEntity_BoatMortarShell::Update() {
    KX_ClientEntity_Projectile::Update();
    // Comes after the base update, so the trail takes the position that update left.
    m_xTrail.Ride(GetCurrentPosition(), GetCurrentOrientation());
}

const Tavik_Collision_Object* KX_ClientEntity_BoatMortarShell::GetLOSTestBBOverride() const {
    // A box here sends LOSTest down its own ray-against-box path; null would fall back to the
    // physical object's test.
    return KX_BoundingBox_System::GetDynamicBoundingBox(kRayTestBox, 0, 999);
}
