/*
 * Times a falling bomb to meet a moving train. OnLaunch asks for the aim point now, derives the
 * fall time from the height between them, asks again for the aim point that far ahead, and sets
 * the sideways velocity and the timer to match. The fall itself stays with the base Update, so
 * FallTime has to model the same acceleration and speed limit. TimerReachedZero adds the train's
 * damage to the base burst, while a bomb shot down gets the burst alone.
 */
#include "game/weapons/KX_ServerEntity_TrainSeekingSunLegionBomb.h"

#include <cmath>

#include "engine/physics/Tavik_Dynamic_Object.h"
#include "game/weapons/KX_MachineProjectiles.h"
#include "game/weapons/KX_ProjectileVehicleLinks.h"

KX_ServerEntity_TrainSeekingSunLegionBomb::KX_ServerEntity_TrainSeekingSunLegionBomb(uint32_t guid)
    : Tavik_Entity_Server(guid), Tavik_ServerEntity_PhysicalObject(-1),
      KX_ServerEntity_SunLegionBomb(guid, kClassification, 3.0f, 5.0f) {}

KX_ServerEntity_TrainSeekingSunLegionBomb::~KX_ServerEntity_TrainSeekingSunLegionBomb() = default;

float KX_ServerEntity_TrainSeekingSunLegionBomb::FallTime(float dropHeight, float acceleration, float maxSpeed) {
    // Written as negated comparisons so that a NaN also returns 0.
    if (!(dropHeight > 0.0f) || !(acceleration > 0.0f) || !(maxSpeed > 0.0f)) {
        return 0.0f;
    }
    const float timeToFullSpeed = maxSpeed / acceleration;
    const float fallenMeanwhile = 0.5f * acceleration * timeToFullSpeed * timeToFullSpeed;
    // With acceleration 3 and limit 5, full speed comes after 1.67 s and 4.17 units. A drop of 20
    // leaves 15.83 units at speed 5, 4.83 s in all; a drop of 1.5 never reaches full speed and
    // takes sqrt(1.5 / 1.5) = 1 s.
    if (fallenMeanwhile < dropHeight) {
        return timeToFullSpeed + (dropHeight - fallenMeanwhile) / maxSpeed;
    }
    const float squared = dropHeight / (0.5f * acceleration);
    return squared > 1.0e-15f ? std::sqrt(squared) : 0.0f;
}

void KX_ServerEntity_TrainSeekingSunLegionBomb::OnLaunch() {
    const KX_ProjectileVehicleLinks& links = KX_ProjectileVehicleLinks::Get();
    Tavik_Vector_3 aimNow;
    if (!KX_ProjectileVehicleLinks::HasSimpleVehicle() || !links.m_pfnBombTargetPosAtTimeOffset(aimNow, 0.0f)) {
        return;
    }
    const Tavik_Vector_3 start = GetPosition();
    const float fallTime = FallTime(aimNow.y - start.y, m_fFallAcceleration, m_fMaxFallSpeed);
    if (!(fallTime > 0.0f)) {
        // Level with or below the aim point there is no fall to time: no sideways velocity (it would be a
        // division by zero), and the bomb bursts on its next update.
        m_bBurstNextUpdate = true;
        return;
    }
    Tavik_Vector_3 aimThen = aimNow;
    links.m_pfnBombTargetPosAtTimeOffset(aimThen, fallTime);
    Tavik_Vector_3 sideways = (aimThen - start) * (1.0f / fallTime);
    // The vertical part is dropped because the base Update builds the fall speed from its own
    // acceleration.
    sideways.y = 0.0f;
    if (m_pxDynamicObject != nullptr) {
        m_pxDynamicObject->SetLinVelocity(sideways);
    }
    m_fTimer = fallTime;
}

void KX_ServerEntity_TrainSeekingSunLegionBomb::Update() {
    if (m_bBurstNextUpdate) {
        TimerReachedZero();
        return;
    }
    KX_ServerEntity_SunLegionBomb::Update();
}

void KX_ServerEntity_TrainSeekingSunLegionBomb::TimerReachedZero() {
    const uint32_t vehicle = KX_ProjectileVehicleLinks::SimpleVehicleGuid();
    // Without the train the bomb still bursts like the base kind, so none is left lying where it landed.
    if (!Burst() || vehicle == 999) {
        return;
    }
    machine_projectiles::SendVehicleDamage(vehicle, GetGuid(), kTrainDamage, GetFirerGuid(), 0,
                                           Tavik_Vector_3(0.0f, 0.0f, 0.0f), Tavik_Vector_3(0.0f, 0.0f, 0.0f));
}

void KX_ServerEntity_TrainSeekingSunLegionBomb::MakeDeadByMessage(const KX_Msg_Damage* message) {
    KX_ServerEntity_PhysicalObject::MakeDeadByMessage(message);
    // Burst is called directly because TimerReachedZero would also damage the train.
    Burst();
}
