/*
 * Carries a bolt along a computed arc for a fixed time and then hands it to the shared projectile
 * update for free flight. The first Update only records the start, the level distance and the
 * direction; later ones place the bolt by elapsed time and derive its velocity from the distance
 * moved. A collision or the end of the free-flight timer leads to TimerReachedZero and the
 * explosion. WriteArcBlock and ReadArcBlock carry the arc's state through a save and must keep the
 * same field order.
 */
#include "game/weapons/KX_ServerEntity_ZovadazBolt.h"

#include <cmath>

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_Maths.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/physics/Tavik_Dynamic_Object.h"
#include "game/core/KX_Damage_System.h"
#include "game/core/KX_Msg_Damage.h"
#include "game/weapons/KX_MachineProjectiles.h"

const KX_DamageBlock KX_ServerEntity_ZovadazBolt::s_xDamage(0.0f, 100.0f, 0.0f, 0.0f, 0.0f);

KX_ServerEntity_ZovadazBolt::KX_ServerEntity_ZovadazBolt(uint32_t guid)
    : Tavik_Entity_Server(guid), Tavik_ServerEntity_PhysicalObject(-1), KX_ServerEntity_Projectile(guid, kClassification) {
    if (m_pxDynamicObject != nullptr) {
        // The body starts inactive; Update releases it once kFrozenTime has passed.
        m_pxDynamicObject->AddFlags(Tavik_Dynamic_Object::FLAG_GRAVITY | Tavik_Dynamic_Object::FLAG_INACTIVE);
    }
    SetHealth(1.0f);
    SetBBIndex(kBox);
}

KX_ServerEntity_ZovadazBolt::~KX_ServerEntity_ZovadazBolt() = default;

void KX_ServerEntity_ZovadazBolt::SetFrozen(bool frozen) {
    if (m_pxDynamicObject == nullptr) {
        return;
    }
    if (frozen) {
        m_pxDynamicObject->AddFlags(Tavik_Dynamic_Object::FLAG_INACTIVE);
    } else {
        m_pxDynamicObject->ClearFlags(Tavik_Dynamic_Object::FLAG_INACTIVE);
    }
}

Tavik_Vector_3 KX_ServerEntity_ZovadazBolt::ArcPosition(const Tavik_Vector_3& start, const Tavik_Vector_3& direction,
                                                        float distance, float heightFactor, float t) {
    Tavik_Vector_3 position = start + direction * (distance * t);
    // Shapes the time so that the climb takes three quarters of the arc and the drop the last
    // quarter. At t 0.375 shaped is 0.25, about 0.71 of the full height; at 0.75 both branches
    // give 0.5, the peak, so there is no jump. The square speeds up the fall: the bolt is level
    // with its start again at about t 0.93, and at t 1 shaped is 1.5, as far below the start as
    // the peak was above it.
    const float shaped = t < 0.75f ? t * (2.0f / 3.0f) : 0.5f + (t - 0.75f) * (t - 0.75f) / 0.0625f;
    // y points down: subtracting raises the bolt.
    position.y -= distance * heightFactor * std::sin(Tavik_Maths::PI * shaped);
    return position;
}

void KX_ServerEntity_ZovadazBolt::Update() {
    // This comes before the destroyed check, so a bolt that has just exploded here stops there
    // along with one that ended earlier.
    if (m_pxDynamicObject != nullptr && m_pxDynamicObject->HasFlags(Tavik_Dynamic_Object::FLAG_COLLIDED)) {
        TimerReachedZero();
    }
    if (IsDestroyed()) {
        return;
    }
    // The start and target are read on the first update, not in the constructor, so both can be
    // set after the bolt is made. Returning here leaves the elapsed time at its old value, and the
    // arc begins on the next update.
    if (m_ucLaunched == 0) {
        m_xStartPosition = GetPosition();
        Tavik_Vector_3 across = m_xTargetPosition - m_xStartPosition;
        // Only the level distance counts: a target 30 away and 40 up gives a distance of 30, and
        // its height does not shape the arc.
        across.y = 0.0f;
        m_fDistance = across.Length();
        m_xDirection = machine_projectiles::Unit(across);
        // Set now, but not counted down during the arc, because the shared projectile update is
        // not called until the arc is over.
        m_fTimer = kFreeFlightTimer;
        m_ucLaunched = 1;
        return;
    }
    const float step = Tavik_Timers::GetGameTimeSlice();
    m_fElapsed += step;
    // This holds only the physics body; the arc below still moves the bolt through SetPosition.
    SetFrozen(m_fElapsed < kFrozenTime);
    // Up to this point t is at most 1, the end of ArcPosition's range. Free flight sets no new
    // velocity here, so the bolt leaves with the one from its last arc step.
    if (m_fElapsed > s_fFlightDuration) {
        KX_ServerEntity_Projectile::Update();
        return;
    }
    const Tavik_Vector_3 position =
        ArcPosition(m_xStartPosition, m_xDirection, m_fDistance, m_fArcHeightFactor, m_fElapsed / s_fFlightDuration);
    SetPosition(position);
    // The arc drives the measured velocity the clients are sent, and the body moves with it so that its
    // collisions are noticed.
    if (step != 0.0f) {
        // Moving 0.5 units in a step of 1/60 s gives 30 units a second. A step of zero would
        // divide by zero, so the previous velocity is kept.
        m_xVelocity = (position - m_xLastPosition) * (1.0f / step);
    }
    // A bolt that has not moved (straight above or below its start) keeps its orientation.
    machine_projectiles::FaceDirection(*this, position - m_xLastPosition);
    // Updated only after the velocity and the facing have both used the old value.
    m_xLastPosition = position;
    SetLinImpulse(m_xVelocity);
}

void KX_ServerEntity_ZovadazBolt::TakeDamageByMessage(const KX_Msg_Damage* message) {
    // Damage from anyone but a live player is dropped, so another NPC's shots or blasts do not
    // bring the bolt down. The null test must come first because the attacker is read from the
    // message.
    if (message == nullptr || !IsLivePlayer(message->m_uAttackerGuid)) {
        return;
    }
    KX_ServerEntity_PhysicalObject::TakeDamageByMessage(message);
}

void KX_ServerEntity_ZovadazBolt::TimerReachedZero() {
    if (IsDestroyed()) {
        return;
    }
    SetThisAndClientsAsDestroyed();
    const Tavik_Vector_3 position = GetPosition();
    Tavik_Vector_3 normal(0.0f, 0.0f, 0.0f);
    // The probe is given normal by pointer, so it has to run before the explosion that uses it.
    const uint32_t directlyHit = machine_projectiles::ProbeAlongFacing(*this, kProbeBack, kProbeLength, 999, &normal);
    machine_projectiles::ShowBlast(kExplosionEffect, position, true);
    KX_Damage_System::CreateExplosion(position, normal, kBlastRadius, s_xDamage, directlyHit, GetFirerGuid(),
                                      static_cast<KX_WEAPON_ID>(kWeaponID), GetGuid());
}

uint32_t KX_ServerEntity_ZovadazBolt::GetChunkBufferSize() {
    // WriteArcBlock writes 56 bytes: the version word (4), three vectors (36), three floats (12)
    // and the launched flag as a word (4). A field added there needs kOwnSaveBytes raised as well.
    return KX_ServerEntity_Projectile::GetChunkBufferSize() + kOwnSaveBytes;
}

bool KX_ServerEntity_ZovadazBolt::WriteArcBlock(Tavik_DataWriter& writer) {
    return writer.WriteU32(kSaveVersion) && writer.WriteVector3(m_xTargetPosition) &&
           writer.WriteVector3(m_xStartPosition) && writer.WriteVector3(m_xDirection) && writer.WriteFloat(m_fElapsed) &&
           writer.WriteFloat(m_fDistance) && writer.WriteFloat(m_fArcHeightFactor) && writer.WriteU32(m_ucLaunched);
}

bool KX_ServerEntity_ZovadazBolt::ReadArcBlock(Tavik_DataReader& reader, uint32_t& arcVersion) {
    // The projectile's block comes before the version word here, the reverse of the order in the
    // Vizaz's save.
    if (!ReadProjectileBlock(reader) || !reader.ReadU32(arcVersion)) {
        reader.SetError();
        return false;
    }
    // Returns true with only the version word read. The caller can tell this case from a full read
    // by arcVersion, and must do so before reading anything stored after the arc block.
    if (arcVersion != kSaveVersion) {
        return true;
    }
    // Members are assigned only after the last read has succeeded, so a failure leaves the arc as
    // it was.
    Tavik_Vector_3 target;
    Tavik_Vector_3 start;
    Tavik_Vector_3 direction;
    float elapsed = 0.0f;
    float distance = 0.0f;
    float heightFactor = 0.0f;
    uint32_t launched = 0;
    if (!reader.ReadVector3(target) || !reader.ReadVector3(start) || !reader.ReadVector3(direction) ||
        !reader.ReadFloat(elapsed) || !reader.ReadFloat(distance) || !reader.ReadFloat(heightFactor) ||
        !reader.ReadU32(launched)) {
        reader.SetError();
        return false;
    }
    m_xTargetPosition = target;
    m_xStartPosition = start;
    m_xDirection = direction;
    m_fElapsed = elapsed;
    m_fDistance = distance;
    m_fArcHeightFactor = heightFactor;
    m_ucLaunched = launched != 0 ? 1 : 0;
    return true;
}

bool KX_ServerEntity_ZovadazBolt::FillInChunkBuffer(Tavik_DataWriter& writer) {
    return WriteProjectileBlock(writer) && WriteArcBlock(writer);
}

bool KX_ServerEntity_ZovadazBolt::InitialiseFromChunkBuffer(Tavik_DataReader& reader) {
    uint32_t arcVersion = 0;
    // The version is not examined, so a block of another version still loads and the arc's members
    // keep the values they had before.
    return ReadArcBlock(reader, arcVersion);
}
