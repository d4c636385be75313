/*
 * Runs a boat that follows a track and, between the track's attack start and end points, lobs
 * shells at random points of the active bomb targets. Two flags steer Update: without the
 * under-way flag the boat is held at zero speed and does not fire, and with it the bombarding flag
 * decides whether the shell timer runs. HandleNewPointType switches the bombardment, while the
 * saved record can bring back both flags together with the timer and interval. MakeDeadByMessage
 * leaves an effect and a wreck and takes the boat out of its under-way state.
 */
#include "game/vehicles/KX_ServerVehicle_PatrolBoat.h"

#include <new>

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_Quat.h"
#include "engine/core/Tavik_Random.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/resource/Tavik_Chunk_Stream.h"
#include "game/core/KX_Connection.h"
#include "game/entities/KX_ServerEntity_VehicleBombTarget.h"
#include "game/fx/KX_SpecialFX_System.h"
#include "game/vehicles/KX_Vehicle_Track.h"
#include "game/weapons/KX_ServerEntity_Projectile.h"

namespace {
namespace KX_ServerVehicle_PatrolBoat_scope {

constexpr uint32_t kNoGuid = 999;
constexpr uint32_t kStandardRestAnim = 0x581FF49Au;  // "standard_rest_anim"
constexpr uint32_t kSecondAnimationWord = 0x874F6287u;
constexpr uint16_t kDeathEffectFlags = 0x2F;
constexpr uint32_t kLogFlags = 0x1;

}  // namespace KX_ServerVehicle_PatrolBoat_scope
}  // namespace

using namespace KX_ServerVehicle_PatrolBoat_scope;

Tavik_Hashed_List<KX_ServerVehicle_PatrolBoat> KX_ServerVehicle_PatrolBoat::s_xList(4);

// The virtual base Tavik_Entity_Server is initialised here by the most derived class, with the
// same guid as the vehicle. The boat enters s_xList as the last step, once it is set up.
KX_ServerVehicle_PatrolBoat::KX_ServerVehicle_PatrolBoat(uint32_t guid)
    : Tavik_Entity_Server(guid),
      Tavik_ServerEntity_PhysicalObject(kBoundingBox),
      KX_ServerActor_Vehicle(guid, kBoundingBox) {
    m_usClassification = kClassification;
    SetCharType(kCharType);
    SetSkin(kSkin);
    SetResistance(KX_DamageBlock(-100.0f, 0.0f, 0.0f, 0.0f, 0.0f));
    SetHealth(kHealth);
    SetRespawnHealth(kHealth);
    SetSkinHash(kSkin);
    m_uAnimationHash = kStandardRestAnim;
    ResetCollisionObject();
    SetShapeHash(kShape);
    m_uSecondAnimationWord = kSecondAnimationWord;
    ResetCollisionObject();
    SetBBIndex(kBoundingBox);
    s_xList.AddToList(this);
}

// Without this, s_xList would still hold the boat after its deletion.
KX_ServerVehicle_PatrolBoat::~KX_ServerVehicle_PatrolBoat() { s_xList.Remove(this); }

KX_ServerVehicle_PatrolBoat* KX_ServerVehicle_PatrolBoat::CreateFromChunkBuffer(uint32_t guid, Tavik_Chunk_Stream& data) {
    // A failed allocation gives null, and the record is then left unread.
    auto* const boat = new (std::nothrow) KX_ServerVehicle_PatrolBoat(guid);
    if (boat != nullptr) {
        ReadCreationRecord(*boat, data);
    }
    return boat;
}

// ---- Record ---------------------------------------------------------------------------------------------

uint32_t KX_ServerVehicle_PatrolBoat::GetChunkBufferSize() {
    // kOwnChunkBytes has to cover what FillInChunkBuffer adds behind the vehicle's record:
    // version, timer, interval and flags.
    return KX_ServerActor_Vehicle::GetChunkBufferSize() + kOwnChunkBytes;
}

bool KX_ServerVehicle_PatrolBoat::FillInChunkBuffer(Tavik_DataWriter& writer) {
    if (!KX_ServerActor_Vehicle::FillInChunkBuffer(writer)) {
        return false;
    }
    // The boat's own version stands behind the vehicle's record, and the reader takes the fields
    // in this same order.
    writer << kChunkVersion << m_fShellTimer << m_fShellInterval << m_uFlags;
    return !writer.IsInError();
}

bool KX_ServerVehicle_PatrolBoat::InitialiseFromChunkBuffer(Tavik_DataReader& reader) {
    // The vehicle's version word decides whether the boat's part follows; it is looked at, not taken.
    Tavik_DataReader look = reader;
    uint32_t vehicleVersion = 0;
    // The word is read through the copy, so the vehicle's reader still finds its version at the
    // front of the record.
    if (!look.ReadU32(vehicleVersion) || !KX_ServerActor_Vehicle::InitialiseFromChunkBuffer(reader)) {
        return false;
    }
    // Such a record has no boat part to read. It still counts as a success, and the timer,
    // interval and flags stay as they were.
    if (vehicleVersion < kFirstVehicleVersionWithBoatPart || vehicleVersion > KX_ServerActor_Vehicle::kChunkVersion) {
        return true;
    }
    uint32_t version = 0;
    if (!reader.ReadU32(version)) {
        return false;
    }
    // A boat part of another version is not read, and the three fields keep their values.
    if (version == kChunkVersion) {
        float timer = 0.0f;
        float interval = 0.0f;
        uint32_t flags = 0;
        // Read into locals, so that a record cut short does not leave the boat with half of its
        // fields changed.
        reader >> timer >> interval >> flags;
        if (reader.IsInError()) {
            return false;
        }
        m_fShellTimer = timer;
        m_fShellInterval = interval;
        m_uFlags = flags;
    }
    // A boat that gets this far starts with full health, whatever health the vehicle's record
    // held.
    SetHealth(kHealth);
    SetRespawnHealth(kHealth);
    return true;
}

// ---- Frame ----------------------------------------------------------------------------------------------

void KX_ServerVehicle_PatrolBoat::Update() {
    KX_ServerActor_Vehicle::Update();
    // A dead or inactive boat does not fire, and its shell timer stands still.
    if (GetHealth() <= 0.0f || !IsActive()) {
        return;
    }
    if ((m_uFlags & FLAG_UNDER_WAY) == 0) {
        // Set again in each such frame, after the vehicle's own update. The return also keeps a
        // boat that is not under way from bombarding.
        SetTargetSpeed(0.0f);
        return;
    }
    if ((m_uFlags & FLAG_BOMBARDING) == 0) {
        return;
    }
    m_fShellTimer -= Tavik_Timers::GetGameTimeSlice();
    if (m_fShellTimer <= 0.0f) {
        // Restarted before the launch and whatever its outcome, so without an active target the
        // next try also waits a full interval.
        m_fShellTimer = m_fShellInterval;
        LaunchShell();
    }
}

void KX_ServerVehicle_PatrolBoat::LaunchShell() {
    Tavik_Vector_3 launch = GetPosition();
    // The launch point lies above the boat, since up is towards smaller y.
    launch.y -= kLaunchHeight;
    Tavik_Vector_3 target;
    if (!KX_ServerEntity_VehicleBombTarget::GetRandomPointInActiveTarget(target)) {
        return;
    }
    // The normalised direction gives each shell the same launch speed, however far away the target
    // is.
    const Tavik_Vector_3 velocity = (target - launch).Normalised() * kShellSpeed;
    if (KX_ServerEntity_Projectile::CreateAndLaunch(kShellType, launch, velocity, GetGuid(), false, target) != nullptr) {
        KX_Connection::Log(kLogFlags, u"Patrol boat %u lobs a shell at (%.2f, %.2f, %.2f)", GetGuid(), target.x,
                           target.y, target.z);
    }
}

void KX_ServerVehicle_PatrolBoat::HandleNewPointType(uint32_t type) {
    KX_ServerActor_Vehicle::HandleNewPointType(type);
    if (type == KX_TRACKPOINT_ATTACK_START) {
        m_uFlags |= FLAG_BOMBARDING;
        // The first shell comes after a random part of the interval: with an interval of 6 seconds
        // and a draw of 0.5, after 3 seconds.
        m_fShellTimer = Tavik_Random::s_xSharedGenerator.GetUniformFloat() * m_fShellInterval;
    } else if (type == KX_TRACKPOINT_ATTACK_END) {
        m_uFlags &= ~FLAG_BOMBARDING;
    }
}

void KX_ServerVehicle_PatrolBoat::MakeDeadByMessage(const KX_Msg_Damage* message) {
    // Health must still be above zero on entry. A boat already dead stops here, so it does not
    // leave a second effect and wreck.
    if (GetHealth() <= 0.0f) {
        return;
    }
    KX_ServerActor_Vehicle::MakeDeadByMessage(message);
    const Tavik_Vector_3 position = GetPosition();
    KX_SpecialFX_System::MakeGlobalPFX(kDeathEffect, position, Tavik_Quat(), kNoGuid, kDeathEffectFlags);
    KX_ServerEntity_Projectile::CreateAndLaunch(kWreckType, position, Tavik_Vector_3(0.0f, 0.0f, 0.0f), GetGuid(), true,
                                                Tavik_Vector_3(0.0f, 0.0f, 0.0f));
    // Should the boat have health and be active again, Update holds its target speed at zero until
    // this flag is set.
    m_uFlags &= ~FLAG_UNDER_WAY;
}
