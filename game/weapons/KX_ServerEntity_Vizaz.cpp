/*
 * Takes a projectile through a slow falling launch, a single boost and then homing, choosing the
 * phase by the time left on its timer. Update runs the shared projectile update first, then boosts
 * or turns the facing, and steers with the point from FindTargetPoint. Contact, the timer and the
 * proximity test all lead to TimerReachedZero, which explodes it once. The target is kept as a
 * guid and looked up again each frame, so one that disappears leaves no stale pointer behind.
 */
#include "game/weapons/KX_ServerEntity_Vizaz.h"

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_Maths.h"
#include "engine/core/Tavik_Quat.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/physics/Tavik_Dynamic_Object.h"
#include "engine/physics/Tavik_LOS.h"
#include "engine/physics/Tavik_LOS_InputData.h"
#include "engine/physics/Tavik_LOS_OutputData.h"
#include "game/core/KX_Connection.h"
#include "game/core/KX_Damage_System.h"
#include "game/entities/KX_ClientEntity_PhysicalObject.h"
#include "game/fx/KX_SpecialFX_System.h"
#include "game/weapons/KX_ServerEntity_FragmentMortarShell.h"

const KX_DamageBlock KX_ServerEntity_Vizaz::s_xStandardDamage(0.0f, 150.0f, 0.0f, 0.0f, 0.0f);

namespace {
// Means no entity, both as a target and as the result of a probe that hits nothing. It has to
// match the 999 that m_uTarget starts with in the header.
constexpr uint32_t kNoGuid = 999;
constexpr uint16_t kEffectFlags = 15;
constexpr uint32_t kLogFlags = 0x1;
// Below this squared measured speed the Vizaz faces straight ahead.
constexpr float kStillSquared = 0.1f;
}  // namespace

KX_ServerEntity_Vizaz::KX_ServerEntity_Vizaz(uint32_t guid)
    : Tavik_Entity_Server(guid), Tavik_ServerEntity_PhysicalObject(-1), KX_ServerEntity_Projectile(guid, kClassification) {
    SetShapeHash(0);
    SetSkinHash(kSkin);
    m_uAnimationHash = uHASHID_ANIM_VIZAZ_INFLIGHT;
    ResetCollisionObject();
    if (m_pxDynamicObject != nullptr) {
        // Gravity is on for the launch phase only; Update clears it at the boost.
        m_pxDynamicObject->AddFlags(Tavik_Dynamic_Object::FLAG_GRAVITY);
        m_pxDynamicObject->ClearFlags(Tavik_Dynamic_Object::FLAG_IGNORE_OBJECTS);
    }
    SetBBIndex(kBox);
    m_xSpinVelocity = Tavik_Vector_3(0.0f, 0.0f, kRollRate);
    m_fTimer = kLifetime;
}

KX_ServerEntity_Vizaz::~KX_ServerEntity_Vizaz() = default;

Tavik_Vector_3 KX_ServerEntity_Vizaz::Steer(const Tavik_Vector_3& heading, const Tavik_Vector_3& toTarget, float step) {
    // With a step of 1/60 s the pull is 6 x 1/60 = 0.1: heading (0, 0, 1) and target direction (1,
    // 0, 0) sum to (0.1, 0, 1), a turn of about 5.7 degrees. toTarget must have unit length, or
    // the pull would grow with the distance.
    Tavik_Vector_3 steered = heading.Normalised() + toTarget * (kSteeringGain * step);
    steered.Normalise();
    return steered * kSpeed;
}

bool KX_ServerEntity_Vizaz::FindTargetPoint(Tavik_Vector_3& point) const {
    // Auto-aim points belong to the client half of an entity, so this searches the client list,
    // while IsTargetUntouchable searches the server list for the same guid.
    const KX_ClientEntity_HittableObject* const target =
        m_uTarget != kNoGuid ? KX_ClientEntity_HittableObject::s_xList.FindObject(m_uTarget) : nullptr;
    if (target == nullptr) {
        return false;
    }
    // The index came from a message or a save: a point the target does not have is its first.
    const uint32_t index = m_uTargetPointIndex < target->GetNumAutoTargetPositions() ? m_uTargetPointIndex : 0u;
    target->GetAutoTargetPosition(point, index);
    return true;
}

bool KX_ServerEntity_Vizaz::IsTargetUntouchable() const {
    const KX_ServerEntity_PhysicalObject* const target = KX_ServerEntity_PhysicalObject::s_xList.FindObject(m_uTarget);
    if (target == nullptr) {
        // A target can still have its client half, and so be homed on, when no server entity is
        // found. Counting it as untouchable lets the Vizaz explode near it.
        return true;
    }
    const Tavik_Dynamic_Object* const body = target->GetDynamicObject();
    return body == nullptr || body->HasFlags(Tavik_Dynamic_Object::FLAG_INACTIVE);
}

void KX_ServerEntity_Vizaz::Update() {
    KX_ServerEntity_Projectile::Update();
    if (IsDestroyed()) {
        return;
    }
    // The timer counts down from 60, so the phases are measured backwards: the boost comes once
    // less than 59.75 is left and homing once less than 59.5 is left. Setting m_fTimer to anything
    // else in flight would shift both.
    const float timeLeft = m_fTimer;
    if (timeLeft < kLifetime - s_fSlowLaunchDuration) {
        // The flag keeps the boost to one frame; later frames take the other branch. It is saved,
        // so a Vizaz loaded after its boost is not boosted again.
        if (m_ucLaunching != 0) {
            // The boost: full speed along its facing, no longer falling.
            Tavik_Vector_3 forward = GetOrientation().GetColumn(2);
            forward.Normalise();
            SetLinImpulse(forward * kSpeed);
            if (m_pxDynamicObject != nullptr) {
                m_pxDynamicObject->ClearFlags(Tavik_Dynamic_Object::FLAG_GRAVITY);
            }
            m_ucLaunching = 0;
        } else {
            // A velocity close to zero has no usable direction to normalise, so +z stands in. The
            // limit of 0.1 squared is a speed of about 0.32 units a second.
            const Tavik_Vector_3 direction =
                m_xVelocity.LengthSquared() < kStillSquared ? Tavik_Vector_3(0.0f, 0.0f, 1.0f) : m_xVelocity.Normalised();
            Tavik_Matrix_3x3 facing;
            Tavik_Maths::OrientationFromDirection(facing, direction);
            SetOrientation(facing);
        }
    }
    if (timeLeft >= kLifetime - kHomingStart) {
        return;
    }
    // Without a target to see, the Vizaz holds its heading until contact or its timer ends the flight.
    Tavik_Vector_3 point;
    if (!FindTargetPoint(point)) {
        return;
    }
    Tavik_Vector_3 toTarget = point - GetPosition();
    // Normalise makes toTarget a unit vector in place and returns its former length, so Steer gets
    // its direction and the proximity test its distance from one call.
    const float distance = toTarget.Normalise();
    SetLinImpulse(Steer(m_xVelocity, toTarget, Tavik_Timers::GetGameTimeSlice()));
    // A target with a moving body is met by contact; anything else explodes the Vizaz close by.
    if (distance < kProximity && IsTargetUntouchable()) {
        TimerReachedZero();
    }
}

void KX_ServerEntity_Vizaz::TimerReachedZero() {
    if (IsDestroyed()) {
        return;
    }
    // Set before the explosion, so that a second call made while the blast is being dealt returns
    // at the check above.
    SetThisAndClientsAsDestroyed();
    const Tavik_Vector_3 position = GetPosition();
    Tavik_Vector_3 axis = GetOrientation().GetColumn(2);
    uint32_t directlyHit = kNoGuid;
    // A facing of zero length gives no line to probe, and the blast then goes off with nobody
    // directly hit.
    if (axis.Normalise() > 0.0f) {
        Tavik_LOS_InputData probe;
        // Starting 2 units back with a length of 10, the probe covers from 2 behind the position
        // to 8 ahead, so a surface that the position has already crossed is still found.
        probe.Initialise(position - axis * kProbeBack, axis, GetGuid(), kProbeLength, true);
        const Tavik_LOS_OutputData* const output = Tavik_LOS::TestAgainstEverything(probe);
        // A hit that reports guid 0 leaves directlyHit at 999, just as no hit does.
        if (output != nullptr && output->m_uEntityGUID != 0) {
            directlyHit = output->m_uEntityGUID;
        }
    }
    KX_Connection::Log(kLogFlags, u"Vizaz %u from %u explodes at (%.2f, %.2f, %.2f)", GetGuid(), GetFirerGuid(),
                       position.x, position.y, position.z);
    Tavik_Quat identity;
    identity.SetIdentity();
    KX_SpecialFX_System::MakeGlobalPFX(kExplosionEffect, position, identity, kNoGuid, kEffectFlags);
    KX_Damage_System::CreateExplosion(position, Tavik_Vector_3(0.0f, -1.0f, 0.0f), kBlastRadius, m_xDamage, directlyHit,
                                      GetFirerGuid(), static_cast<KX_WEAPON_ID>(kWeaponID), GetGuid());
}

// The 4 is the version word. The 32 are the launching flag, point index and target as 4-byte words
// (12) and 20 for the damage, so the flag takes a full word although the member is one byte.
uint32_t KX_ServerEntity_Vizaz::GetChunkBufferSize() { return 4 + KX_ServerEntity_Projectile::GetChunkBufferSize() + 32; }

bool KX_ServerEntity_Vizaz::FillInChunkBuffer(Tavik_DataWriter& writer) {
    return writer.WriteU32(kSaveVersion) && WriteProjectileBlock(writer) && writer.WriteU32(m_ucLaunching) &&
           writer.WriteU32(m_uTargetPointIndex) && writer.WriteU32(m_uTarget) &&
           KX_ServerEntity_FragmentMortarShell::WriteDamage(writer, m_xDamage);
}

bool KX_ServerEntity_Vizaz::InitialiseFromChunkBuffer(Tavik_DataReader& reader) {
    uint32_t version = 0;
    if (!reader.ReadU32(version) || !ReadProjectileBlock(reader)) {
        reader.SetError();
        return false;
    }
    // The projectile's block has been read by now whatever the version, so this counts as success.
    // The Vizaz is left unboosted and without a target.
    if (version != kSaveVersion) {
        return true;
    }
    // Locals take the values until all of them have been read, so a failed read changes none of
    // the four members below.
    uint32_t launching = 0;
    uint32_t pointIndex = 0;
    uint32_t target = kNoGuid;
    KX_DamageBlock damage;
    if (!reader.ReadU32(launching) || !reader.ReadU32(pointIndex) || !reader.ReadU32(target) ||
        !KX_ServerEntity_FragmentMortarShell::ReadDamage(reader, damage)) {
        reader.SetError();
        return false;
    }
    m_ucLaunching = launching != 0 ? 1 : 0;
    m_uTargetPointIndex = pointIndex;
    m_uTarget = target;
    m_xDamage = damage;
    return true;
}
