/*
 * Flies a homing rocket and turns its end into one explosion. Update lets the projectile base run,
 * refreshes the target point from a live target's head, steers once the launch delay is over and
 * then faces the rocket along its velocity. Contact and the timer both end in TimerReachedZero,
 * which relies on that facing to find what was struck. The target guid also picks the damage
 * block, so it has to survive a save along with the target point.
 */
#include "game/weapons/KX_ServerEntity_SupportArmourRocket.h"

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_Maths.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/physics/Tavik_Dynamic_Object.h"
#include "game/core/KX_Connection.h"
#include "game/core/KX_Damage_System.h"
#include "game/weapons/KX_MachineProjectiles.h"

const KX_DamageBlock KX_ServerEntity_SupportArmourRocket::s_xNormalDamage(0.0f, 75.0f, 0.0f, 0.0f, 0.0f);
const KX_DamageBlock KX_ServerEntity_SupportArmourRocket::s_xWaveNPCDamage(0.0f, 250.0f, 0.0f, 0.0f, 0.0f);

namespace {
constexpr uint32_t kNoGuid = 999;
constexpr uint32_t kLogFlags = 0x1;
}  // namespace

KX_ServerEntity_SupportArmourRocket::KX_ServerEntity_SupportArmourRocket(uint32_t guid)
    : Tavik_Entity_Server(guid), Tavik_ServerEntity_PhysicalObject(-1), KX_ServerEntity_Projectile(guid, kClassification) {
    SetShapeHash(0);
    SetSkinHash(kSkin);
    m_uAnimationHash = machine_projectiles::kStandardRestAnim;
    ResetCollisionObject();
    if (m_pxDynamicObject != nullptr) {
        // Without gravity the steering alone sets the velocity, and with FLAG_IGNORE_OBJECTS
        // cleared the rocket can strike moving bodies as well.
        m_pxDynamicObject->ClearFlags(Tavik_Dynamic_Object::FLAG_GRAVITY | Tavik_Dynamic_Object::FLAG_IGNORE_OBJECTS);
    }
    SetBBIndex(kBox);
    m_xSpinVelocity = Tavik_Vector_3(0.0f, 0.0f, kRollRate);
    m_fTimer = kLifetime;
    SetHealth(1.0f);
}

KX_ServerEntity_SupportArmourRocket::~KX_ServerEntity_SupportArmourRocket() = default;

Tavik_Vector_3 KX_ServerEntity_SupportArmourRocket::Steer(const Tavik_Vector_3& heading, const Tavik_Vector_3& toTarget,
                                                          float step) {
    // The pull is added to a unit heading, so gain x step sets how sharply it turns. Heading (1,
    // 0, 0), target along z and a 0.05 s step give (1, 0, 0.3), rescaled to about (19.2, 0, 5.7).
    // A target exactly behind gives no sideways pull, so the rocket flies straight on while gain x
    // step stays below 1.
    Tavik_Vector_3 steered =
        machine_projectiles::Unit(heading) + machine_projectiles::Unit(toTarget) * (kSteeringGain * step);
    return machine_projectiles::Unit(steered) * s_fLaunchVelocity;
}

void KX_ServerEntity_SupportArmourRocket::Update() {
    KX_ServerEntity_Projectile::Update();
    if (IsDestroyed()) {
        return;
    }
    // With no target guid, the point given to SetTargetPosition stays the aim.
    if (m_uTargetGuid != kNoGuid) {
        // A target that has died or gone leaves its last head position to steer at.
        if (const KX_ServerEntity_HittableObject* const target =
                KX_ServerEntity_HittableObject::s_xList.FindObject(m_uTargetGuid)) {
            target->GetHeadPosition(m_xTargetPosition);
        }
    }
    // The timer counts down from 60, so 59.5 is reached half a second into the flight.
    if (m_fTimer < kSteeringStartTimer) {
        SetLinImpulse(Steer(m_xVelocity, m_xTargetPosition - GetPosition(), Tavik_Timers::GetGameTimeSlice()));
    }
    machine_projectiles::FaceDirection(*this, m_xVelocity);
}

void KX_ServerEntity_SupportArmourRocket::TimerReachedZero() {
    if (IsDestroyed()) {
        return;
    }
    // Marked destroyed before the damage goes out, so a call that comes back here during the
    // explosion stops at the check above.
    SetThisAndClientsAsDestroyed();
    const Tavik_Vector_3 position = GetPosition();
    const uint32_t directlyHit = machine_projectiles::ProbeAlongFacing(*this, kProbeBack, kProbeLength, kNoGuid);
    KX_Connection::Log(kLogFlags, u"Support-armour rocket %u from %u explodes at (%.2f, %.2f, %.2f)", GetGuid(),
                       GetFirerGuid(), position.x, position.y, position.z);
    machine_projectiles::ShowBlast(kExplosionEffect, position, false);
    KX_Damage_System::CreateExplosion(position, Tavik_Vector_3(0.0f, -1.0f, 0.0f), kBlastRadius, GetDamage(),
                                      directlyHit, GetFirerGuid(), static_cast<KX_WEAPON_ID>(kWeaponID), GetGuid());
}

uint32_t KX_ServerEntity_SupportArmourRocket::GetChunkBufferSize() {
    // 4 bytes for the version word, then 12 for the target position and 4 for its guid; this has
    // to match what FillInChunkBuffer writes.
    return KX_ServerEntity_Projectile::GetChunkBufferSize() + 4 + 16;
}

bool KX_ServerEntity_SupportArmourRocket::FillInChunkBuffer(Tavik_DataWriter& writer) {
    return writer.WriteU32(kSaveVersion) && WriteProjectileBlock(writer) &&
           writer.WriteVector3(m_xTargetPosition) && writer.WriteU32(m_uTargetGuid);
}

bool KX_ServerEntity_SupportArmourRocket::InitialiseFromChunkBuffer(Tavik_DataReader& reader) {
    uint32_t version = 0;
    if (!reader.ReadU32(version) || !ReadProjectileBlock(reader)) {
        reader.SetError();
        return false;
    }
    if (version != kSaveVersion) {
        return true;
    }
    // Read into locals first, so a record that breaks off here leaves the target members
    // unchanged.
    Tavik_Vector_3 target;
    uint32_t guid = kNoGuid;
    if (!reader.ReadVector3(target) || !reader.ReadU32(guid)) {
        reader.SetError();
        return false;
    }
    m_xTargetPosition = target;
    m_uTargetGuid = guid;
    return true;
}
