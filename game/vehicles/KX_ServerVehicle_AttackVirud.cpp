/*
 * Flies the dropship along its track and runs its two weapons from UpdateMoving: a cannon that
 * follows the target UpdateSight has chosen, and missiles that FireMissile launches while the
 * bombarding flag is set. HandleNewPointType sets and clears that flag as the track's attack
 * points are reached. One flags word holds the bombarding bit, the next rail and the bit that
 * stops the cannon's search, and it is saved with the missile timer and interval. SetUp holds the
 * fixed looks and health, which both the constructor and the record reader apply.
 */
#include "game/vehicles/KX_ServerVehicle_AttackVirud.h"

#include <cmath>
#include <new>

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_Quat.h"
#include "engine/core/Tavik_Random.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/physics/Tavik_Dynamic_Object.h"
#include "engine/resource/Tavik_Chunk_Stream.h"
#include "game/core/KX_CheatSystem.h"
#include "game/core/KX_Connection.h"
#include "game/core/KX_Msg_Damage.h"
#include "game/entities/KX_ServerEntity_VehicleBombTarget.h"
#include "game/fx/KX_SpecialFX_System.h"
#include "game/vehicles/KX_ClientVehicle_AttackVirud.h"
#include "game/vehicles/KX_DropshipClientUpdate.h"
#include "game/vehicles/KX_Msg_AttackVirud.h"
#include "game/vehicles/KX_VehicleSight.h"
#include "game/vehicles/KX_Vehicle_Track.h"
#include "game/weapons/KX_ServerEntity_Projectile.h"
#include "game/weapons/KX_Weapon.h"

namespace {

// Index into KX_CheatSystem::s_abCheatStatus; while that entry is set, UpdateSight picks no new
// target.
constexpr int32_t kAttackVirudCheatIgnorePlayers = 8;
constexpr uint32_t kAttackVirudLogFlags = 2;

}  // namespace

// Indexed by GetRail, so the order here is the firing order. The rail number has two bits in the
// flags word, which four rails just fill.
const uint32_t KX_ServerVehicle_AttackVirud::s_auRailMarkers[kRailCount] = {0x0D988782u, 0x0D989E08u, 0x0D988783u,
                                                                             0x0D989E09u};
Tavik_Hashed_List<KX_ServerVehicle_AttackVirud> KX_ServerVehicle_AttackVirud::s_xList(4);

// Tavik_Entity_Server is a virtual base, so the most derived class has to initialise it here, with
// the same guid as the vehicle.
KX_ServerVehicle_AttackVirud::KX_ServerVehicle_AttackVirud(uint32_t guid)
    : Tavik_Entity_Server(guid),
      Tavik_ServerEntity_PhysicalObject(kBoundingBox),
      KX_ServerActor_Vehicle(guid, kBoundingBox),
      m_fLastSightCheck(Tavik_Timers::s_fLocalScaledTime) {
    m_usClassification = kClassification;
    // The interval already has its default of 1.0 from the header, so a draw of 0.4 makes the
    // first wait 0.4 seconds.
    m_fMissileTimer = Tavik_Random::s_xSharedGenerator.GetUniformFloat() * m_fMissileInterval;
    // -100 against component 0 and -15 against component 2; the constructor's fifth argument lands in
    // component 2 (its third would be the fire component).
    SetResistance(KX_DamageBlock(-100.0f, 0.0f, 0.0f, 0.0f, -15.0f));
    SetUp();
    // It takes its track's orientation exactly every frame.
    SetTurnGain(0.0f);
    // The dropship also works without a cannon: UpdateMoving tests the weapon for null before each
    // use.
    if (KX_Weapon* const cannon = KX_Weapon::CreateServerWeapon(guid, kCannonWeapon)) {
        cannon->SetAI(true);
        SetCurrentWeapon(cannon);
    }
    s_xList.AddToList(this);
}

// Undoes the constructor's AddToList; without it the list would go on handing out a deleted
// dropship.
KX_ServerVehicle_AttackVirud::~KX_ServerVehicle_AttackVirud() { s_xList.Remove(this); }

// Runs twice for a dropship made from a readable record: once in the constructor and again after
// reading, where it overwrites what the vehicle's record has set.
void KX_ServerVehicle_AttackVirud::SetUp() {
    SetCharType(kCharType);
    SetSkin(kSkin);
    SetHealth(kHealth);
    SetRespawnHealth(kHealth);
    SetSkinHash(kSkin);
    m_uAnimationHash = kRestAnimation;
    ResetCollisionObject();
    SetShapeHash(kShape);
    m_uSecondAnimationWord = kSecondAnimationWord;
    ResetCollisionObject();
    SetBBIndex(kBoundingBox);
}

KX_ServerVehicle_AttackVirud* KX_ServerVehicle_AttackVirud::CreateFromChunkBuffer(uint32_t guid,
                                                                                  Tavik_Chunk_Stream& data) {
    // When memory runs out the result is null and the record stays unread in the stream.
    auto* const dropship = new (std::nothrow) KX_ServerVehicle_AttackVirud(guid);
    if (dropship != nullptr) {
        ReadCreationRecord(*dropship, data);
    }
    return dropship;
}

// ---- Record ---------------------------------------------------------------------------------------------

uint32_t KX_ServerVehicle_AttackVirud::GetChunkBufferSize() {
    // The own 16 bytes are four words of four bytes: version, timer, interval and flags. A new
    // saved field has to be added to this count as well.
    return KX_ServerActor_Vehicle::GetChunkBufferSize() + kOwnChunkBytes;
}

bool KX_ServerVehicle_AttackVirud::FillInChunkBuffer(Tavik_DataWriter& writer) {
    // The version goes in front of the vehicle's record and the other own fields go behind it;
    // InitialiseFromChunkBuffer reads them in the same order.
    writer << kChunkVersion;
    if (writer.IsInError() || !KX_ServerActor_Vehicle::FillInChunkBuffer(writer)) {
        return false;
    }
    writer << m_fMissileTimer << m_fMissileInterval << m_uFlags;
    return !writer.IsInError();
}

bool KX_ServerVehicle_AttackVirud::InitialiseFromChunkBuffer(Tavik_DataReader& reader) {
    uint32_t version = 0;
    if (!reader.ReadU32(version)) {
        return false;
    }
    // After a refused vehicle record the reader stands behind its version word only: the three fields
    // would be read from the middle of it.
    const bool vehicleReadable = KX_ServerActor_Vehicle::IsReadableRecord(reader);
    bool read = KX_ServerActor_Vehicle::InitialiseFromChunkBuffer(reader);
    // With another version the own fields keep their present values and the read still counts as a
    // success.
    if (read && vehicleReadable && version == kChunkVersion) {
        float timer = 0.0f;
        float interval = 0.0f;
        uint32_t flags = 0;
        // Read into locals first, so a record that ends too early leaves the three members
        // untouched.
        reader >> timer >> interval >> flags;
        if (reader.IsInError()) {
            read = false;
        } else {
            m_fMissileTimer = timer;
            m_fMissileInterval = interval;
            m_uFlags = flags;
        }
    }
    SetUp();  // a saved health is not restored
    return read;
}

// ---- Messages -------------------------------------------------------------------------------------------

void KX_ServerVehicle_AttackVirud::MakeClientUpdateMessage() {
    KX_Msg_AttackVirud_ClientUpdate update;
    KX_DropshipClientUpdate::Send(*this, update);
}

void KX_ServerVehicle_AttackVirud::TakeDamageByMessage(const KX_Msg_Damage* message) {
    // The test is on the weapon number and not on the sender, so weapon 86 does no harm whoever
    // fired it.
    if (message == nullptr || message->m_uWeapon == kOwnMissileWeapon) {
        return;
    }
    // The qualified call goes straight to the actor's handling, past any that the vehicle class
    // may have.
    KX_ServerEntity_Actor::TakeDamageByMessage(message);
}

void KX_ServerVehicle_AttackVirud::MakeDeadByMessage(const KX_Msg_Damage* message) {
    DieIntoWreck(message, kDeathEffect, kWreckType);
}

void KX_ServerVehicle_AttackVirud::Respawn(const Tavik_Vector_3* position, const Tavik_Euler_3* orientation) {
    KX_ServerActor_Vehicle::Respawn(position, orientation);
    m_fMissileTimer = Tavik_Random::s_xSharedGenerator.GetUniformFloat() * m_fMissileInterval;
    m_fSightHold = 0.0f;
    m_fLastSightCheck = Tavik_Timers::s_fLocalScaledTime;
    m_uCannonTarget = 999;
    // Back to rail 0 and no bombardment until the next attack start point. The no-search bit and
    // the missile interval survive a respawn.
    m_uFlags &= ~(FLAG_BOMBARDING | FLAG_RAIL_MASK);
}

void KX_ServerVehicle_AttackVirud::HandleNewPointType(uint32_t type) {
    KX_ServerActor_Vehicle::HandleNewPointType(type);
    if (type == KX_TRACKPOINT_ATTACK_START) {
        m_uFlags |= FLAG_BOMBARDING;
        // The first missile comes after a random part of the interval: with an interval of 4
        // seconds and a draw of 0.25, after 1 second.
        m_fMissileTimer = Tavik_Random::s_xSharedGenerator.GetUniformFloat() * m_fMissileInterval;
        KX_Connection::Log(kAttackVirudLogFlags, u"Attack Virud %u starts its bombardment", GetGuid());
    } else if (type == KX_TRACKPOINT_ATTACK_END) {
        m_uFlags &= ~FLAG_BOMBARDING;
        KX_Connection::Log(kAttackVirudLogFlags, u"Attack Virud %u ends its bombardment", GetGuid());
    }
}

// ---- Frame ----------------------------------------------------------------------------------------------

Tavik_Vector_3 KX_ServerVehicle_AttackVirud::GetCannonPosition() const {
    KX_ClientVehicle_AttackVirud* const twin = KX_ClientVehicle_AttackVirud::FindAttackVirud(GetGuid());
    if (twin == nullptr) {
        return GetPosition();
    }
    // Preset with the twin's own position, which is the answer when the marker cannot be found.
    Tavik_Vector_3 position = twin->GetCurrentPosition();
    twin->GetMarkerPositionAndOrientation(kGunMarker, &position, nullptr, 0);
    return position;
}

void KX_ServerVehicle_AttackVirud::UpdateMoving(const KX_Vehicle_Track* track) {
    // The vehicle moves first, so that the sight, the muzzle and the missiles below work from this
    // frame's position.
    KX_ServerActor_Vehicle::UpdateMoving(track);
    UpdateSight();
    KX_Weapon* const cannon = GetCurrentWeapon();
    const Tavik_Vector_3 muzzle = GetCannonPosition();
    if (cannon != nullptr) {
        cannon->SetPosition(muzzle);
        if (m_uCannonTarget != 999) {
            // Looked up by guid in each frame, because the target may have gone since it was
            // chosen. The cannon then gets no new aim here.
            const KX_ServerEntity_Actor* const target = KX_ServerEntity_Actor::s_xList.FindObject(m_uCannonTarget);
            if (target != nullptr) {
                KX_VehicleSight::AimCannon(*cannon, target->GetPosition() - muzzle);
            }
        }
    }
    if (IsBombarding()) {
        m_fMissileTimer -= Tavik_Timers::GetGameTimeSlice();
        if (m_fMissileTimer <= 0.0f) {
            FireMissile();
            // Set to the full interval whether or not a missile left, so a failed launch is not
            // tried again in the next frame. Time overrun is dropped: a timer at -0.02 with an
            // interval of 1 starts again at 1, not at 0.98.
            m_fMissileTimer = m_fMissileInterval;
        }
    }
    if (cannon != nullptr) {
        // Comes last, so the cannon works with the muzzle and aim set above.
        UpdateCannonWeapon(*cannon);
    }
}

void KX_ServerVehicle_AttackVirud::UpdateSight() {
    // Asked before the cheat and the flag are tested, so the search timing is handled even while
    // searching is switched off.
    if (!KX_VehicleSight::CannonSearchDue(Tavik_Timers::GetGameTimeSlice(), kSightInterval, m_fSightHold,
                                          m_fLastSightCheck, m_uCannonTarget)) {
        return;
    }
    if (KX_CheatSystem::s_abCheatStatus[kAttackVirudCheatIgnorePlayers] || (m_uFlags & FLAG_NO_CANNON_SEARCH) != 0) {
        return;
    }
    // Finding nobody changes neither the target nor the hold time here.
    if (const KX_ServerEntity_Actor* const target =
            KX_VehicleSight::FindCannonTargetAhead(GetCannonPosition(), GetOrientation(), kSightRange, GetGuid())) {
        m_uCannonTarget = target->GetGuid();
        m_fSightHold = kSightHold;
    }
}

void KX_ServerVehicle_AttackVirud::FireMissile() {
    Tavik_Vector_3 target;
    // Without an active target, or without the twin below, nothing is launched and the rail stays
    // the same for the next try.
    if (!KX_ServerEntity_VehicleBombTarget::GetRandomPointInActiveTarget(target)) {
        return;
    }
    KX_ClientVehicle_AttackVirud* const twin = KX_ClientVehicle_AttackVirud::FindAttackVirud(GetGuid());
    if (twin == nullptr) {
        return;
    }
    const uint32_t rail = GetRail();
    Tavik_Vector_3 position = twin->GetCurrentPosition();
    Tavik_Matrix_3x3 orientation = twin->GetBodyOrientation();
    if (!twin->GetMarkerPositionAndOrientation(s_auRailMarkers[rail], &position, &orientation, 0)) {
        // Without the marker the launch point is 5 units along the z axis of the twin's body,
        // starting from the twin's position.
        position = position + orientation * Tavik_Vector_3(0.0f, 0.0f, kMissingMarkerOffset);
    }
    KX_SpecialFX_System::MakeGlobalPFX(kLaunchEffect, position, Tavik_Quat::FromRotationMatrix(orientation), 999, 0x20);
    const Tavik_Vector_3 offset = target - position;
    // The length is needed to scale the offset to the missile's speed. An offset of (0, 30, 40)
    // has length 50, so the factor is 30 / 50 = 0.6 and the velocity (0, 18, 24), whose length is
    // 30. A zero length gives a zero velocity instead of a division by zero.
    const float distance = std::sqrt(offset.x * offset.x + offset.y * offset.y + offset.z * offset.z);
    const Tavik_Vector_3 velocity =
        distance > 0.0f ? offset * (kMissileSpeed / distance) : Tavik_Vector_3(0.0f, 0.0f, 0.0f);
    KX_Connection::Log(kAttackVirudLogFlags, u"Attack Virud %u launches a missile from rail %u at (%.2f, %.2f, %.2f)",
                       GetGuid(), rail, static_cast<double>(target.x), static_cast<double>(target.y),
                       static_cast<double>(target.z));
    KX_ServerEntity_Projectile* const missile =
        KX_ServerEntity_Projectile::CreateAndLaunch(kMissileType, position, velocity, GetGuid(), false, target);
    // The missile starts right at the dropship, so its physics object is told to ignore the
    // dropship's. Either object may be absent, and the missile then flies without this exception.
    if (missile != nullptr && missile->GetDynamicObject() != nullptr && m_pxDynamicObject != nullptr) {
        missile->GetDynamicObject()->SetHandleToIgnore(m_pxDynamicObject->GetRawHandle());
    }
    // Replaces the two rail bits and keeps the others. Rail 1 becomes 2, stored as 0x40000000, and
    // rail 3 wraps round to 0. The step is taken even when CreateAndLaunch has returned null.
    m_uFlags = (m_uFlags & ~FLAG_RAIL_MASK) | (((rail + 1) % kRailCount) << FLAG_RAIL_SHIFT);
}
