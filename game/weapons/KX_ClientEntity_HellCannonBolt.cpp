/*
 * Makes the bolt's twin through the shared MakeTwin helper and moves its trail each time it is
 * updated.
 */
#include "game/weapons/KX_ClientEntity_HellCannonBolt.h"

#include "game/weapons/KX_ClientMachineProjectile.h"

KX_ClientEntity_HellCannonBolt::KX_ClientEntity_HellCannonBolt(const Tavik_Message& message)
    : KX_ClientEntity_Projectile(message, kClassification) {}

KX_ClientEntity_HellCannonBolt::~KX_ClientEntity_HellCannonBolt() = default;

KX_ClientEntity_HellCannonBolt* KX_ClientEntity_HellCannonBolt::Create(const Tavik_Message* message) {
    return client_machine_projectiles::MakeTwin<KX_ClientEntity_HellCannonBolt>(message);
}

// The projectile's Update is not called, so m_fAge, which HandleMessage's bounce test reads, does
// not grow here.
void KX_ClientEntity_HellCannonBolt::Update() {
    m_xTrail.Ride(GetCurrentPosition(), GetCurrentOrientation());
}
