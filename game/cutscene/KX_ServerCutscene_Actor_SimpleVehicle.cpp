/*
 * Drives a vehicle through its cutscene on the server and keeps what is tied to it in step: the
 * entity that takes hits, the dynamics system for its riders and the looping engine sound.
 * LoadFromChunk fills the parts, mesh, slaves and message sets; Initialise then poses the vehicle,
 * creates the entity and attaches the slaves; Update runs each frame, and Finish undoes the work
 * of Initialise. Actor and entity know each other, so whichever goes first has to cut the link.
 * The route class at the end plays its scene with a zero step while it is held.
 */
#include "game/cutscene/KX_ServerCutscene_Actor_SimpleVehicle.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <numbers>

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/cutscene/Tavik_Cutscene.h"
#include "engine/cutscene/Tavik_Cutscene_Track.h"
#include "engine/entity/Tavik_Entity.h"
#include "engine/entity/Tavik_StaticMessage_System.h"
#include "engine/core/Tavik_Maths.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_Network.h"
#include "engine/physics/Tavik_CollisionMesh.h"
#include "engine/resource/Tavik_Chunk_BoundedRead.h"
#include "engine/resource/Tavik_Chunk_Header.h"
#include "engine/resource/Tavik_Chunk_Stream.h"
#include "engine/sound/Tavik_Sound_System.h"
#include "game/core/KX_Dynamics.h"
#include "game/entities/KX_ServerEntity_PhysicalObject.h"
#include "game/machines/KX_ServerEntity_TakeFocusObject.h"
#include "game/player/KX_ServerActor_Player.h"
#include "game/vehicles/KX_ClientEntity_Cutscene_Actor_SimpleVehicle.h"
#include "game/vehicles/KX_ServerEntity_Cutscene_Actor_SimpleVehicle.h"

namespace {

// One bounds setting shared by the read helpers and HasRoom, so that single values and whole
// arrays are measured against the same limit.
constexpr Tavik_OutsideChunk kBounds = Tavik_OutsideChunk::STREAM;

bool ReadU32(Tavik_Chunk_Stream& stream, uint32_t& value) { return Tavik_ReadChunkU32(stream, value, kBounds); }

bool ReadFloat(Tavik_Chunk_Stream& stream, float& value) { return Tavik_ReadChunkFloat(stream, value, kBounds); }

// True when count entries of entryBytes each fit in what the record has left.
bool HasRoom(const Tavik_Chunk_Stream& stream, uint32_t count, uint32_t entryBytes) {
    // Multiplied in 64 bits, since the count comes from the record: 0x20000000 parts of 8 bytes
    // make 2^32, which 32 bits would wrap to 0 and let through.
    const uint64_t bytes = static_cast<uint64_t>(count) * entryBytes;
    return bytes <= 0xFFFFFFFFu && Tavik_ChunkHasBytes(stream, static_cast<uint32_t>(bytes), kBounds);
}

// When the network hands out no message, the switch is dropped without notice to the caller.
void SendSwitch(uint16_t id, uint32_t source, uint32_t destination) {
    if (Tavik_Message* const message = Tavik_Network::CreateMessage(id, 0, 0, nullptr)) {
        message->m_uSource = source;
        message->m_uDestination = destination;
        Tavik_Network::Send(message, true, true);
    }
}

}  // namespace

KX_ServerCutscene_Actor_SimpleVehicle::KX_ServerCutscene_Actor_SimpleVehicle(Tavik_Cutscene* cutscene)
    : Tavik_Cutscene_Actor(kKind, cutscene),
      m_xSmoother(KX_Cutscene_TrackSmoother::kDefaultGain, std::numbers::pi_v<float>) {}

// Repeats the sound, dynamics and entity steps of Finish for an actor deleted without it. After
// Finish the handle is -1, the flag false and the entity pointer null, so these steps find nothing
// left to do. The slaves are not released here; that happens only in Finish.
KX_ServerCutscene_Actor_SimpleVehicle::~KX_ServerCutscene_Actor_SimpleVehicle() {
    StopEngineSound();
    if (m_bDynamicsSystem) {
        KX_Dynamics::DeleteIndependentDynamicsSystem(m_uEntityGuid);
        m_bDynamicsSystem = false;
    }
    DestroyEntity();
    FreeParts();
    delete[] m_pxSlaves;
    m_pxSlaves = nullptr;
    m_uSlaveCount = 0;
    // The client twin reads the mesh only through this actor, looked up at each test: it is gone with it.
    delete m_pxMesh;
    m_pxMesh = nullptr;
}

void KX_ServerCutscene_Actor_SimpleVehicle::FreeParts() {
    delete[] m_puShapes;
    delete[] m_puSkins;
    m_puShapes = nullptr;
    m_puSkins = nullptr;
    m_uPartCount = 0;
}

// Replaces the parts. Either array may be null, which leaves its entries 0; LoadFromChunk uses
// this to get arrays of the right size to read into. The arguments must not be the actor's own
// arrays, because those are freed first. The count is set last, so a failed allocation leaves the
// actor with no parts.
bool KX_ServerCutscene_Actor_SimpleVehicle::SetParts(const uint32_t* shapes, const uint32_t* skins, uint32_t count) {
    FreeParts();
    if (count == 0) {
        return true;
    }
    m_puShapes = new (std::nothrow) uint32_t[count];
    m_puSkins = new (std::nothrow) uint32_t[count];
    if (m_puShapes == nullptr || m_puSkins == nullptr) {
        FreeParts();
        return false;
    }
    for (uint32_t index = 0; index < count; ++index) {
        m_puShapes[index] = shapes != nullptr ? shapes[index] : 0;
        m_puSkins[index] = skins != nullptr ? skins[index] : 0;
    }
    m_uPartCount = count;
    return true;
}

bool KX_ServerCutscene_Actor_SimpleVehicle::SetSlaves(const KX_ServerCutscene_Actor_SimpleVehicle_Slave* slaves,
                                                      uint32_t count) {
    // The old list goes first, so a failed allocation leaves no slaves rather than the previous
    // ones. Attaching happens in Initialise, so the list has to be set before it.
    delete[] m_pxSlaves;
    m_pxSlaves = nullptr;
    m_uSlaveCount = 0;
    if (count == 0) {
        return true;
    }
    m_pxSlaves = new (std::nothrow) KX_ServerCutscene_Actor_SimpleVehicle_Slave[count];
    if (m_pxSlaves == nullptr) {
        return false;
    }
    for (uint32_t index = 0; index < count; ++index) {
        m_pxSlaves[index] = slaves[index];
    }
    m_uSlaveCount = count;
    return true;
}

uint32_t KX_ServerCutscene_Actor_SimpleVehicle::GetModelHash() const {
    if (m_uPartCount == 0) {
        return 0;
    }
    const uint32_t shape = m_puShapes[0];
    return (shape == 0 || shape == 999) ? m_puSkins[0] : shape;
}

// A vehicle without parts has model hash 0 and therefore counts as row 1.
uint32_t KX_ServerCutscene_Actor_SimpleVehicle::GetVehicleKind() const { return GetModelHash() == kDropshipModel ? 0 : 1; }

float KX_ServerCutscene_Actor_SimpleVehicle::EnginePitch(float step, float speed) {
    // The track still reports a speed for the current time when the scene does not advance, so the
    // zero step has to be caught before the division.
    if (step == 0.0f) {
        return kMinPitch;
    }
    // Only speeds between 16 and 24 change the pitch: 10 gives 0.5 and is raised to 0.8, 22 gives
    // 1.1, and 30 gives 1.5 and is cut to 1.2.
    return std::clamp(speed / kPitchSpeedDivisor, kMinPitch, kMaxPitch);
}

void KX_ServerCutscene_Actor_SimpleVehicle::SetEngineSound(uint32_t sound) {
    // Setting the sound that is already set keeps the running loop instead of starting it over.
    if (sound == m_uEngineSound) {
        return;
    }
    // A new loop replaces the old one at the next update.
    StopEngineSound();
    m_uEngineSound = sound;
}

// Ends the loop but keeps m_uEngineSound, so a later Update starts it again. The handle goes back
// to -1, which marks that nothing is playing and makes a second call do nothing.
void KX_ServerCutscene_Actor_SimpleVehicle::StopEngineSound() {
    if (m_iEngineSoundHandle != -1) {
        Tavik_Sound_System::DestroySound(m_iEngineSoundHandle);
        m_iEngineSoundHandle = -1;
    }
}

void KX_ServerCutscene_Actor_SimpleVehicle::NotifyEntityDestroyed(const KX_ServerEntity_Cutscene_Actor_SimpleVehicle* entity) {
    // Only the entity the actor holds now clears the pointer; a late notice from an earlier one
    // must not make the actor forget its successor.
    if (entity != nullptr && entity == m_pxEntity) {
        m_pxEntity = nullptr;
    }
}

void KX_ServerCutscene_Actor_SimpleVehicle::DestroyEntity() {
    if (KX_ServerEntity_Cutscene_Actor_SimpleVehicle* const entity = m_pxEntity) {
        // Cleared before the calls below, so that if they lead back to NotifyEntityDestroyed it
        // finds nothing to match. The entity is detached before it is destroyed, so it no longer
        // refers to an actor that may be going away too.
        m_pxEntity = nullptr;
        entity->DetachActor();
        entity->Retire();
        entity->SetThisAndClientsAsDestroyed();
    }
}

// Gives back the message blocks of the three damage sets. The destructor does not touch them, so
// this has to run before the actor is deleted. Each set is marked empty afterwards, so a second
// call does not delete the same block twice.
void KX_ServerCutscene_Actor_SimpleVehicle::PreDestructionCleanup() {
    Tavik_Cutscene_Actor::PreDestructionCleanup();
    for (uint16_t* set : {&m_usDestroyedMessages, &m_usDamagedMessages, &m_usBadlyDamagedMessages}) {
        if (*set != kNoMessages) {
            Tavik_StaticMessage_System::s_xHandler.DeleteMessageBlock(*set);
            *set = kNoMessages;
        }
    }
}

// ---- Start, frame and end -------------------------------------------------------------------------------

void KX_ServerCutscene_Actor_SimpleVehicle::Initialise() {
    Tavik_Cutscene_Actor::Initialise();
    m_pxTarget = nullptr;
    if (m_pxCutscene != nullptr) {
        // The first target in actor order is used and later ones are ignored. With none in the
        // scene, the vehicle turns with its track.
        for (int32_t index = 0; index < m_pxCutscene->GetActorCount(); ++index) {
            Tavik_Cutscene_Actor* const actor = m_pxCutscene->GetActor(index);
            if (actor != nullptr && actor->GetKind() == KX_ServerCutscene_Actor_SimpleVehicleTarget::kKind) {
                m_pxTarget = actor;
                break;
            }
        }
    }
    // A zero step poses the vehicle before the entity is made for it. It must follow the search
    // above, because Update faces the target when there is one. If an engine sound is set, its
    // loop also starts here, at the lowest pitch.
    Update(0.0f);
    // Removes an entity left from an earlier Initialise that no Finish followed.
    DestroyEntity();
    m_pxEntity = KX_ServerEntity_Cutscene_Actor_SimpleVehicle::Create(this);
    // Without an entity there is no dynamic object to register, so no slave is attached and no
    // player is placed. The actor itself can still be updated.
    if (m_pxEntity == nullptr) {
        return;
    }
    m_pxEntity->MakeClientUpdateMessage();
    KX_Dynamics::AddIndependentDynamicsSystem(m_uEntityGuid, m_pxEntity->GetDynamicObject());
    // Tells Finish and the destructor that a system is registered under this GUID and has to be
    // deleted once.
    m_bDynamicsSystem = true;

    uint32_t takeFocusGuid = kNoGuid;
    bool anyTakeFocus = false;
    for (uint32_t index = 0; index < m_uSlaveCount; ++index) {
        const KX_ServerCutscene_Actor_SimpleVehicle_Slave& slave = m_pxSlaves[index];
        // Slaves whose GUID finds no physical object at this moment are passed over; nothing tries
        // again later.
        if (KX_ServerEntity_PhysicalObject* const object = KX_ServerEntity_PhysicalObject::s_xList.FindObject(slave.m_uGuid)) {
            object->UseParentRelativeDynamics(m_uEntityGuid, slave.m_xOrientation, slave.m_xOffset);
        }
        // If several slaves carry the flag, the last one in the list is used.
        if (slave.m_ucTakeFocus != 0) {
            takeFocusGuid = slave.m_uGuid;
            anyTakeFocus = true;
        }
    }
    if (anyTakeFocus) {
        PutPlayerOnSlave(takeFocusGuid);
    }
}

// Looks for the player among the slaves themselves: with player 7 and a gun 40 that carries the
// flag, player 7 takes the focus of gun 40. The first slave that is a player wins. If either the
// player or the object is not found, no message is sent and no focus changes hands.
void KX_ServerCutscene_Actor_SimpleVehicle::PutPlayerOnSlave(uint32_t takeFocusGuid) {
    KX_ServerActor_Player* player = nullptr;
    for (uint32_t index = 0; index < m_uSlaveCount && player == nullptr; ++index) {
        player = KX_ServerActor_Player::s_xList.FindObject(m_pxSlaves[index].m_uGuid);
    }
    KX_ServerEntity_TakeFocusObject* const object = KX_ServerEntity_TakeFocusObject::FindEntity(takeFocusGuid);
    if (player == nullptr || object == nullptr) {
        return;
    }
    SendSwitch(kMessageSwitchOn, m_uEntityGuid, takeFocusGuid);
    object->TakeFocus(player->GetGuid());
}

void KX_ServerCutscene_Actor_SimpleVehicle::Update(float step) {
    Tavik_Cutscene_Actor::Update(step);
    // Facing a target sets the direction at once, without UpdateOrientation and its smoothing.
    if (m_pxTarget != nullptr) {
        Tavik_Vector_3 offset = m_pxTarget->GetPosition() - m_xPosition;
        const float length = offset.Length();
        // Standing exactly on the target gives no direction and would divide by zero, so the
        // previous orientation is kept.
        if (length > 0.0f) {
            offset = offset * (1.0f / length);
            Tavik_Maths::OrientationFromDirection(m_xOrientation, offset);
        }
    } else {
        UpdateOrientation();
    }
    // When a client twin exists in this process, the pose of its root bone is added on top of the
    // track's pose, so the server position follows the animation as well.
    if (const KX_ClientEntity_Cutscene_Actor_SimpleVehicle* const twin = KX_ClientEntity_Cutscene_Actor_SimpleVehicle::s_pxThis) {
        Tavik_Vector_3 bonePosition;
        Tavik_Matrix_3x3 boneOrientation;
        if (twin->GetRootBoneLocation(bonePosition, boneOrientation)) {
            // The position comes first because the bone's offset is turned by the vehicle's
            // orientation alone; after the next line it would be turned by the bone's own rotation
            // too.
            m_xPosition = m_xPosition + m_xOrientation * bonePosition;
            m_xOrientation = m_xOrientation * boneOrientation;
        }
    }
    // What follows serves only the sound, so a silent vehicle skips the track lookup and keeps its
    // last pitch value.
    if (m_uEngineSound == 0) {
        return;
    }
    // As long as the handle is -1, each update tries to start the loop; after that the loop is
    // only moved along with the vehicle.
    if (m_iEngineSoundHandle == -1) {
        m_iEngineSoundHandle = Tavik_Sound_System::PlayLoopingSound(m_uEngineSound, &m_xPosition, -1.0f, -1.0f);
    } else {
        Tavik_Sound_System::SetSoundPosition(m_iEngineSoundHandle, m_xPosition, false);
    }
    float speed = 0.0f;
    // Without a current track the speed stays 0, which gives the lowest pitch.
    if (const Tavik_Cutscene_Track* const track = GetCurrentTrack(); track != nullptr && m_pxCutscene != nullptr) {
        speed = track->GetSpeedFromTime(m_pxCutscene->GetCurrentTime());
    }
    m_fEnginePitch = EnginePitch(step, speed);
    // Tested again because the start just above may have given no handle.
    if (m_iEngineSoundHandle != -1) {
        Tavik_Sound_System::SetSoundPitch(m_iEngineSoundHandle, m_fEnginePitch);
    }
}

void KX_ServerCutscene_Actor_SimpleVehicle::UpdateOrientation() {
    // The base class writes the track's direction straight into m_xOrientation, so the old value
    // has to be saved first. The wanted direction is then copied as well, because the smoother
    // writes its result over the same member. That result is the starting point of the next call,
    // and each call turns by one more step.
    const Tavik_Matrix_3x3 previous = m_xOrientation;
    Tavik_Cutscene_Actor::UpdateOrientation();
    if (m_bSmoothTurning) {
        const Tavik_Matrix_3x3 wanted = m_xOrientation;
        m_xSmoother.TurnTowardsOrientation(m_xOrientation, previous, wanted);
    }
}

void KX_ServerCutscene_Actor_SimpleVehicle::ReleaseSlaves() {
    // Goes through every slave and not only those flagged at the start, since any of them may be
    // in use by now. The two lookups are independent: one GUID can be both a take-focus object and
    // a physical object.
    for (uint32_t index = 0; index < m_uSlaveCount; ++index) {
        const uint32_t guid = m_pxSlaves[index].m_uGuid;
        if (KX_ServerEntity_TakeFocusObject* const object = KX_ServerEntity_TakeFocusObject::FindEntity(guid)) {
            // Read before the focus is returned, because ReturnFocus has to be told who held it.
            const uint32_t user = object->GetTakeFocusGuid();
            if (user != KX_ServerEntity_TakeFocusObject::kHolderNone) {
                object->ReturnFocus(user);
                SendSwitch(kMessageSwitchOff, m_uEntityGuid, guid);
            }
        }
        if (KX_ServerEntity_PhysicalObject* const object = KX_ServerEntity_PhysicalObject::s_xList.FindObject(guid)) {
            object->StopUsingParentRelativeDynamics();
        }
    }
}

void KX_ServerCutscene_Actor_SimpleVehicle::Finish() {
    // Runs the steps of Initialise backwards: the slaves let go while the dynamics system they are
    // placed in still exists, and the system goes before the entity whose dynamic object it was
    // given.
    ReleaseSlaves();
    if (m_bDynamicsSystem) {
        KX_Dynamics::DeleteIndependentDynamicsSystem(m_uEntityGuid);
        m_bDynamicsSystem = false;
    }
    DestroyEntity();
    // The target is an actor of the scene, so it is only forgotten here, not deleted.
    m_pxTarget = nullptr;
    // The loop would otherwise play on at the last place the vehicle stood.
    StopEngineSound();
    Tavik_Cutscene_Actor::Finish();
}

// ---- Animations -----------------------------------------------------------------------------------------

void KX_ServerCutscene_Actor_SimpleVehicle::ChangeAnimation(int32_t index, float a, int32_t flags, float b) const {
    // There is an entity only between Initialise and Finish, so requests outside that span are
    // ignored.
    if (m_pxCutscene == nullptr || index == -1 || m_pxEntity == nullptr) {
        return;
    }
    // The name only shows that the slot is filled; the entity is given the index.
    const char* const name = m_pxCutscene->m_xAnimationNames.Get(index);
    if (name == nullptr || name[0] == '\0') {
        return;
    }
    m_pxEntity->ChangeAnimation(index, a, flags, b);
}

void KX_ServerCutscene_Actor_SimpleVehicle::PlayAnimationToPos(int32_t index, float a, float b, float c, int32_t flags,
                                                               float d) const {
    if (m_pxCutscene == nullptr || index == -1 || m_pxEntity == nullptr) {
        return;
    }
    const char* const name = m_pxCutscene->m_xAnimationNames.Get(index);
    if (name == nullptr || name[0] == '\0') {
        return;
    }
    m_pxEntity->PlayAnimationToPos(index, a, b, c, flags, d);
}

// ---- The record -----------------------------------------------------------------------------------------

bool KX_ServerCutscene_Actor_SimpleVehicle::ReadSlaves(Tavik_Chunk_Stream& stream, uint32_t version, uint32_t count) {
    // A GUID of 4 bytes, nine orientation floats of 36 and three offset floats of 12 make 52; from
    // version 3 on a flag word brings it to 56.
    const uint32_t entryBytes = version >= 3 ? kSlaveBytes : kOldSlaveBytes;
    // Checked before the allocation, so a count the record cannot back up never sizes an array.
    if (!HasRoom(stream, count, entryBytes)) {
        return false;
    }
    if (count == 0) {
        return true;
    }
    m_pxSlaves = new (std::nothrow) KX_ServerCutscene_Actor_SimpleVehicle_Slave[count];
    if (m_pxSlaves == nullptr) {
        return false;
    }
    // Set before the entries are read. If a read fails, the array stays with the actor, the
    // entries not reached keep their defaults, and the next load or the destructor frees it.
    m_uSlaveCount = count;
    for (uint32_t index = 0; index < count; ++index) {
        KX_ServerCutscene_Actor_SimpleVehicle_Slave& slave = m_pxSlaves[index];
        if (!ReadU32(stream, slave.m_uGuid)) {
            return false;
        }
        for (auto& row : slave.m_xOrientation.m) {
            for (float& value : row) {
                if (!ReadFloat(stream, value)) {
                    return false;
                }
            }
        }
        if (!ReadFloat(stream, slave.m_xOffset.x) || !ReadFloat(stream, slave.m_xOffset.y) ||
            !ReadFloat(stream, slave.m_xOffset.z)) {
            return false;
        }
        if (version >= 3) {
            uint32_t word = 0;
            if (!ReadU32(stream, word)) {
                return false;
            }
            // The flags are the two highest bytes of the word: 0x01000000 gives a take-focus flag
            // of 1 and 0 for the other. The lower 16 bits are dropped.
            slave.m_ucTakeFocus = static_cast<uint8_t>(word >> 24);
            slave.m_ucUnused = static_cast<uint8_t>(word >> 16);
        }
    }
    return true;
}

bool KX_ServerCutscene_Actor_SimpleVehicle::LoadFromChunk(const Tavik_Chunk_Header& header, Tavik_Chunk_Stream& stream) {
    // Parts, slaves and mesh of an earlier load go first, so two records never mix. A load that
    // fails midway can leave some of the new values in place, so the actor should not be used
    // after a false return.
    FreeParts();
    delete[] m_pxSlaves;
    m_pxSlaves = nullptr;
    m_uSlaveCount = 0;
    delete m_pxMesh;
    m_pxMesh = nullptr;
    if (!Tavik_Cutscene_Actor::LoadFromChunk(header, stream)) {
        return false;
    }
    uint32_t version = 0;
    uint32_t parts = 0;
    if (!ReadU32(stream, version) || !ReadU32(stream, parts)) {
        return false;
    }
    // Every part needs its shape word (and its skin word from version 4 on) in the record.
    if (!HasRoom(stream, parts, version >= 4 ? 8u : 4u)) {
        return false;
    }
    if (parts > 0) {
        // Makes both arrays filled with zeros. Records before version 4 carry no skins, so theirs
        // stay 0.
        if (!SetParts(nullptr, nullptr, parts)) {
            return false;
        }
        for (uint32_t index = 0; index < parts; ++index) {
            if (!ReadU32(stream, m_puShapes[index])) {
                return false;
            }
        }
        if (version >= 4) {
            for (uint32_t index = 0; index < parts; ++index) {
                if (!ReadU32(stream, m_puSkins[index])) {
                    return false;
                }
            }
        }
    }
    uint32_t meshSize = 0;
    if (!ReadU32(stream, meshSize) || !HasRoom(stream, meshSize, 1)) {
        return false;
    }
    if (meshSize > 0) {
        uint8_t* const bytes = new (std::nothrow) uint8_t[meshSize];
        if (bytes == nullptr || !stream.ReadData(bytes, meshSize)) {
            delete[] bytes;
            return false;
        }
        // The mesh is read within its own bytes: a mesh that claims more than its size is refused.
        Tavik_DataReader reader(bytes, meshSize);
        m_pxMesh = new (std::nothrow) Tavik_CollisionMesh(reader);
        delete[] bytes;
        if (m_pxMesh == nullptr || !m_pxMesh->IsValid()) {
            delete m_pxMesh;
            m_pxMesh = nullptr;
            return false;
        }
    }
    uint32_t unused = 0;
    uint32_t slaves = 0;
    // The first word is read only to move past it; WriteToChunkStream puts a 0 in its place.
    if (!ReadU32(stream, unused) || !ReadU32(stream, slaves) || !ReadSlaves(stream, version, slaves)) {
        return false;
    }
    // Before version 2 a record holds only the destroyed and damaged sets, 4 bytes; later ones add
    // the badly damaged set for 6. The third is reset below, so an older record leaves it empty.
    const uint32_t setCount = version >= 2 ? 3u : 2u;
    if (!Tavik_ChunkHasBytes(stream, setCount * 2u, kBounds)) {
        return false;
    }
    m_usBadlyDamagedMessages = kNoMessages;
    uint16_t* const sets[3] = {&m_usDestroyedMessages, &m_usDamagedMessages, &m_usBadlyDamagedMessages};
    for (uint32_t index = 0; index < setCount; ++index) {
        if (!stream.ReadU16(*sets[index])) {
            return false;
        }
    }
    // Smooth turning and the engine sound are reset before their version checks, so a record too
    // old to carry them loads with both off.
    m_bSmoothTurning = false;
    if (version >= 5) {
        uint32_t smooth = 0;
        if (!ReadU32(stream, smooth)) {
            return false;
        }
        m_bSmoothTurning = smooth != 0;
    }
    m_uEngineSound = 0;
    return version < 6 || ReadU32(stream, m_uEngineSound);
}

bool KX_ServerCutscene_Actor_SimpleVehicle::WriteToChunkStream(Tavik_Chunk_Stream& stream) const {
    // Writes the layout of version 6 whatever version was loaded, in the order LoadFromChunk reads
    // it, so the two must change together. After the first failed write, written stays false and
    // nothing more goes out.
    bool written = Tavik_Cutscene_Actor::WriteToChunkStream(stream) && stream.WriteU32(kWrittenVersion) &&
                   stream.WriteU32(m_uPartCount);
    for (uint32_t index = 0; written && index < m_uPartCount; ++index) {
        written = stream.WriteU32(m_puShapes[index]);
    }
    for (uint32_t index = 0; written && index < m_uPartCount; ++index) {
        written = stream.WriteU32(m_puSkins[index]);
    }
    // The mesh is carried only by the level data the tools write; an actor written back has none.
    written = written && stream.WriteU32(0) && stream.WriteU32(0) && stream.WriteU32(m_uSlaveCount);
    for (uint32_t index = 0; written && index < m_uSlaveCount; ++index) {
        const KX_ServerCutscene_Actor_SimpleVehicle_Slave& slave = m_pxSlaves[index];
        written = stream.WriteU32(slave.m_uGuid);
        for (const auto& row : slave.m_xOrientation.m) {
            for (float value : row) {
                written = written && stream.WriteFloat(value);
            }
        }
        written = written && stream.WriteFloat(slave.m_xOffset.x) && stream.WriteFloat(slave.m_xOffset.y) &&
                  stream.WriteFloat(slave.m_xOffset.z) &&
                  stream.WriteU32((static_cast<uint32_t>(slave.m_ucTakeFocus) << 24) |
                                  (static_cast<uint32_t>(slave.m_ucUnused) << 16));
    }
    return written && stream.WriteU16(m_usDestroyedMessages) && stream.WriteU16(m_usDamagedMessages) &&
           stream.WriteU16(m_usBadlyDamagedMessages) && stream.WriteU32(m_bSmoothTurning ? 1u : 0u) &&
           stream.WriteU32(m_uEngineSound);
}

// ---- The route ------------------------------------------------------------------------------------------

void KX_ServerCutscene_SimpleVehicleRoute::Update(float step) { KX_Cutscene::Update(IsHeld() ? 0.0f : step); }

bool KX_ServerCutscene_SimpleVehicleRoute::LoadFromChunk(const Tavik_Chunk_Header& header, Tavik_Chunk_Stream& stream) {
    // Cleared first, so a file before version 16, which has no route words, ends with no flags
    // set.
    m_uRouteFlags = 0;
    if (!KX_Cutscene::LoadFromChunk(header, stream)) {
        return false;
    }
    if (header.GetVersion() < kFirstRouteVersion) {
        return true;
    }
    uint32_t subVersion = 0;
    if (!ReadU32(stream, subVersion)) {
        return false;
    }
    // Only sub-version 0 has its flags read; with another number the load still succeeds and the
    // flags stay 0.
    if (subVersion == 0) {
        // With the held bit removed below, a stored 0xC0000000 loads as 0x40000000: full health,
        // not held.
        if (!ReadU32(stream, m_uRouteFlags)) {
            return false;
        }
        // A route never starts held.
        m_uRouteFlags &= ~FLAG_HELD;
    }
    return true;
}

// Appends sub-version 0 and the flags, highest byte first, so 0x40000000 is written as 40 00 00
// 00. The cursor moves 8 bytes beyond the scene's own data, and the caller's buffer must have room
// for them.
void KX_ServerCutscene_SimpleVehicleRoute::SaveToChunk(char*& cursor) {
    KX_Cutscene::SaveToChunk(cursor);
    for (uint32_t word : {0u, m_uRouteFlags}) {
        for (int shift = 24; shift >= 0; shift -= 8) {
            *cursor++ = static_cast<char>(word >> shift);
        }
    }
}

// The 8 bytes are the two words SaveToChunk appends; a word added there has to be counted here as
// well.
uint32_t KX_ServerCutscene_SimpleVehicleRoute::GetChunkSize() { return KX_Cutscene::GetChunkSize() + 8; }
