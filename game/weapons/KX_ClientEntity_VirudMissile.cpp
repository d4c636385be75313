/*
 * Places a trail at the missile on each update and leaves out the projectile's own update, so no
 * age is counted here.
 */
#include "game/weapons/KX_ClientEntity_VirudMissile.h"

#include "game/actors/KX_BoundingBox_System.h"
#include "game/weapons/KX_ClientMachineProjectile.h"

// The base constructor prefers the classification the message carries and falls back on
// kClassification; the assignment in the body overrides either result.
KX_ClientEntity_VirudMissile::KX_ClientEntity_VirudMissile(const Tavik_Message& message)
    : KX_ClientEntity_Projectile(message, kClassification) {
    // The seeking missile is drawn as a plain one.
    m_usClassification = kClassification;
}

KX_ClientEntity_VirudMissile::~KX_ClientEntity_VirudMissile() = default;

KX_ClientEntity_VirudMissile* KX_ClientEntity_VirudMissile::Create(const Tavik_Message* message) {
    return client_machine_projectiles::MakeTwin<KX_ClientEntity_VirudMissile>(message);
}

void KX_ClientEntity_VirudMissile::Update() {
    m_xTrail.Ride(GetCurrentPosition(), GetCurrentOrientation().Transposed());
}

const Tavik_Collision_Object* KX_ClientEntity_VirudMissile::GetLOSTestBBOverride() const {
    return KX_BoundingBox_System::GetDynamicBoundingBox(kRayTestBox, 0, 999);
}
