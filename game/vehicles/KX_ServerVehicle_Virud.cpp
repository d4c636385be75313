/*
 * Runs the server side of a troop dropship that flies a track, puts its riders down by abseiling
 * or landing, hovers near players and fires a nose cannon. HandleNewPointType starts a drop at a
 * track point, and Update then works through m_uState until the seats are empty and the flight
 * goes on. Seats are two groups of bits in m_uFlags, configured and occupied; activation and
 * respawn refill the second from the first. The end of a rider's animation is read from the client
 * half of the same dropship, and the seat's spawner then brings the actor into play. A hover
 * starts only with no seat occupied.
 */
#include "game/vehicles/KX_ServerVehicle_Virud.h"

#include <cmath>
#include <new>

#include "engine/animation/Tavik_Animation.h"
#include "engine/animation/Tavik_AnimationAttachment.h"
#include "engine/animation/Tavik_AnimationStatus.h"
#include "game/actors/KX_Animation_Posable.h"
#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_Euler_3.h"
#include "engine/core/Tavik_Maths.h"
#include "engine/core/Tavik_Random.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/net/Tavik_Network.h"
#include "engine/resource/Tavik_Chunk_Stream.h"
#include "game/actors/KX_Msg_ActorEvents.h"
#include "game/ai/KX_AI_Tactical_System.h"
#include "game/ai/KX_ServerEntity_NPCSpawner.h"
#include "game/core/KX_CheatSystem.h"
#include "game/core/KX_Connection.h"
#include "game/core/KX_Msg_Damage.h"
#include "game/fx/KX_SpecialFX_System.h"
#include "game/player/KX_ServerActor_Player.h"
#include "game/vehicles/KX_ClientVehicle_Virud.h"
#include "game/vehicles/KX_DropshipClientUpdate.h"
#include "game/vehicles/KX_Msg_Virud.h"
#include "game/vehicles/KX_VehicleSight.h"
#include "game/vehicles/KX_Vehicle_Track.h"
#include "game/weapons/KX_ServerEntity_Projectile.h"
#include "game/weapons/KX_Weapon.h"

namespace {

constexpr int32_t kCheatMachinesIgnorePlayers = 8;
constexpr uint32_t kAnimFlagDropEnded = 0x39;
constexpr uint32_t kDeathEffect = 0x526175CDu;
constexpr uint16_t kWreckType = 0x804B;
constexpr uint32_t kRiderKillWeapon = 91;
constexpr uint32_t kPoseFlags = 0x03000000u;
constexpr uint32_t kPFXModeIdle = 1;
constexpr uint32_t kPFXModeBoost = 2;
constexpr uint32_t kLogFlags = 2;

bool CheatIgnoresPlayers() { return KX_CheatSystem::s_abCheatStatus[kCheatMachinesIgnorePlayers]; }

// The quaternion of the Euler angles (pitch x, yaw y, roll z).
Tavik_Quat QuaternionFromEuler(const Tavik_Euler_3& angles) {
    Tavik_Matrix_3x3 matrix;
    matrix.FromEuler(angles);
    return Tavik_Quat::FromRotationMatrix(matrix);
}

// An aim offset of the inaccurate cannon: a side from one draw, then -3 + u or 2 + u.
float AimOffset() {
    // Bit 1 of the first draw picks the side, the second draw the size. With u = 0.5 the result is
    // -2.5 or 2.5, so the aim is pushed to one side or the other instead of being spread around
    // zero.
    const uint32_t side = Tavik_Random::s_xSharedGenerator.Step();
    const float u = Tavik_Random::s_xSharedGenerator.GetUniformFloat();
    return (side & 0x2) == 0 ? -3.0f + u : 2.0f + u;
}

}  // namespace

// A row ties a seat to its attachment, its two drop animations and its default skin. The row
// number is the seat number used for m_auSpawners and the flag bits, so rows cannot be reordered
// alone. The attachments have to differ, because SeatOfAttachment stops at the first match.
const KX_ServerVehicle_Virud::Seat KX_ServerVehicle_Virud::s_axSeats[kSeatCount] = {
    {0x06825FC2u, 0xEE2A50AFu, 0x81CF309Cu, KX_NameID::kRivuSarge},
    {0xC206D6B5u, 0x3D4A2DC4u, 0x1537DB8Bu, KX_NameID::kRivu},
    {0xC206D6B6u, 0x3D4A2DC5u, 0x1537DB8Cu, KX_NameID::kRivu},
    {0xC206D6B7u, 0x3D4A2DC6u, 0x1537DB8Du, KX_NameID::kRivu},
};
const Tavik_Vector_3 KX_ServerVehicle_Virud::xKX_VIRUD_CANNON_POS(0.5f, 0.0f, 3.0f);
Tavik_Hashed_List<KX_ServerVehicle_Virud> KX_ServerVehicle_Virud::s_xList(4);

KX_ServerVehicle_Virud::KX_ServerVehicle_Virud(uint32_t guid)
    : Tavik_Entity_Server(guid),
      Tavik_ServerEntity_PhysicalObject(kBoundingBox),
      KX_ServerActor_Vehicle(guid, kBoundingBox),
      m_fLastSightCheck(Tavik_Timers::s_fLocalScaledTime) {
    m_usClassification = kClassification;
    SetCharType(kCharType);
    SetSkin(kSkin);
    SetSkinHash(kSkin);
    SetHealth(kHealth);
    SetRespawnHealth(kHealth);
    // -100 against component 0 and -15 against component 2; the constructor's fifth argument lands in
    // component 2 (its third would be the fire component).
    SetResistance(KX_DamageBlock(-100.0f, 0.0f, 0.0f, 0.0f, -15.0f));
    SetBBIndex(kBoundingBox);
    m_uAnimationHash = kDropAnimation;
    m_uSecondAnimationWord = kSecondAnimationWord;
    SetShapeHash(kShape);
    // The cannon is optional: without one the dropship still flies and drops its riders, and the
    // frame code tests for null.
    if (KX_Weapon* const cannon = KX_Weapon::CreateServerWeapon(guid, kCannonWeapon)) {
        cannon->SetAI(true);
        SetCurrentWeapon(cannon);
    }
    s_xList.AddToList(this);
}

KX_ServerVehicle_Virud::~KX_ServerVehicle_Virud() { s_xList.Remove(this); }

KX_ServerVehicle_Virud* KX_ServerVehicle_Virud::CreateFromChunkBuffer(uint32_t guid, Tavik_Chunk_Stream& data) {
    auto* const virud = new (std::nothrow) KX_ServerVehicle_Virud(guid);
    if (virud != nullptr) {
        // A failed read does not destroy the dropship. The caller gets it either way, and null
        // only when the allocation failed.
        ReadCreationRecord(*virud, data);
    }
    return virud;
}

// ---- Record ---------------------------------------------------------------------------------------------

uint32_t KX_ServerVehicle_Virud::GetChunkBufferSize() { return KX_ServerActor_Vehicle::GetChunkBufferSize() + kOwnChunkBytes; }

bool KX_ServerVehicle_Virud::FillInChunkBuffer(Tavik_DataWriter& writer) {
    // The own part goes first and the vehicle's record last, the order in which
    // InitialiseFromChunkBuffer reads them. A change to these fields needs the same change there,
    // a matching kOwnChunkBytes and a new version number.
    writer << kChunkVersion << m_uFlags << m_fStateTimer;
    for (uint32_t spawner : m_auSpawners) {
        writer << spawner;
    }
    writer << m_fHoverTimer << m_xHoverOrientation.x << m_xHoverOrientation.y << m_xHoverOrientation.z
           << m_xHoverOrientation.w;
    return !writer.IsInError() && KX_ServerActor_Vehicle::FillInChunkBuffer(writer);
}

// Reads the own part into locals and takes it over only when it has arrived complete, so a record
// cut short there changes nothing. The vehicle's part comes behind it: if that one fails, the own
// fields have already been replaced and the result is false.
bool KX_ServerVehicle_Virud::InitialiseFromChunkBuffer(Tavik_DataReader& reader) {
    uint32_t version = 0;
    if (!reader.ReadU32(version)) {
        return false;
    }
    if (version != kChunkVersion) {
        return true;  // another layout: the dropship keeps what it was built with
    }
    uint32_t flags = 0;
    float stateTimer = 0.0f;
    uint32_t spawners[kSeatCount] = {};
    float hoverTimer = 0.0f;
    Tavik_Quat hover;
    reader >> flags >> stateTimer >> spawners[0] >> spawners[1] >> spawners[2] >> spawners[3] >> hoverTimer;
    reader.ReadQuat(hover);
    if (reader.IsInError()) {
        return false;
    }
    // Bits outside FLAGS_KEPT_ON_LOAD become zero whatever the record holds. Occupied seats do not
    // depend on the record, since activation derives them again from the configured ones.
    m_uFlags = flags & FLAGS_KEPT_ON_LOAD;
    m_fStateTimer = stateTimer;
    for (uint32_t seat = 0; seat < kSeatCount; ++seat) {
        m_auSpawners[seat] = spawners[seat];
    }
    m_fHoverTimer = hoverTimer;
    m_xHoverOrientation = hover;
    const bool read = KX_ServerActor_Vehicle::InitialiseFromChunkBuffer(reader);
    // Done after the vehicle's part, and also when that part failed, so the dropship ends with
    // kHealth whatever the record did to its health.
    SetHealth(kHealth);
    SetRespawnHealth(kHealth);
    return read;
}

// Relies on the drop and hover states having consecutive numbers from STATE_ABSEILING to
// STATE_LANDING_OR_CLIMBING; a new state outside that range would be refused here.
bool KX_ServerVehicle_Virud::IsKnownState(uint32_t state) const {
    return state == STATE_MOVING || (state >= STATE_ABSEILING && state <= STATE_LANDING_OR_CLIMBING);
}

// ---- Messages -------------------------------------------------------------------------------------------

void KX_ServerVehicle_Virud::SendWord(uint16_t id, uint32_t value, bool reliable) {
    // Sends one 32-bit value to the client entity. The message belongs to this method until Send,
    // so a failed write has to destroy it. Callers ask for reliable delivery for seat changes, and
    // not for the PFX modes.
    Tavik_Message* const message = Tavik_Network::CreateMessage(id, 4, GetClassification(), nullptr);
    if (message == nullptr) {
        return;
    }
    KX_Msg_Virud_Word<0> word;
    word.m_uValue = value;
    if (!Tavik_MessageData::Write(word, *message)) {
        Tavik_Network::DestroyMessage(message);
        return;
    }
    if (reliable) {
        message->m_uFlags |= Tavik_Message::kFlagReliable;
    }
    Send(message, Tavik_Network::ROUTE_CLIENT_ENTITY);
}

void KX_ServerVehicle_Virud::SendEmpty(uint16_t id) {
    Send(Tavik_Network::CreateMessage(id, 0, GetClassification(), nullptr), Tavik_Network::ROUTE_CLIENT_ENTITY);
}

bool KX_ServerVehicle_Virud::HandleMessage(const Tavik_Message* message) {
    if (message == nullptr) {
        return false;
    }
    if (message->m_usID != kMessageActivate) {
        return KX_ServerActor_Vehicle::HandleMessage(message);
    }
    // Taken before the vehicle handles the message, because afterwards a first activation could no
    // longer be told from a repeated one. Only a dropship that was inactive refills its seats and
    // resets its speed; a second activation in mid-drop puts nobody back.
    const bool wasActive = IsActive();
    KX_ServerActor_Vehicle::HandleMessage(message);
    if (!wasActive) {
        const uint32_t configured = m_uFlags & FLAG_SEATS_CONFIGURED;
        // An occupied bit lies four places below the configured bit of the same seat, so the shift
        // turns one group into the other. The old occupied bits are cleared first, or a seat no
        // longer configured could stay occupied.
        m_uFlags = (m_uFlags & ~FLAG_SEATS_OCCUPIED) | (configured >> 4);
        // Bit n of the mask is seat n.
        uint32_t mask = 0;
        // The message carries seat numbers instead of flag positions: with seats 0 and 2
        // configured the mask is 1 + 4 = 5.
        for (uint32_t seat = 0; seat < kSeatCount; ++seat) {
            mask |= (configured & ConfiguredBit(seat)) != 0 ? 1u << seat : 0u;
        }
        SendWord(KX_MSG_VIRUD_SEATS, mask, true);
        m_uFlags &= ~FLAG_PLAYER_SEEN;
        m_fSpeed = m_fStartSpeed;
        m_fTargetSpeed = m_fStartSpeed;
    }
    return true;
}

void KX_ServerVehicle_Virud::MakeCreateMessage() {
    Tavik_Message* const message = Tavik_Network::CreateMessage(KX_Msg_Virud_Create::kMessageID,
                                                                KX_Msg_Virud_Create::kDataSize, GetClassification(),
                                                                nullptr);
    if (message == nullptr) {
        return;
    }
    KX_Msg_Virud_Create create;
    create.m_xPosition = GetPosition();
    Tavik_Euler_3 angles;
    angles.FromMatrix(GetOrientation());
    create.m_xEuler = Tavik_Vector_3(angles.x, angles.y, angles.z);
    create.m_fHealth = GetHealth();
    for (uint32_t seat = 0; seat < kSeatCount; ++seat) {
        const KX_ServerEntity_NPCSpawner* const spawner = KX_ServerEntity_NPCSpawner::s_xList.FindObject(m_auSpawners[seat]);
        // A seat needs both its spawner and its configured bit to carry a rider. Without either it
        // goes out as 999 and its look fields stay as the message was built.
        if (spawner == nullptr || (m_uFlags & ConfiguredBit(seat)) == 0) {
            create.m_auRiderGuids[seat] = 999;
            continue;
        }
        // The first actor of the spawner's list is the rider. If there is none yet, the guid is
        // 999 but the seat still gets its default skin, so the client has a look to show.
        const uint32_t riderGuid = spawner->GetNPCCount() > 0 ? spawner->GetNPCList()[0] : 999;
        create.m_auRiderGuids[seat] = riderGuid;
        const KX_ServerEntity_Actor* const rider = KX_ServerEntity_Actor::FindEntity(riderGuid);
        if (rider == nullptr) {
            create.m_auRiderSkins[seat] = s_axSeats[seat].m_uDefaultSkin;
            continue;
        }
        create.m_auRiderSkins[seat] = rider->GetSkin();
        create.m_auRiderTextures[seat] = rider->GetTextureHash();
        create.m_auRiderWeaponSkins[seat] = rider->GetCurrentWeapon() != nullptr ? rider->GetCurrentWeapon()->GetSkinHash() : 0;
    }
    create.m_uConfigured = m_uFlags & FLAG_SEATS_CONFIGURED;
    if (!Tavik_MessageData::Write(create, *message)) {
        Tavik_Network::DestroyMessage(message);
        return;
    }
    Send(message, Tavik_Network::ROUTE_CLIENT_ENTITY);
}

void KX_ServerVehicle_Virud::MakeClientUpdateMessage() {
    KX_Msg_Virud_ClientUpdate update;
    update.m_uGunTarget = m_uGunTarget;
    KX_DropshipClientUpdate::Send(*this, update);
}

// ---- Frame ----------------------------------------------------------------------------------------------

Tavik_Vector_3 KX_ServerVehicle_Virud::GetCannonPosition() const {
    return GetPosition() + GetOrientation() * xKX_VIRUD_CANNON_POS;
}

void KX_ServerVehicle_Virud::Update() {
    KX_ServerActor_Vehicle::Update();
    if (!IsActive()) {
        return;
    }
    const float frameTime = Tavik_Timers::s_fGameTime;
    // Runs in whatever state the dropship is, so the pause after a hover also passes during a
    // drop.
    m_fHoverTimer -= frameTime;
    switch (m_uState) {
        case STATE_ABSEILING:
            // Riders come before the test, so the release of the last one can end the drop in the
            // same update. Time and empty seats are both required: a drop whose riders are gone
            // early still lasts kAbseilTime.
            UpdateRiders(true);
            m_fStateTimer += frameTime;
            if (m_fStateTimer >= kAbseilTime && !IsAnySeatOccupied()) {
                m_uState = STATE_MOVING;
                SendWord(KX_MSG_VIRUD_PFX_STATE, kPFXModeBoost, false);
                m_xAnimFlags.AddFlag(kAnimFlagDropEnded);
            }
            break;
        case STATE_DISEMBARKING:
            UpdateRiders(false);
            m_fStateTimer += frameTime;
            if (m_fStateTimer >= kDisembarkTime && !IsAnySeatOccupied()) {
                // Back to the state it came down in. With every seat empty, UpdateDisembarkingVTOL
                // now climbs instead of sinking.
                m_uState = STATE_LANDING_OR_CLIMBING;
                m_xAnimFlags.AddFlag(kAnimFlagDropEnded);
            }
            break;
        case STATE_HOVERING:
            UpdateHovering();
            break;
        case STATE_LANDING_OR_CLIMBING:
            UpdateDisembarkingVTOL();
            break;
        default:
            break;
    }
    // The search comes after the state's movement, and the muzzle is worked out later still, so
    // both use this frame's position and orientation.
    UpdateSight();
    KX_Weapon* const cannon = GetCurrentWeapon();
    if (cannon == nullptr) {
        return;
    }
    const Tavik_Vector_3 muzzle = GetCannonPosition();
    cannon->SetPosition(muzzle);
    if (m_uGunTarget != 999) {
        const KX_ServerEntity_Actor* const target = KX_ServerEntity_Actor::FindEntity(m_uGunTarget);
        // A destroyed target is not aimed at any more, even if it can still be found;
        // UpdateCannonWeapon runs all the same.
        if (target != nullptr && !target->IsDestroyed()) {
            Tavik_Vector_3 aim = target->GetPosition() - muzzle;
            if ((m_uFlags & FLAG_INACCURATE) != 0) {
                // Each axis gets its own draw on every update. The offset is in units, not
                // degrees, so it matters less with distance: 2.5 units sideways are about 14
                // degrees at 10 units and about 3 degrees at 50.
                aim.x += AimOffset();
                aim.y += AimOffset();
                aim.z += AimOffset();
            }
            KX_VehicleSight::AimCannon(*cannon, aim);
        }
    }
    UpdateCannonWeapon(*cannon);
}

void KX_ServerVehicle_Virud::UpdateMoving(const KX_Vehicle_Track* track) {
    KX_ServerActor_Vehicle::UpdateMoving(track);
    // Zeroed by each moving update, so the time that Update adds up during a drop counts from the
    // last one before it.
    m_fStateTimer = 0.0f;
    // A drop can start only with a seat occupied and a hover only with none, so this cannot
    // replace a drop state that a track point has just set. The player search stands last and runs
    // only when the two cheaper tests pass.
    if (m_fHoverTimer < 0.0f && !IsAnySeatOccupied() && GetTargetPlayer() != nullptr) {
        m_uState = STATE_HOVERING;
        // A draw of 0.5 gives a hover of 2 seconds.
        m_fHoverTimer = 1.0f + 2.0f * Tavik_Random::s_xSharedGenerator.GetUniformFloat();
        SendWord(KX_MSG_VIRUD_PFX_STATE, kPFXModeIdle, false);
    }
}

KX_ServerActor_Player* KX_ServerVehicle_Virud::GetTargetPlayer() const {
    if (CheatIgnoresPlayers() || (m_uFlags & FLAG_IGNORE_PLAYERS) != 0) {
        return nullptr;
    }
    return KX_VehicleSight::FindNearPlayer(GetPosition(), kHoverRange, GetGuid());
}

void KX_ServerVehicle_Virud::UpdateSight() {
    if (!KX_VehicleSight::CannonSearchDue(Tavik_Timers::s_fGameTime, kSightInterval, m_fSightHold, m_fLastSightCheck,
                                          m_uGunTarget)) {
        return;
    }
    // Tested before the search, so while players are ignored the cannon takes up no new target of
    // any kind.
    if (CheatIgnoresPlayers() || (m_uFlags & FLAG_IGNORE_PLAYERS) != 0) {
        return;
    }
    const KX_Weapon* const cannon = GetCurrentWeapon();
    // The long-range flag replaces the fixed range with the cannon's own; without a cannon the
    // fixed one is kept, so the pointer is not followed.
    const float range = (m_uFlags & FLAG_LONG_RANGE) != 0 && cannon != nullptr ? cannon->GetRange() : kSightRange;
    const KX_ServerEntity_Actor* const target =
        KX_VehicleSight::FindCannonTargetAhead(GetCannonPosition(), GetOrientation(), range, GetGuid());
    if (target == nullptr) {
        return;
    }
    m_uGunTarget = target->GetGuid();
    m_fSightHold = kSightHold;
    // The messages go out once, for the first target that is a player. The flag is cleared again
    // by an activation from inactive and by a respawn.
    if ((m_uFlags & FLAG_PLAYER_SEEN) == 0 && KX_ServerActor_Player::s_xList.FindObject(m_uGunTarget) != nullptr) {
        m_uFlags |= FLAG_PLAYER_SEEN;
        SendStaticMessages(KX_NPCACTOR_STATICMESSAGE_SIGHTING);
    }
}

// ---- Drops ----------------------------------------------------------------------------------------------

void KX_ServerVehicle_Virud::Level() {
    // Keeps the heading alone: pitch 0.2, yaw 1.5 and roll 0.1 become 0, 1.5 and 0. Riders' end
    // positions are turned by the dropship's orientation, so a tilt would shift where they are put
    // down.
    Tavik_Euler_3 angles;
    angles.FromMatrix(GetOrientation());
    Tavik_Matrix_3x3 level;
    level.FromEuler(Tavik_Euler_3(0.0f, angles.y, 0.0f));
    SetOrientation(level);
}

void KX_ServerVehicle_Virud::HandleNewPointType(uint32_t type) {
    KX_ServerActor_Vehicle::HandleNewPointType(type);
    if (type != KX_TRACKPOINT_NONE) {
        KX_Connection::Log(kLogFlags, u"Virud %u reaches a point of type 0x%04X", GetGuid(), type);
    }
    if (!IsAnySeatOccupied()) {
        return;  // nobody to put down: the drop point is passed
    }
    // An abseil starts at once from the present height. A landing first has to sink, and its
    // riders are dealt with only after UpdateDisembarkingVTOL has changed the state to
    // STATE_DISEMBARKING.
    if (type == KX_TRACKPOINT_ABSEIL) {
        m_uState = STATE_ABSEILING;
        SendEmpty(KX_MSG_VIRUD_ABSEIL);
        Level();
    } else if (type == KX_TRACKPOINT_LAND) {
        m_uState = STATE_LANDING_OR_CLIMBING;
        Level();
        SendWord(KX_MSG_VIRUD_PFX_STATE, kPFXModeIdle, false);
    }
}

uint32_t KX_ServerVehicle_Virud::SeatOfAttachment(uint32_t attachment) {
    // An unknown id gives kSeatCount, one past the last seat. Callers must compare before using
    // the result as an index; TakeDamageByMessage uses this to tell a hit on a rider from other
    // hits.
    for (uint32_t seat = 0; seat < kSeatCount; ++seat) {
        if (s_axSeats[seat].m_uAttachment == attachment) {
            return seat;
        }
    }
    return kSeatCount;
}

// Tells whether the rider of a seat has finished the given animation and, if so, where its figure
// ended up in the world. False means ask again in the next update. The server has no figures of
// its own here, so everything is read from the client half found under the same guid.
bool KX_ServerVehicle_Virud::FindFigureEnd(uint32_t seat, uint32_t animation, bool bringPoseUpToDate,
                                           Tavik_Vector_3& position, Tavik_Matrix_3x3& orientation) const {
    position = Tavik_Vector_3(0.0f, 0.0f, 0.0f);
    orientation = Tavik_Matrix_3x3();
    KX_ClientVehicle_Virud* const twin = KX_ClientVehicle_Virud::FindVirud(GetGuid());
    if (twin == nullptr) {
        return true;
    }
    Tavik_Animation* const model = twin->GetPosableAnimation();
    if (model == nullptr) {
        return false;
    }
    Tavik_AnimationAttachment* const attachment =
        model->GetAttachmentByID(static_cast<int>(s_axSeats[seat].m_uAttachment));
    const Tavik_Animation* const figure = attachment != nullptr ? attachment->GetAttachedAnimation() : nullptr;
    if (figure == nullptr) {
        // A seat the client seats no figure in (the level gave it no spawner, so the create message carried
        // no rider's look) has no animation that could ever end: waiting for it would hold the dropship at
        // the drop point for good. Its release goes at once, from where the dropship is.
        position = twin->GetCurrentPosition();
        orientation = twin->GetCurrentOrientation();
        return true;
    }
    // Still in another animation, for example because the client has not started the drop yet. The
    // end of that one must not count as the end of the drop.
    if (figure->GetPrimaryAnimHashID() != animation) {
        return false;
    }
    const Tavik_AnimationStatus* const primary = figure->GetPrimaryStatus();
    // A figure without a status has nothing left to play and counts as finished.
    if (primary != nullptr && !primary->HasFinished()) {
        return false;
    }
    const Tavik_Vector_3 twinPosition = twin->GetCurrentPosition();
    const Tavik_Matrix_3x3 twinOrientation = twin->GetCurrentOrientation();
    // Only the abseil asks for this: the model is posed at the client half's present place before
    // the attachment is read. A disembarking figure is read as it stands.
    if (bringPoseUpToDate) {
        model->Update(twinPosition, twinOrientation, -1.0f, kPoseFlags);
    }
    Tavik_Vector_3 local;
    Tavik_Matrix_3x3 localOrientation;
    if (!attachment->GetPosition(&local, &localOrientation)) {
        return false;
    }
    // The attachment's position is relative to the dropship. With the dropship unrotated at (100,
    // -20, 50) and a local position of (0, 5, 2), the rider is put down at (100, -15, 52), 5 units
    // lower because y points down.
    position = twinPosition + twinOrientation * local;
    orientation = twinOrientation * localOrientation;
    return true;
}

void KX_ServerVehicle_Virud::ReleaseRider(uint32_t seat, const Tavik_Vector_3& position,
                                          const Tavik_Matrix_3x3& orientation) {
    KX_Connection::Log(kLogFlags, u"Virud %u puts down the rider of seat %u at (%.2f, %.2f, %.2f)", GetGuid(), seat,
                       static_cast<double>(position.x), static_cast<double>(position.y), static_cast<double>(position.z));
    // The spawner is moved first and asked for its actor afterwards, so the rider starts from
    // where its figure ended.
    if (KX_ServerEntity_NPCSpawner* const spawner = KX_ServerEntity_NPCSpawner::s_xList.FindObject(m_auSpawners[seat])) {
        spawner->SetPosition(position);
        spawner->SetOrientation(orientation);
        spawner->SpawnNPC();
    }
    // Cleared even when no spawner was found. Otherwise IsAnySeatOccupied would stay true and the
    // drop could not end.
    m_uFlags &= ~OccupiedBit(seat);
    SendWord(KX_MSG_VIRUD_PASSENGER_GONE, s_axSeats[seat].m_uAttachment, true);
}

void KX_ServerVehicle_Virud::UpdateRiders(bool abseil) {
    // Seats are independent: each is released in the update in which its own figure is done, in
    // whatever order the animations end.
    for (uint32_t seat = 0; seat < kSeatCount; ++seat) {
        const Seat& entry = s_axSeats[seat];
        if (abseil) {
            UpdateAbseiler(entry.m_uAttachment, entry.m_uAbseilAnim, m_auSpawners[seat]);
        } else {
            UpdateDisembarker(entry.m_uAttachment, entry.m_uDisembarkAnim, m_auSpawners[seat]);
        }
    }
}

// A seat already emptied is not released again: its figure stays at the end of its animation until the
// drop ends, and releasing it on every update would bring a rider killed meanwhile back at the drop point.
void KX_ServerVehicle_Virud::UpdateAbseiler(uint32_t seatAttachment, uint32_t animation, uint32_t /*spawnerGuid*/) {
    // The attachment id is turned back into the seat number. The spawner argument is not used,
    // since ReleaseRider looks the spawner up by seat.
    const uint32_t seat = SeatOfAttachment(seatAttachment);
    if (seat >= kSeatCount || (m_uFlags & OccupiedBit(seat)) == 0) {
        return;
    }
    Tavik_Vector_3 position;
    Tavik_Matrix_3x3 orientation;
    if (FindFigureEnd(seat, animation, true, position, orientation)) {
        ReleaseRider(seat, position, orientation);
    }
}

void KX_ServerVehicle_Virud::UpdateDisembarker(uint32_t seatAttachment, uint32_t animation, uint32_t /*spawnerGuid*/) {
    const uint32_t seat = SeatOfAttachment(seatAttachment);
    if (seat >= kSeatCount || (m_uFlags & OccupiedBit(seat)) == 0) {
        return;
    }
    Tavik_Vector_3 position;
    Tavik_Matrix_3x3 orientation;
    if (FindFigureEnd(seat, animation, false, position, orientation)) {
        ReleaseRider(seat, position, orientation);
    }
}

// Moves the dropship straight down or up, and the seats decide which: with a rider aboard it sinks
// to the ground, with none it climbs back to its track. Both use the same state, so the change of
// direction needs no further flag.
void KX_ServerVehicle_Virud::UpdateDisembarkingVTOL() {
    const float frameTime = Tavik_Timers::s_fGameTime;
    Tavik_Vector_3 position = GetPosition();
    if (IsAnySeatOccupied()) {
        const KX_ClientVehicle_Virud* const twin = KX_ClientVehicle_Virud::FindVirud(GetGuid());
        const Tavik_Animation* const model = twin != nullptr ? twin->GetPosableAnimation() : nullptr;
        // The height above ground comes from the client half's model. Until there is one the
        // dropship keeps its height and state.
        if (model == nullptr) {
            return;
        }
        float height = 0.0f;
        model->GetGroundYPosition(&height, kLandingProbe);
        if (height <= kLandingHeight) {
            // Corrects a step that went too far. If kLandingHeight were 3 and the measured height
            // 2.8, y would change by -0.2, which lifts the dropship to exactly 3.
            position.y += height - kLandingHeight;
            SetPosition(position);
            m_uState = STATE_DISEMBARKING;
            SendEmpty(KX_MSG_VIRUD_LANDED);
        } else {
            position.y += kVerticalSpeed * frameTime;  // y points down: it sinks
            SetPosition(position);
        }
        return;
    }
    const KX_Vehicle_Track* const track = FindCurrentTrack();
    if (track == nullptr) {
        return;
    }
    Tavik_Vector_3 onTrack;
    track->GetPositionFromDistance(m_fDistance, &onTrack);
    // A smaller y is higher, so this is true once the dropship is above its track point: with the
    // track at -20, it climbs on at -19.5 and flies on at -20.1.
    if (onTrack.y > position.y) {
        m_uState = STATE_MOVING;
        SendWord(KX_MSG_VIRUD_PFX_STATE, kPFXModeBoost, false);
    } else {
        position.y -= kVerticalSpeed * frameTime;
        SetPosition(position);
    }
}

// While the timer runs, turns towards the near player; after that, turns back to the track's
// orientation and resumes the flight once it is nearly reached. With no player found the last goal
// is kept.
void KX_ServerVehicle_Virud::UpdateHovering() {
    const Tavik_Quat current = Tavik_Quat::FromRotationMatrix(GetOrientation());
    if (m_fHoverTimer <= 0.0f) {
        const KX_Vehicle_Track* const track = FindCurrentTrack();
        if (track == nullptr) {
            return;
        }
        Tavik_Matrix_3x3 trackOrientation;
        track->GetOrientationFromDistance(m_fDistance, &trackOrientation);
        m_xHoverOrientation = Tavik_Quat::FromRotationMatrix(trackOrientation);
        // For unit quaternions 0.99 is the cosine of half the remaining angle, about 16 degrees in
        // all. The sign is dropped because q and -q describe the same rotation. The new timer
        // value then holds off the next hover in UpdateMoving.
        if (std::fabs(m_xHoverOrientation.Dot(current)) >= 0.99f) {
            m_fHoverTimer = kHoverPause;
            m_uState = STATE_MOVING;
            SendWord(KX_MSG_VIRUD_PFX_STATE, kPFXModeBoost, false);
        }
    } else if (const KX_ServerActor_Player* const player = GetTargetPlayer()) {
        Tavik_Matrix_3x3 towards;
        Tavik_Maths::OrientationFromDirection(towards, player->GetPosition() - GetPosition());
        Tavik_Euler_3 angles;
        angles.FromMatrix(towards);
        // Only the pitch is limited, so the nose does not tip steeply at a player right below; yaw
        // follows the player in full.
        angles.x = angles.x < -kMaxHoverPitch ? -kMaxHoverPitch : (angles.x > kMaxHoverPitch ? kMaxHoverPitch : angles.x);
        m_xHoverOrientation = QuaternionFromEuler(angles);
    }
    // The frame time is the interpolation factor: a frame of 0.05 seconds asks for a 5% step from
    // the present orientation. The turn is therefore quick at first and slows as it nears the
    // goal.
    const Tavik_Quat turned = KX_VehicleSight::Slerp(current, m_xHoverOrientation, Tavik_Timers::s_fGameTime);
    SetOrientation(turned.ToMatrix());
}

// ---- Damage, death and respawn --------------------------------------------------------------------------

void KX_ServerVehicle_Virud::TakeDamageByMessage(const KX_Msg_Damage* message) {
    if (message == nullptr) {
        return;
    }
    // The passed word can name the attachment that was hit. The rider is dealt with first, so a
    // death of the dropship that follows from the same message finds the seat already empty. The
    // dropship takes the damage in either case.
    if (SeatOfAttachment(message->m_uPassedWord) < kSeatCount) {
        KillPassenger(message->m_uPassedWord);
    }
    KX_ServerActor_Vehicle::TakeDamageByMessage(message);
}

void KX_ServerVehicle_Virud::KillPassenger(uint32_t seatAttachment) {
    const uint32_t seat = SeatOfAttachment(seatAttachment);
    if (seat >= kSeatCount) {
        return;
    }
    // Comes before the tests below, so the seat is free even when no actor can be found for it and
    // a drop under way does not wait for a dead rider.
    m_uFlags &= ~OccupiedBit(seat);
    const KX_ServerEntity_NPCSpawner* const spawner = KX_ServerEntity_NPCSpawner::s_xList.FindObject(m_auSpawners[seat]);
    if (spawner == nullptr || spawner->GetNPCCount() == 0 || spawner->GetNPCList()[0] == 999) {
        return;
    }
    Tavik_Message* const message = Tavik_Network::CreateMessage(KX_Msg_Damage::kMessageID, KX_Msg_Damage::kDataSize,
                                                                GetClassification(), nullptr);
    if (message == nullptr) {
        return;
    }
    KX_Msg_Damage damage;
    damage.m_xPosition = Tavik_Vector_3(0.0f, 0.0f, 0.0f);
    damage.m_uFlags = 0x10;
    // Far more than any health used here, so the amount does not have to be matched to the rider.
    damage.m_fTotalDamage = 1.0e30f;
    damage.m_uAttackerGuid = GetGuid();
    damage.m_uWeapon = kRiderKillWeapon;
    damage.m_iBoneId = 0;
    damage.m_uPassedWord = 0;
    damage.m_xDirection = GetPosition();
    if (!Tavik_MessageData::Write(damage, *message)) {
        Tavik_Network::DestroyMessage(message);
        return;
    }
    message->m_uFlags |= Tavik_Message::kFlagReliable;
    // Addressed to the rider's own guid, so the rider takes it through its normal damage handling
    // rather than being changed from here.
    Send(message, spawner->GetNPCList()[0]);
}

void KX_ServerVehicle_Virud::MakeDeadByMessage(const KX_Msg_Damage* message) {
    // Without a death that took effect, the riders are left alone.
    if (!DieIntoWreck(message, kDeathEffect, kWreckType)) {
        return;
    }
    for (uint32_t seat = 0; seat < kSeatCount; ++seat) {
        // Riders already put down have no occupied bit and live on; only those still aboard die
        // with the dropship.
        if ((m_uFlags & OccupiedBit(seat)) != 0) {
            KillPassenger(s_axSeats[seat].m_uAttachment);
        }
    }
}

void KX_ServerVehicle_Virud::Respawn(const Tavik_Vector_3* position, const Tavik_Euler_3* orientation) {
    KX_ServerActor_Vehicle::Respawn(position, orientation);
    // Same shift as on activation: all configured seats are occupied again, however many riders
    // were put down or killed before.
    m_uFlags = (m_uFlags & ~FLAG_SEATS_OCCUPIED) | ((m_uFlags & FLAG_SEATS_CONFIGURED) >> 4);
    m_uFlags &= ~FLAG_PLAYER_SEEN;
    m_uGunTarget = 999;
    m_fStateTimer = 0.0f;
    // The first active update takes the timer below zero, so no pause has to pass before the next
    // hover.
    m_fHoverTimer = 0.0f;
    m_fSightHold = 0.0f;
    m_fLastSightCheck = 0.0f;
    // Every rider comes back where it stands, made inactive again, so that the next drop brings it into play.
    const uint32_t order[kSeatCount] = {1, 2, 3, 0};
    for (uint32_t seat : order) {
        const KX_ServerEntity_NPCSpawner* const spawner = KX_ServerEntity_NPCSpawner::s_xList.FindObject(m_auSpawners[seat]);
        if (spawner == nullptr || spawner->GetNPCCount() == 0) {
            continue;
        }
        KX_ServerEntity_Actor* const rider = KX_ServerEntity_Actor::FindEntity(spawner->GetNPCList()[0]);
        if (rider == nullptr) {
            continue;
        }
        Tavik_Message* const message = Tavik_Network::CreateMessage(KX_Msg_Actor_Respawn::kMessageID,
                                                                    KX_Msg_Actor_Respawn::kDataSize, rider->GetClassification(),
                                                                    nullptr);
        if (message == nullptr) {
            continue;
        }
        KX_Msg_Actor_Respawn respawn;
        // Position and orientation are the rider's present ones, so this revives it in place and
        // does not carry it back to the dropship.
        respawn.m_xPosition = rider->GetPosition();
        Tavik_Euler_3 angles;
        angles.FromMatrix(rider->GetOrientation());
        respawn.m_xEuler = Tavik_Vector_3(angles.x, angles.y, angles.z);
        respawn.m_fHealth = rider->GetRespawnHealth();
        respawn.m_ucFlags = 0;
        respawn.m_ucStayInactive = 1;
        if (Tavik_MessageData::Write(respawn, *message)) {
            // The message is handed straight to the rider without Send, so both guids are filled
            // in by hand.
            message->m_uDestination = rider->GetGuid();
            message->m_uSource = GetGuid();
            rider->HandleMessage(message);
        }
        // Since it was never passed to Send, the message still belongs to this loop and is
        // destroyed whether or not the write succeeded.
        Tavik_Network::DestroyMessage(message);
    }
}
