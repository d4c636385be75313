/*
 * Makes the mortar round's twin through MakeTwin, runs the projectile's update before moving the
 * trail, and gives rays a predefined box to hit.
 */
#include "game/weapons/KX_ClientEntity_NPCMortar.h"

#include "game/actors/KX_BoundingBox_System.h"
#include "game/weapons/KX_ClientMachineProjectile.h"

KX_ClientEntity_NPCMortar::KX_ClientEntity_NPCMortar(const Tavik_Message& message)
    : KX_ClientEntity_Projectile(message, kClassification) {}

KX_ClientEntity_NPCMortar::~KX_ClientEntity_NPCMortar() = default;

KX_ClientEntity_NPCMortar* KX_ClientEntity_NPCMortar::Create(const Tavik_Message* message) {
    return client_machine_projectiles::MakeTwin<KX_ClientEntity_NPCMortar>(message);
}

void KX_ClientEntity_NPCMortar::Update() {
    // Runs first, so that the trail is given the position and orientation it leaves.
    KX_ClientEntity_Projectile::Update();
    m_xTrail.Ride(GetCurrentPosition(), GetCurrentOrientation());
}

const Tavik_Collision_Object* KX_ClientEntity_NPCMortar::GetLOSTestBBOverride() const {
    return KX_BoundingBox_System::GetDynamicBoundingBox(kRayTestBox, 0, 999);
}
