/*
 * Flies the shell without gravity, counts down its pass-through time and bursts it near its aim
 * point. Each update runs the projectile's own step first and measures the distance afterwards.
 * Contact and nearness both end in TimerReachedZero, which marks the shell destroyed before it
 * launches anything, so a second trigger finds nothing to do.
 */
#include "game/weapons/KX_ServerEntity_BoatMortarShell.h"

#include <cmath>

#include "engine/core/Tavik_GetHashID.h"
#include "engine/core/Tavik_Maths.h"
#include "engine/core/Tavik_Quat.h"
#include "engine/core/Tavik_Random.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/physics/Tavik_Dynamic_Object.h"
#include "engine/render/Tavik_Shape_System.h"
#include "game/core/KX_Connection.h"
#include "game/fx/KX_SpecialFX_System.h"

namespace {
constexpr int32_t kShellBox = 4;
constexpr uint16_t kEffectFlags = 0xF;
constexpr uint32_t kLogFlags = 0x1;
constexpr float kYawSpacing = 2.0943952f;  // a third of a turn
// With draws from 0 to 1, the start of -30 degrees and the spread of 60 keep each bomblet within
// 30 degrees of 0, 120 or 240, so their sectors never overlap.
constexpr float kYawStart = -0.5235988f;
constexpr float kYawSpread = 1.0471976f;

float Draw() { return Tavik_Random::s_xSharedGenerator.GetUniformFloat(); }
}  // namespace

KX_ServerEntity_BoatMortarShell::KX_ServerEntity_BoatMortarShell(uint32_t guid)
    : Tavik_Entity_Server(guid), Tavik_ServerEntity_PhysicalObject(-1), KX_ServerEntity_Projectile(guid, kClassification) {
    // A loaded shape is drawn as it is, else the skin posed at rest.
    if (Tavik_Shape_System::s_xHandler.GetDataByHash(kModelHash) != nullptr) {
        SetSkinHash(0);
        SetShapeHash(kModelHash);
        m_uAnimationHash = 0;
    } else {
        SetShapeHash(0);
        SetSkinHash(kModelHash);
        m_uAnimationHash = Tavik_GetHashID("standard_rest_anim");
    }
    ResetCollisionObject();
    SetBBIndex(kShellBox);
    // It flies straight and at first neither meets other bodies nor stops them.
    if (m_pxDynamicObject != nullptr) {
        m_pxDynamicObject->ClearFlags(Tavik_Dynamic_Object::FLAG_GRAVITY);
        m_pxDynamicObject->AddFlags(Tavik_Dynamic_Object::FLAG_IGNORE_OBJECTS);
    }
    m_fTimer = kFuse;
    m_uPhysicalObjectFlags |= FLAG_IGNORE_MODULES;
}

KX_ServerEntity_BoatMortarShell::~KX_ServerEntity_BoatMortarShell() = default;

void KX_ServerEntity_BoatMortarShell::Update() {
    if (m_fPassThroughTime > 0.0f) {
        m_fPassThroughTime -= Tavik_Timers::GetGameTimeSlice();
        // Once the time has dropped to zero or below, the outer test fails, so the flag is cleared
        // a single time.
        if (m_fPassThroughTime <= 0.0f && m_pxDynamicObject != nullptr) {
            m_pxDynamicObject->ClearFlags(Tavik_Dynamic_Object::FLAG_IGNORE_OBJECTS);
        }
    }
    KX_ServerEntity_Projectile::Update();
    // The projectile's update may already have ended the shell, in which case the distance no
    // longer matters.
    if (IsDestroyed()) {
        return;
    }
    // Both sides are squared, so 100 means 10 units. Height counts here, unlike in a purely
    // horizontal test.
    if ((GetPosition() - m_xTargetPosition).LengthSquared() < kBurstSquaredDistance) {
        TimerReachedZero();
    }
}

void KX_ServerEntity_BoatMortarShell::TimerReachedZero() {
    if (IsDestroyed()) {
        return;
    }
    SetThisAndClientsAsDestroyed();
    if (m_pxDynamicObject != nullptr) {
        m_pxDynamicObject->AddFlags(Tavik_Dynamic_Object::FLAG_INACTIVE);
    }
    const Tavik_Vector_3 position = GetPosition();
    const uint32_t firer = GetFirerGuid();
    KX_Connection::Log(kLogFlags, u"Shell %u from %u bursts into %u bomblets at (%.2f, %.2f, %.2f)", GetGuid(), firer,
                       kNumBomblets, position.x, position.y, position.z);
    for (uint32_t index = 0; index < kNumBomblets; ++index) {
        // For index 1 and a draw of 0.5 this gives 2.094 - 0.524 + 0.524 = 2.094, or 120 degrees,
        // the middle of the second sector.
        const float yaw = kYawSpacing * static_cast<float>(index) + kYawStart + kYawSpread * Draw();
        // Ranges from -1 to 0.1, so nearly all bomblets start downwards.
        const float rise = -1.0f + 1.1f * Draw();
        // A sideways speed of 1 plus a quarter of the shell's velocity: a shell moving at 40
        // carries its bomblets on at 10.
        const Tavik_Vector_3 velocity =
            Tavik_Vector_3(std::sin(yaw), rise, std::cos(yaw)) + m_xVelocity * kInheritedVelocity;
        CreateAndLaunch(kBombletType, position, velocity, firer, false, Tavik_Vector_3());
    }
    Tavik_Quat rotation;
    rotation.FromAxisAngle(Tavik_Vector_3(0.0f, 1.0f, 0.0f), 2.0f * Tavik_Maths::PI * Draw());
    KX_SpecialFX_System::MakeGlobalPFX(kBurstEffect, position, rotation, 999, kEffectFlags);
}
