/*
 * Launches a mortar round on a computed arc and explodes it once. OnLaunch gives the target to
 * SolveLob and overwrites the launch velocity with the result; impact or the timer then leads to
 * TimerReachedZero, which looks for a direct hit before dealing the blast. The target must be set
 * before launch, or the round aims at the world origin.
 */
#include "game/weapons/KX_ServerEntity_NPCMortar.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/Tavik_Dynamic_Object.h"
#include "engine/physics/Tavik_Dynamics_System.h"
#include "engine/render/Tavik_Shape_System.h"
#include "game/core/KX_Damage_System.h"
#include "game/weapons/KX_MachineProjectiles.h"

const KX_DamageBlock KX_ServerEntity_NPCMortar::s_xDamage(0.0f, 50.0f, 0.0f, 0.0f, 0.0f);

KX_ServerEntity_NPCMortar::KX_ServerEntity_NPCMortar(uint32_t guid)
    : Tavik_Entity_Server(guid), Tavik_ServerEntity_PhysicalObject(-1), KX_ServerEntity_Projectile(guid, kClassification) {
    // Only the skinned form needs the rest animation; a loaded shape takes neither skin nor
    // animation.
    if (Tavik_Shape_System::s_xHandler.GetDataByHash(kModel) != nullptr) {
        SetSkinHash(0);
        SetShapeHash(kModel);
        m_uAnimationHash = 0;
    } else {
        SetShapeHash(0);
        SetSkinHash(kModel);
        m_uAnimationHash = machine_projectiles::kStandardRestAnim;
    }
    ResetCollisionObject();
    SetBBIndex(kBox);
    if (m_pxDynamicObject != nullptr) {
        m_pxDynamicObject->AddFlags(Tavik_Dynamic_Object::FLAG_GRAVITY | Tavik_Dynamic_Object::FLAG_IGNORE_OBJECTS);
    }
    m_fTimer = kLifetime;
}

KX_ServerEntity_NPCMortar::~KX_ServerEntity_NPCMortar() = default;

Tavik_Vector_3 KX_ServerEntity_NPCMortar::SolveLob(const Tavik_Vector_3& from, const Tavik_Vector_3& to) {
    const Tavik_Vector_3 offset = to - from;
    const Tavik_Vector_3 flat(offset.x, 0.0f, offset.z);
    const float horizontal = flat.Length();
    float speed = 0.5f * offset.Length();
    float elevation = 0.0f;
    bool found = Tavik_Dynamics_System::GetRequiredElevation(elevation, horizontal, offset.y, speed);
    while (!found && speed < kMaxLaunchSpeed) {
        // The clamp makes the last try fall exactly on the ceiling, which also ends the loop: a
        // target 96 away starts at 48 and is next tried at 50, not 50.5.
        speed = std::min(speed + kSpeedStep, kMaxLaunchSpeed);
        found = Tavik_Dynamics_System::GetRequiredElevation(elevation, horizontal, offset.y, speed);
    }
    // The tangent is the climb per unit of horizontal travel, negated below because y points down.
    // At 45 degrees it is 1, so after normalising about 0.71 of the speed goes across and 0.71 up.
    const float rise = found ? std::tan(elevation) : 1.0f;
    const Tavik_Vector_3 across = machine_projectiles::Unit(flat);
    return machine_projectiles::Unit(Tavik_Vector_3(across.x, -rise, across.z)) * speed;
}

void KX_ServerEntity_NPCMortar::OnLaunch() {
    const Tavik_Vector_3 velocity = SolveLob(GetPosition(), m_xTargetPosition);
    SetLinImpulse(velocity);
    // Both stored velocities are replaced, so neither keeps the one the round was launched with.
    m_xVelocity = velocity;
    m_xPreviousVelocity = velocity;
}

void KX_ServerEntity_NPCMortar::TimerReachedZero() {
    if (IsDestroyed()) {
        return;
    }
    SetThisAndClientsAsDestroyed();
    if (m_pxDynamicObject != nullptr) {
        m_pxDynamicObject->AddFlags(Tavik_Dynamic_Object::FLAG_INACTIVE);
    }
    const Tavik_Vector_3 position = GetPosition();
    // ProcessImpact is not told what was struck, so the entity hit directly is sought along the
    // round's facing. The probe runs when the timer ends the flight too.
    const uint32_t directlyHit = machine_projectiles::ProbeAlongFacing(*this, kProbeBack, kProbeLength, 999);
    machine_projectiles::ShowBlast(kExplosionEffect, position, true);
    // The direct hit's damage message carries the downward direction, as the other explosive rounds'.
    KX_Damage_System::CreateExplosion(position, Tavik_Vector_3(0.0f, -1.0f, 0.0f), kBlastRadius, s_xDamage, directlyHit,
                                      GetFirerGuid(), static_cast<KX_WEAPON_ID>(kWeaponID), GetGuid());
}
