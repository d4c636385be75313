/*
 * Homes a bolt on the simple vehicle by bending its heading a little each frame while keeping its
 * speed constant. Update takes the firer's miss flag once, works out the new velocity, applies it
 * by hand or through the body depending on the elapsed time, and then runs the shared projectile
 * update before testing for arrival or old age.
 */
#include "game/weapons/KX_ServerEntity_VirudSeekingZovadazBolt.h"

#include "engine/core/Tavik_Timers.h"
#include "engine/physics/Tavik_Dynamic_Object.h"
#include "game/weapons/KX_MachineProjectiles.h"
#include "game/weapons/KX_ProjectileVehicleLinks.h"

KX_ServerEntity_VirudSeekingZovadazBolt::KX_ServerEntity_VirudSeekingZovadazBolt(uint32_t guid)
    : Tavik_Entity_Server(guid), Tavik_ServerEntity_PhysicalObject(-1),
      KX_ServerEntity_TrainSeekingZovadazBolt(guid, kClassification), m_xMissOffset(machine_projectiles::MissOffset()) {
    if (m_pxDynamicObject != nullptr) {
        m_pxDynamicObject->ClearFlags(Tavik_Dynamic_Object::FLAG_GRAVITY);
    }
}

KX_ServerEntity_VirudSeekingZovadazBolt::~KX_ServerEntity_VirudSeekingZovadazBolt() = default;

void KX_ServerEntity_VirudSeekingZovadazBolt::Update() {
    // The constructor receives only a guid and so cannot ask the firer; the flag is copied on the
    // first update and kept from then on.
    if (m_ucLaunched == 0) {
        CopyFirersShootToMiss();
        m_ucLaunched = 1;
    }
    const float step = Tavik_Timers::GetGameTimeSlice();
    m_fElapsed += step;
    Tavik_Vector_3 target(0.0f, 0.0f, 0.0f);
    if (KX_ProjectileVehicleLinks::HasSimpleVehicle() &&
        KX_ProjectileVehicleLinks::Get().m_pfnSimpleVehicleActorPosition(target) && m_ucShootToMiss != 0) {
        target = target + m_xMissOffset;
    }
    const Tavik_Vector_3 toTarget = machine_projectiles::Unit(target - GetPosition());
    // With a step of 1/60 s the pull is 6 x 1/60 = 0.1: a heading of (1, 0, 0) and a target along
    // z sum to (1, 0, 0.1), a turn of about 5.7 degrees, which is then scaled back to speed 10.
    const Tavik_Vector_3 velocity =
        machine_projectiles::Unit(machine_projectiles::Unit(m_xVelocity) + toTarget * (kSteeringGain * step)) * kSpeed;
    if (m_fElapsed >= kFrozenTime) {
        SetFrozen(false);
        SetLinImpulse(velocity);
    } else {
        SetFrozen(true);
        SetPosition(GetPosition() + velocity * step);
    }
    // The qualified call goes past the direct base's own Update, so the homing above is what
    // decides the path.
    KX_ServerEntity_Projectile::Update();
    if (IsDestroyed()) {
        return;
    }
    // Without a timer of its own a bolt that misses everything would fly for ever.
    if ((target - GetPosition()).LengthSquared() < kArrivalSquared || m_fElapsed >= kLifetime) {
        TimerReachedZero();
    }
}
