/*
 * Carries a bomb from its construction to its burst. Update runs the projectile base first, then
 * either ends the bomb on a recorded contact or grows the fall speed and turns the nose along the
 * path. Contact goes through the virtual TimerReachedZero, so a derived bomb's own ending runs
 * there too. Burst reports whether this call ended the bomb, which lets a derived kind add its
 * damage once.
 */
#include "game/weapons/KX_ServerEntity_SunLegionBomb.h"

#include <algorithm>

#include "engine/core/Tavik_Timers.h"
#include "engine/physics/Tavik_Dynamic_Object.h"
#include "game/weapons/KX_MachineProjectiles.h"

KX_ServerEntity_SunLegionBomb::KX_ServerEntity_SunLegionBomb(uint32_t guid, uint16_t classification,
                                                             float fallAcceleration, float maxFallSpeed)
    : Tavik_Entity_Server(guid), Tavik_ServerEntity_PhysicalObject(-1), KX_ServerEntity_Projectile(guid, classification),
      m_fFallAcceleration(fallAcceleration), m_fMaxFallSpeed(maxFallSpeed) {
    SetDamageable(true);
    SetShapeHash(0);
    SetSkinHash(kSkin);
    m_uAnimationHash = machine_projectiles::kStandardRestAnim;
    ResetCollisionObject();
    SetBBIndex(kBox);
    SetHealth(1.0f);
    if (m_pxDynamicObject != nullptr) {
        // Update works out the fall itself; gravity left on would add to it.
        m_pxDynamicObject->ClearFlags(Tavik_Dynamic_Object::FLAG_GRAVITY);
        m_pxDynamicObject->AddFlags(Tavik_Dynamic_Object::FLAG_IGNORE_OBJECTS);
    }
}

KX_ServerEntity_SunLegionBomb::~KX_ServerEntity_SunLegionBomb() = default;

void KX_ServerEntity_SunLegionBomb::Update() {
    KX_ServerEntity_Projectile::Update();
    if (IsDestroyed() || m_pxDynamicObject == nullptr) {
        return;
    }
    if (m_pxDynamicObject->HasFlags(Tavik_Dynamic_Object::FLAG_COLLIDED)) {
        TimerReachedZero();
        return;
    }
    Tavik_Vector_3 impulse = m_pxDynamicObject->GetLinImpulse();
    // y points down, so falling is positive. With acceleration 3 and limit 5, a 0.1 s step takes
    // 4.9 to 5.2, cut to 5; x and z keep their launch values.
    impulse.y = std::min(impulse.y + m_fFallAcceleration * Tavik_Timers::GetGameTimeSlice(), m_fMaxFallSpeed);
    SetLinImpulse(impulse);
    machine_projectiles::FaceDirection(*this, m_xVelocity);
}

bool KX_ServerEntity_SunLegionBomb::Burst() {
    if (IsDestroyed()) {
        return false;
    }
    machine_projectiles::ShowBlast(kBurstEffect, GetPosition(), true);
    SetThisAndClientsAsDestroyed();
    return true;
}

void KX_ServerEntity_SunLegionBomb::TimerReachedZero() { Burst(); }
