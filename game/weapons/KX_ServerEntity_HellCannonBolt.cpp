/*
 * Flies a bolt under gravity and ends it in a single explosion. Impact, the lifetime running out
 * and the fall limit checked in Update all meet in TimerReachedZero, whose destroyed test lets
 * only the first of them explode.
 */
#include "game/weapons/KX_ServerEntity_HellCannonBolt.h"

#include "engine/physics/Tavik_Dynamic_Object.h"
#include "game/core/KX_Damage_System.h"
#include "game/weapons/KX_MachineProjectiles.h"

const KX_DamageBlock KX_ServerEntity_HellCannonBolt::s_xDamage(0.0f, 75.0f, 1.0f, 0.0f, 0.0f);

KX_ServerEntity_HellCannonBolt::KX_ServerEntity_HellCannonBolt(uint32_t guid)
    : Tavik_Entity_Server(guid), Tavik_ServerEntity_PhysicalObject(-1), KX_ServerEntity_Projectile(guid, kClassification) {
    m_fTimer = kLifetime;
    m_fReferenceHeight = GetPosition().y;
    if (m_pxDynamicObject != nullptr) {
        m_pxDynamicObject->AddFlags(Tavik_Dynamic_Object::FLAG_GRAVITY);
    }
    SetBBIndex(kBox);
}

KX_ServerEntity_HellCannonBolt::~KX_ServerEntity_HellCannonBolt() = default;

void KX_ServerEntity_HellCannonBolt::Update() {
    // With y pointing down, a larger y is lower: from reference height 0, a bolt at y = 50 flies
    // on and one at 50.5 explodes. The return then skips the projectile's update for a bolt that
    // is already destroyed.
    if (GetPosition().y - m_fReferenceHeight > kFallLimit) {
        TimerReachedZero();
        return;
    }
    KX_ServerEntity_Projectile::Update();
}

void KX_ServerEntity_HellCannonBolt::TimerReachedZero() {
    if (IsDestroyed()) {
        return;
    }
    SetThisAndClientsAsDestroyed();
    const Tavik_Vector_3 position = GetPosition();
    machine_projectiles::ShowBlast(kExplosionEffect, position, true);
    KX_Damage_System::CreateExplosion(position, Tavik_Vector_3(0.0f, -1.0f, 0.0f), kBlastRadius, GetDamage(), 999,
                                      GetFirerGuid(), static_cast<KX_WEAPON_ID>(kWeaponID), GetGuid());
}
