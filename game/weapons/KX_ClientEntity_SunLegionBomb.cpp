/*
 * Carries a trail along with the bomb. The projectile's own update runs first, so the age is
 * counted, and the trail is then placed where that update leaves the bomb. Creation is left to
 * MakeTwin, and rays get a predefined box.
 */
#include "game/weapons/KX_ClientEntity_SunLegionBomb.h"

#include "game/actors/KX_BoundingBox_System.h"
#include "game/weapons/KX_ClientMachineProjectile.h"

KX_ClientEntity_SunLegionBomb::KX_ClientEntity_SunLegionBomb(const Tavik_Message& message)
    : KX_ClientEntity_Projectile(message, kClassification) {}

KX_ClientEntity_SunLegionBomb::~KX_ClientEntity_SunLegionBomb() = default;

KX_ClientEntity_SunLegionBomb* KX_ClientEntity_SunLegionBomb::Create(const Tavik_Message* message) {
    return client_machine_projectiles::MakeTwin<KX_ClientEntity_SunLegionBomb>(message);
}

void KX_ClientEntity_SunLegionBomb::Update() {
    KX_ClientEntity_Projectile::Update();
    m_xTrail.Ride(GetCurrentPosition(), GetCurrentOrientation().Transposed());
}

const Tavik_Collision_Object* KX_ClientEntity_SunLegionBomb::GetLOSTestBBOverride() const {
    return KX_BoundingBox_System::GetDynamicBoundingBox(kRayTestBox, 0, 999);
}
