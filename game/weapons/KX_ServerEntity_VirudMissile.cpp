/*
 * Flies a blast projectile without gravity and gathers the ways its flight can end into one
 * explosion. Contact and the lifetime timer both arrive at TimerReachedZero, which marks the
 * missile destroyed, probes for what it struck and passes the blast to the damage system. The
 * firer's guid steers two decisions: whose damage messages are ignored, and which damage block the
 * blast carries.
 */
#include "game/weapons/KX_ServerEntity_VirudMissile.h"

#include "engine/physics/Tavik_Dynamic_Object.h"
#include "game/core/KX_Connection.h"
#include "game/core/KX_Damage_System.h"
#include "game/core/KX_Msg_Damage.h"
#include "game/vehicles/KX_ServerVehicle_AttackVirud.h"
#include "game/weapons/KX_MachineProjectiles.h"

const KX_DamageBlock KX_ServerEntity_VirudMissile::xNORMAL_DAMAGE(0.0f, 150.0f, 0.0f, 0.0f, 0.0f);
const KX_DamageBlock KX_ServerEntity_VirudMissile::xWAVENPC_DAMAGE(0.0f, 250.0f, 0.0f, 0.0f, 0.0f);

KX_ServerEntity_VirudMissile::KX_ServerEntity_VirudMissile(uint32_t guid)
    : Tavik_Entity_Server(guid), Tavik_ServerEntity_PhysicalObject(-1), KX_ServerEntity_Projectile(guid, kClassification) {
    SetShapeHash(0);
    SetSkinHash(kSkin);
    m_uAnimationHash = kAnimation;
    ResetCollisionObject();
    SetBBIndex(kBox);
    m_xSpinVelocity = Tavik_Vector_3(0.0f, 0.0f, kRollRate);
    m_fTimer = kLifetime;
    if (m_pxDynamicObject != nullptr) {
        m_pxDynamicObject->ClearFlags(Tavik_Dynamic_Object::FLAG_GRAVITY);
    }
}

KX_ServerEntity_VirudMissile::~KX_ServerEntity_VirudMissile() = default;

void KX_ServerEntity_VirudMissile::TakeDamageByMessage(const KX_Msg_Damage* message) {
    // A null message has no attacker to compare, so it is not filtered here and goes on to the
    // base handler.
    if (message != nullptr && message->m_uAttackerGuid == GetFirerGuid()) {
        return;
    }
    KX_ServerEntity_PhysicalObject::TakeDamageByMessage(message);
}

// The firer is looked up at the moment of the call, so a missile whose dropship is no longer found
// when it explodes carries the 250 block.
const KX_DamageBlock& KX_ServerEntity_VirudMissile::GetDamage() const {
    // A live attack dropship's missiles hit for less than the scripted wave dropships' do.
    return KX_ServerVehicle_AttackVirud::FindAttackVirud(GetFirerGuid()) != nullptr ? xNORMAL_DAMAGE : xWAVENPC_DAMAGE;
}

void KX_ServerEntity_VirudMissile::TimerReachedZero() {
    if (IsDestroyed()) {
        return;
    }
    // Marked before the blast is dealt, so a call that comes back in during the explosion stops at
    // the check above.
    SetThisAndClientsAsDestroyed();
    const Tavik_Vector_3 position = GetPosition();
    const uint32_t directlyHit = machine_projectiles::ProbeAlongFacing(*this, kProbeBack, kProbeLength, 999);
    KX_Connection::Log(0x1, u"Virud missile %u from %u explodes at (%.2f, %.2f, %.2f)", GetGuid(), GetFirerGuid(),
                       position.x, position.y, position.z);
    machine_projectiles::ShowBlast(kExplosionEffect, position, false);
    KX_Damage_System::CreateExplosion(position, Tavik_Vector_3(0.0f, -1.0f, 0.0f), kBlastRadius, GetDamage(),
                                      directlyHit, GetFirerGuid(), static_cast<KX_WEAPON_ID>(kWeaponID), GetGuid());
}
