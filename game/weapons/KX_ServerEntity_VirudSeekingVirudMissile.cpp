/*
 * Moves a missile at constant velocity from a stored start to a stored target and ends it once it
 * is close. Make asks the linked functions for the firer's miss flag and flight time before
 * building the missile. Update then sets the velocity, runs the shared projectile update and tests
 * the distance, in that order. Arrival sets off the inherited blast and can also send damage
 * straight to the train.
 */
#include "game/weapons/KX_ServerEntity_VirudSeekingVirudMissile.h"

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "game/weapons/KX_MachineProjectiles.h"
#include "game/weapons/KX_ProjectileVehicleLinks.h"

KX_ServerEntity_VirudSeekingVirudMissile::KX_ServerEntity_VirudSeekingVirudMissile(const Tavik_Vector_3& start,
                                                                                   const Tavik_Vector_3& target,
                                                                                   bool shootToMiss, float flightTime,
                                                                                   uint32_t guid)
    : Tavik_Entity_Server(guid), Tavik_ServerEntity_PhysicalObject(-1), KX_ServerEntity_VirudMissile(guid),
      m_xStartPosition(start), m_xTargetPosition(target), m_fFlightTime(machine_projectiles::SaneFlightTime(flightTime)),
      m_bShootToMiss(shootToMiss) {
    // The names here mean this class's own 0x8045 and 13, which hide the 0x8038 and 4 used by the
    // base constructor. Both have to be set after that constructor has run.
    m_usClassification = kClassification;
    SetBBIndex(kBox);
    SetHealth(1.0f);
    if (m_bShootToMiss) {
        // The offset goes into the stored target once, so the flight, the arrival test and the
        // save all use the scattered point. Loading sets the flag and the target directly, so the
        // point is not scattered a second time.
        m_xTargetPosition = m_xTargetPosition + machine_projectiles::MissOffset();
    }
}

KX_ServerEntity_VirudSeekingVirudMissile::~KX_ServerEntity_VirudSeekingVirudMissile() = default;

KX_ServerEntity_VirudSeekingVirudMissile* KX_ServerEntity_VirudSeekingVirudMissile::Make(const Tavik_Vector_3& start,
                                                                                       const Tavik_Vector_3& target,
                                                                                       uint32_t firer) {
    const KX_ProjectileVehicleLinks& links = KX_ProjectileVehicleLinks::Get();
    bool shootToMiss = false;
    links.m_pfnWaveNPCShootToMiss(firer, shootToMiss);
    float flightTime = kDefaultFlightTime;
    if (!links.m_pfnWaveNPCMissileFlightTime(firer, flightTime)) {
        // Set back to the default so that nothing a failed call may have left in flightTime is
        // used.
        flightTime = kDefaultFlightTime;
    }
    // A failed allocation gives null, so the caller has to check the result. The firer serves only
    // for the two lookups above; it is not stored in the missile here.
    return new (std::nothrow) KX_ServerEntity_VirudSeekingVirudMissile(start, target, shootToMiss, flightTime, 999);
}

void KX_ServerEntity_VirudSeekingVirudMissile::Update() {
    // A missile that ended in an earlier frame has dealt everything it ever will.
    if (IsDestroyed()) {
        return;
    }
    // The velocity is the whole line divided by the flight time: 80 units in 4 seconds gives 20
    // units a second. It comes from the stored start, not the current position, so the speed is
    // restored each frame but a sideways shift is not steered out. SaneFlightTime keeps the
    // divisor above zero.
    SetLinImpulse((m_xTargetPosition - m_xStartPosition) * (1.0f / m_fFlightTime));
    KX_ServerEntity_Projectile::Update();
    // A squared limit of 10 is a distance of about 3.16 units. A remaining offset of (3, 1, 0)
    // gives exactly 10 and still flies on.
    if ((m_xTargetPosition - GetPosition()).LengthSquared() >= kArrivalSquared) {
        return;
    }
    // Arriving still hurts the train when the projectile update has just exploded the missile (on contact
    // or its timer); the explosion itself runs once.
    TimerReachedZero();
    const uint32_t vehicle = KX_ProjectileVehicleLinks::SimpleVehicleGuid();
    // The train question is asked last, only once a vehicle is known to exist.
    if (m_bShootToMiss || vehicle == 999 || !KX_ProjectileVehicleLinks::Get().m_pfnSimpleVehicleIsTrainEngine()) {
        return;
    }
    machine_projectiles::SendVehicleDamage(vehicle, GetGuid(), kTrainDamage, GetFirerGuid(), kWeaponID,
                                           machine_projectiles::Unit(GetOrientation().GetColumn(2)), GetPosition());
}

uint32_t KX_ServerEntity_VirudSeekingVirudMissile::GetChunkBufferSize() {
    // The 32 bytes are two vectors (24), the flight time (4), the flag (1) and the padding (3);
    // the 4 is the version word. A change to what FillInChunkBuffer writes needs the same change
    // here.
    return 4 + KX_ServerEntity_Projectile::GetChunkBufferSize() + 32;
}

bool KX_ServerEntity_VirudSeekingVirudMissile::FillInChunkBuffer(Tavik_DataWriter& writer) {
    return writer.WriteU32(kSaveVersion) && WriteProjectileBlock(writer) && writer.WriteVector3(m_xStartPosition) &&
           writer.WriteVector3(m_xTargetPosition) && writer.WriteFloat(m_fFlightTime) &&
           writer.WriteU8(m_bShootToMiss ? 1 : 0) && writer.WriteU8(0) && writer.WriteU8(0) && writer.WriteU8(0);
}

bool KX_ServerEntity_VirudSeekingVirudMissile::InitialiseFromChunkBuffer(Tavik_DataReader& reader) {
    uint32_t version = 0;
    if (!reader.ReadU32(version) || !ReadProjectileBlock(reader)) {
        reader.SetError();
        return false;
    }
    if (version != kSaveVersion) {
        return true;
    }
    // Everything is read into locals first, so data that ends early leaves the members as they
    // were. The flight time is made sane again because Update divides by it.
    Tavik_Vector_3 start;
    Tavik_Vector_3 target;
    float flightTime = 0.0f;
    uint8_t shootToMiss = 0;
    uint8_t pad[3] = {};
    if (!reader.ReadVector3(start) || !reader.ReadVector3(target) || !reader.ReadFloat(flightTime) ||
        !reader.ReadU8(shootToMiss) || !reader.ReadBytes(pad, sizeof(pad))) {
        reader.SetError();
        return false;
    }
    m_xStartPosition = start;
    m_xTargetPosition = target;
    m_fFlightTime = machine_projectiles::SaneFlightTime(flightTime);
    m_bShootToMiss = shootToMiss != 0;
    return true;
}
