/*
 * Runs a sliding door on the server from one word of flag bits. A command goes first to the linked
 * doors and then back to this door as a forwarded copy, and the bits change when that copy is
 * handled. Update reads the bits and steps the body between its two end positions until Arrive
 * puts it on the target and sends the closing or opening event. Filling a client message also
 * writes to the flag word, because a pending open-while-locked report is cleared as it is taken.
 * Saving and loading share one field list, and ReadPart also accepts older layouts.
 */
#include "engine/entities/Tavik_ServerEntity_Door.h"

#include <cmath>
#include <new>

#include "engine/core/Tavik_Bounding_Box.h"
#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_FieldList.h"
#include "engine/core/Tavik_FieldWords.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/entities/Tavik_LevelDataCursor.h"
#include "engine/entities/Tavik_ServerEntity_Actor.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/net/Tavik_Network.h"
#include "engine/physics/Tavik_Collision_Object.h"
#include "engine/physics/Tavik_Dynamic_Object.h"
#include "engine/physics/Tavik_Dynamics_System.h"
#include "engine/resource/Tavik_Chunk_Stream.h"

namespace {

// The list carries no stored length, so this value marks its end. A GUID equal to it inside a list
// would hide itself and every entry after it.
constexpr uint32_t kLinkedDoorEnd = Tavik_Entity::kGuidNone;
constexpr uint32_t kGuidBytes = 4;

// Distances are compared as squares, which keeps their order and saves a square root.
float SquaredLength(const Tavik_Vector_3& vector) {
    return vector.x * vector.x + vector.y * vector.y + vector.z * vector.z;
}

// Boxes that touch count as overlapping.
bool Overlap(const Tavik_Bounding_Box& first, const Tavik_Bounding_Box& second) {
    return first.minX <= second.maxX && second.minX <= first.maxX && first.minY <= second.maxY &&
           second.minY <= first.maxY && first.minZ <= second.maxZ && second.minZ <= first.maxZ;
}

}  // namespace

// Both bases are virtual, so these arguments count only when the door itself is the most derived
// class; a deriving class must initialise them itself.
Tavik_ServerEntity_Door::Tavik_ServerEntity_Door()
    : Tavik_Entity_Server(kGuidNone), Tavik_ServerEntity_PhysicalObject(-1) {
    // The allocation can leave the pointer null, which is why the flag below and IsBlockedByActor
    // test it first.
    Tavik_Dynamics_System::AllocateDynamicsBlock(m_pxDynamicObject, TAVIK_DYNAMIC_BLOCK_EXTERNAL_CONTROL);
    if (m_pxDynamicObject != nullptr) {
        m_pxDynamicObject->AddFlags(Tavik_Dynamic_Object::FLAG_OWNER_KEPT);
    }
    m_usClassification = kClassification;
    // Until SetPositions or ReadPart sets them apart, the two ends are equal and the door has no
    // way to travel.
    m_xClosedPosition = GetPosition();
    m_xOpenPosition = m_xClosedPosition;
    SetBlockWaypointLinksFlag(true);
}

Tavik_ServerEntity_Door::~Tavik_ServerEntity_Door() { FreeLinkedDoors(); }

// ---- Settings ---------------------------------------------------------------------------------------------

void Tavik_ServerEntity_Door::SetPositions(const Tavik_Vector_3& closed, const Tavik_Vector_3& open) {
    m_xClosedPosition = closed;
    m_xOpenPosition = open;
}

void Tavik_ServerEntity_Door::SetTravelTime(float seconds) {
    m_fTravelTime = seconds;
    // The inverse is kept so that Update multiplies instead of dividing each frame. It may be
    // infinite: 0 gives infinity, and so does 1e-39, whose inverse of 1e39 is beyond a float.
    // Update tests for both, so nothing is refused here.
    m_fInverseTravelTime = 1.0f / seconds;
}

void Tavik_ServerEntity_Door::SetSound(uint32_t index, uint32_t sound) {
    if (index < kSoundCount) {
        m_auDoorSounds[index] = sound;
    }
}

// Walks the list to its end mark on each call, so loops take the count once beforehand.
uint32_t Tavik_ServerEntity_Door::GetLinkedDoorCount() const {
    uint32_t count = 0;
    if (m_puLinkedDoors != nullptr) {
        while (m_puLinkedDoors[count] != kLinkedDoorEnd) {
            ++count;
        }
    }
    return count;
}

uint32_t Tavik_ServerEntity_Door::GetLinkedDoor(uint32_t index) const {
    return index < GetLinkedDoorCount() ? m_puLinkedDoors[index] : kLinkedDoorEnd;
}

// Copies the GUIDs, so the caller keeps its own array. The new list is complete before the old one
// is freed, which leaves the door's list intact when memory runs out.
bool Tavik_ServerEntity_Door::SetLinkedDoors(const uint32_t* guids, uint32_t count) {
    if (count == 0) {
        FreeLinkedDoors();
        return true;
    }
    // The sum is made in 64 bits: in 32 bits a count of 0xFFFFFFFF plus the end mark would wrap to
    // 0 entries.
    uint32_t* const list = new (std::nothrow) uint32_t[uint64_t(count) + 1];
    if (list == nullptr) {
        return false;
    }
    for (uint32_t index = 0; index < count; ++index) {
        list[index] = guids[index];
    }
    list[count] = kLinkedDoorEnd;
    FreeLinkedDoors();
    m_puLinkedDoors = list;
    return true;
}

void Tavik_ServerEntity_Door::FreeLinkedDoors() {
    delete[] m_puLinkedDoors;
    // Null means no linked doors, and it also makes a second call harmless.
    m_puLinkedDoors = nullptr;
}

// ---- State ------------------------------------------------------------------------------------------------

TAVIK_DOOR_STATES Tavik_ServerEntity_Door::GetState() const {
    // While the door moves, the open bit tells the direction, since it holds the commanded end and
    // not the one reached. Movement and openness are tested before the lock, so a door that was
    // locked while open reports closing until it arrives, and locked after that.
    if (IsMoving()) {
        return IsOpen() ? TAVIK_DOOR_OPENING : TAVIK_DOOR_CLOSING;
    }
    if (IsOpen()) {
        return TAVIK_DOOR_OPEN;
    }
    return IsLocked() ? TAVIK_DOOR_LOCKED : TAVIK_DOOR_CLOSED;
}

// Changes the door: the report is given to one caller and then cleared, after which the ordinary
// state is returned.
TAVIK_DOOR_STATES Tavik_ServerEntity_Door::TakeStateForClients() {
    if ((m_uDoorFlags & kFlagOpenWhileLocked) != 0) {
        m_uDoorFlags &= ~kFlagOpenWhileLocked;
        return TAVIK_DOOR_OPEN_WHILE_LOCKED;
    }
    return GetState();
}

void Tavik_ServerEntity_Door::UpdateWaypointLinkBlocks(bool release) {
    if (release) {
        BlockLinks(false);
        return;
    }
    bool block = true;
    // The links are freed only for an unlocked door with a passable bit. With the default flags
    // (passable when open) a closed door blocks and an opened one frees. With passable when
    // unlocked, a closed door frees them too. Locking blocks in every case.
    if ((m_uDoorFlags & (kFlagPassableWhenOpen | kFlagPassableWhenUnlocked)) != 0 && !IsLocked() &&
        (IsOpen() || (m_uDoorFlags & kFlagPassableWhenUnlocked) != 0)) {
        block = false;
    }
    BlockLinks(block);
}

// ---- Messages ---------------------------------------------------------------------------------------------

bool Tavik_ServerEntity_Door::ShouldForwardThisMessageType(uint16_t id) const {
    // HandleMessage sends each id accepted here to the linked doors before acting on it; an
    // override can change the set.
    return id == kMessageOpen || id == kMessageClose || id == kMessageLock || id == kMessageUnlock;
}

bool Tavik_ServerEntity_Door::HandleMessage(const Tavik_Message* message) {
    if (message == nullptr) {
        return false;
    }
    const uint16_t id = message->m_usID;
    if ((message->m_uFlags & Tavik_Message::kFlagForwarded) == 0 && ShouldForwardThisMessageType(id)) {
        // The linked doors first, then this door: every door, this one included, acts on a forwarded
        // copy, which is never passed on again (so linked doors that name each other do not loop).
        const bool reliable = (message->m_uFlags & Tavik_Message::kFlagReliable) != 0;
        const uint32_t linkedCount = GetLinkedDoorCount();
        for (uint32_t index = 0; index < linkedCount; ++index) {
            Tavik_Network::Forward(message, m_puLinkedDoors[index], kGuidNone, reliable);
        }
        // The original command changes no bits itself. The cases below run when this door handles
        // its own forwarded copy.
        Tavik_Network::Forward(message, GetGuid(), kGuidNone, reliable);
        return true;
    }
    switch (id) {
        case kMessageOpen:
            if (IsLocked()) {
                // Reported to the clients once; unlocking does not replay the command.
                m_uDoorFlags |= kFlagOpenWhileLocked;
                return true;
            }
            // A door on its way closed has the open bit clear, so it passes this test and turns
            // round. A door already opening or open sends no second event.
            if (!IsOpen()) {
                m_uDoorFlags |= kFlagOpen | kFlagMoving;
                SendMessagesForEvent(kEventOpeningStarted);
            }
            UpdateWaypointLinkBlocks(false);
            return true;
        case kMessageClose:
            // Must be tested before the open bit is cleared below; otherwise the door would
            // neither start to move nor send the event.
            if (IsOpen()) {
                m_uDoorFlags |= kFlagMoving;
                SendMessagesForEvent(kEventClosingStarted);
            }
            // The links follow when the door has closed.
            m_uDoorFlags &= ~kFlagOpen;
            return true;
        case kMessageLock:
            m_uDoorFlags |= kFlagLocked;
            SendMessagesForEvent(kEventLocked);
            // Locking an open door also shuts it. Unlike a plain close, the links are blocked at
            // once, because the lock bit is already set when they are updated.
            if (IsOpen()) {
                m_uDoorFlags |= kFlagMoving;
                SendMessagesForEvent(kEventClosingStarted);
            }
            m_uDoorFlags &= ~kFlagOpen;
            UpdateWaypointLinkBlocks(false);
            return true;
        // The door stays where it is commanded to be; only the lock bit and the links change.
        case kMessageUnlock:
            m_uDoorFlags &= ~kFlagLocked;
            SendMessagesForEvent(kEventUnlocked);
            UpdateWaypointLinkBlocks(false);
            return true;
        case kMessageRequestCreate:
            MakeCreateMessage(message->m_uSource);
            return true;
        default:
            return false;
    }
}

// Takes the pending report out of the door, so call it only for a message that is about to be
// sent.
void Tavik_ServerEntity_Door::FillUpdate(Tavik_Message_Door_ClientUpdate& update) {
    FillInClientUpdate(update.m_xPhysical);
    update.m_uState = TakeStateForClients();
}

void Tavik_ServerEntity_Door::MakeClientUpdateMessage() {
    Tavik_Message* const message = Tavik_Network::CreateMessage(
        Tavik_Message_Door_ClientUpdate::kMessageID, Tavik_Message_Door_ClientUpdate::kDataSize, GetClassification(),
        nullptr);
    // Returning before the record is filled keeps a pending open-while-locked report for the next
    // update.
    if (message == nullptr) {
        return;
    }
    Tavik_Message_Door_ClientUpdate update;
    FillUpdate(update);
    if (!Tavik_MessageData::Write(update, *message)) {
        // A message that could not be filled is never handed to the network, so it has to be
        // destroyed here.
        Tavik_Network::DestroyMessage(message);
        return;
    }
    Send(message, Tavik_Network::ROUTE_CLIENT_ENTITY);
}

// Answers a create request with the current state and the sounds, which the regular update does
// not carry.
void Tavik_ServerEntity_Door::MakeCreateMessage(uint32_t requester) {
    Tavik_Message* const message =
        Tavik_Network::CreateMessage(Tavik_Msg_DoorCreate::kMessageID, Tavik_Msg_DoorCreate::kDataSize,
                                     GetClassification(), nullptr);
    if (message == nullptr) {
        return;
    }
    Tavik_Msg_DoorCreate create;
    FillUpdate(create.m_xUpdate);
    for (uint32_t index = 0; index < kSoundCount; ++index) {
        create.m_auSounds[index] = m_auDoorSounds[index];
    }
    if (!Tavik_MessageData::Write(create, *message)) {
        Tavik_Network::DestroyMessage(message);
        return;
    }
    // This message does not go through Send, so its destination and source are set by hand.
    message->m_uDestination = Tavik_Network::ROUTE_CLIENT_ENTITY;
    message->m_uSource = GetGuid();
    Tavik_Network::SendToSpecificMachine(message, requester);
}

// ---- Movement ---------------------------------------------------------------------------------------------

bool Tavik_ServerEntity_Door::IsBlockedByActor(const Tavik_Vector_3& step) const {
    if (m_pxDynamicObject == nullptr || m_pxDynamicObject->GetCollisionObject() == nullptr) {
        return false;
    }
    // A copy, so moving it by the step leaves the body where it is.
    Tavik_Bounding_Box doorBox = m_pxDynamicObject->GetBoundingBox();
    doorBox.Translate(step);
    for (Tavik_Hashed_List_It<Tavik_ServerEntity_Actor> it(Tavik_ServerEntity_Actor::s_xList, true); !it.Done();
         it.Next(true)) {
        const Tavik_ServerEntity_Actor* const actor = it.GetCurrent();
        const Tavik_Dynamic_Object* const body = actor->GetDynamicObject();
        // Actors with no health left do not hold a door open, and those without a collision object
        // have no box to test.
        if (actor->GetHealth() <= 0.0f || body == nullptr || body->GetCollisionObject() == nullptr) {
            continue;
        }
        Tavik_Bounding_Box actorBox = body->GetCollisionObject()->GetBoundingBox();
        // The collision object's box is relative to the actor, so it is moved to the actor's
        // position before the comparison.
        actorBox.Translate(actor->GetPosition());
        if (Overlap(doorBox, actorBox)) {
            return true;
        }
    }
    return false;
}

// Update's last step usually goes a little past the target, so the exact end position is set here.
// The moving bit is cleared before the event goes out, so the door is already at rest by then.
void Tavik_ServerEntity_Door::Arrive() {
    SetPosition(IsOpen() ? m_xOpenPosition : m_xClosedPosition);
    m_uDoorFlags &= ~kFlagMoving;
    if (IsOpen()) {
        SendMessagesForEvent(kEventFullyOpen);
    } else {
        SendMessagesForEvent(kEventFullyClosed);
        // The close command left the links alone until now. An opening door needs no update here,
        // since the open command made it.
        UpdateWaypointLinkBlocks(false);
    }
}

// The physical object is a shared base: the game door runs its step once, beside this one.
void Tavik_ServerEntity_Door::Update() {
    if (!IsMoving()) {
        // Set every frame at rest, so a loaded door, or one whose end positions were changed,
        // takes its place on the next Update.
        SetPosition(IsOpen() ? m_xOpenPosition : m_xClosedPosition);
        return;
    }
    const bool closing = !IsOpen();
    const Tavik_Vector_3 full = m_xClosedPosition - m_xOpenPosition;
    const float wholeWay = SquaredLength(full);
    // Holds the whole way at first, which is what the actor test takes; it is scaled to one frame
    // only after that test.
    Tavik_Vector_3 step = closing ? full : Tavik_Vector_3(-full.x, -full.y, -full.z);

    // A closing door that would move into a living actor goes back to open and tries again next frame.
    if (closing && (m_uDoorFlags & kFlagIgnoresActors) == 0 && IsBlockedByActor(step)) {
        // The bits are left as they are, moving and commanded closed, which is what makes the next
        // Update try again.
        SetPosition(m_xOpenPosition);
        return;
    }
    // A travel time of 0 (or one so small that its inverse overflows) would scale the step to an
    // infinite or NaN position, and a negative one would send the door away for ever: such a door
    // arrives at once instead.
    if (!(m_fTravelTime > 0.0f) || !std::isfinite(m_fInverseTravelTime)) {
        Arrive();
        return;
    }
    // The share of the whole way covered in this frame: with a travel time of 2 seconds the
    // inverse is 0.5, and a slice of 0.1 seconds gives 0.05, or 0.15 units of a 3 unit way.
    const float scale = m_fInverseTravelTime * Tavik_Timers::GetGameTimeSlice();
    step = Tavik_Vector_3(step.x * scale, step.y * scale, step.z * scale);
    const Tavik_Vector_3 position = GetPosition() + step;
    SetPosition(position);

    // Measured from where this move started, so a door sent back the other way reverses from where it
    // stands. Equal positions give a whole way of 0 that no distance exceeds: such a door never arrives.
    const Tavik_Vector_3& start = closing ? m_xOpenPosition : m_xClosedPosition;
    // For a way of 2 units wholeWay is 4. At 2.1 units from the start the square is 4.41 and the
    // door arrives; at exactly 2 it is not yet greater, so arrival waits for the next frame.
    if (SquaredLength(position - start) > wholeWay) {
        Arrive();
    }
}

// ---- Level data -------------------------------------------------------------------------------------------

namespace {

// The door's settings behind its version word. Versions 0, 6 and 7 hold them, and only 6 and 7 the
// sounds; other versions go straight on to the linked doors.
struct DoorSettings {
    // The order of these fields is the order in the data, for reading and writing alike. Version 0
    // has 8 words, versions 6 and 7 have 17 with the nine sounds.
    template <class Archive>
    void Fields(Archive& archive) {
        archive(m_xClosed, m_xOpen, m_fTravelTime, m_uFlags);
        if (archive.GetVersion() != 0) {
            archive(m_auSounds);
        }
    }

    static bool IsIn(uint32_t version) { return version == 6 || version == 7 || version == 0; }

    // The settings the door has: what it writes, and what a part without them leaves.
    static DoorSettings Of(const Tavik_ServerEntity_Door& door) {
        DoorSettings settings;
        settings.m_xClosed = door.GetClosedPosition();
        settings.m_xOpen = door.GetOpenPosition();
        settings.m_fTravelTime = door.GetTravelTime();
        settings.m_uFlags = door.GetDoorFlags();
        for (uint32_t index = 0; index < Tavik_ServerEntity_Door::kSoundCount; ++index) {
            settings.m_auSounds[index] = door.GetSound(index);
        }
        return settings;
    }

    Tavik_Vector_3 m_xClosed;
    Tavik_Vector_3 m_xOpen;
    float m_fTravelTime = 0.0f;
    uint32_t m_uFlags = 0;
    uint32_t m_auSounds[Tavik_ServerEntity_Door::kSoundCount] = {};
};

}  // namespace

template <class Cursor>
bool Tavik_ServerEntity_Door::ReadPart(Cursor& cursor) {
    // All reads go into locals and the members are set only after the last one, so a false return
    // leaves the door as it was. After the version come the settings (0, 6 and 7), the linked
    // doors (any version) and the blocked links (4 to 6).
    Tavik_Field_U32 versionWord;
    if (!Tavik_FieldList::Read(cursor, versionWord)) {
        return false;
    }
    const uint32_t version = versionWord.m_xValue;
    // Starts from the door's own values, so a version without settings writes them back unchanged
    // below.
    DoorSettings settings = DoorSettings::Of(*this);
    if (DoorSettings::IsIn(version)) {
        DoorSettings read;
        if (!Tavik_FieldList::Read(cursor, read, version)) {
            return false;
        }
        if (version == 0) {
            // No sounds in it: the door keeps its own.
            for (uint32_t index = 0; index < kSoundCount; ++index) {
                read.m_auSounds[index] = settings.m_auSounds[index];
            }
            // Keeps a version 0 record from causing an open-while-locked report to the clients on
            // load.
            read.m_uFlags &= ~kFlagOpenWhileLocked;
        }
        settings = read;
    }

    // The count is bounded by the record before count + 1 entries are made, so no count can wrap the
    // size or run the reads past the data.
    Tavik_Field_U32 linkedCountWord;
    if (!Tavik_FieldList::Read(cursor, linkedCountWord) ||
        !Tavik_LevelDataCursor::HasRoomFor(cursor, linkedCountWord.m_xValue, kGuidBytes)) {
        return false;
    }
    const uint32_t linkedCount = linkedCountWord.m_xValue;
    uint32_t* linked = nullptr;
    if (linkedCount != 0) {
        linked = new (std::nothrow) uint32_t[uint64_t(linkedCount) + 1];
        if (linked == nullptr) {
            // The record itself was readable, so the cursor has to be put in error by hand to
            // match the false result.
            cursor.SetError();
            return false;
        }
        for (uint32_t index = 0; index < linkedCount; ++index) {
            Tavik_Field_U32 guid;
            if (!Tavik_FieldList::Read(cursor, guid)) {
                // Until the members are set below, this function owns the list, and every early
                // return has to free it.
                delete[] linked;
                return false;
            }
            linked[index] = guid.m_xValue;
        }
        linked[linkedCount] = kLinkedDoorEnd;
    }

    // Old records carry the links the door blocks. The physical object counts them in a byte: past 255
    // the first 255 are kept and the rest passed over, so the next part still starts where it should.
    bool hasOldLinks = false;
    uint32_t oldLinkCount = 0;
    BlockedLink oldLinks[kMaxBlockedLinks];
    if (version >= 4 && version <= 6) {
        Tavik_Field_U32 storedCountWord;
        if (!Tavik_FieldList::Read(cursor, storedCountWord) ||
            !Tavik_LevelDataCursor::HasRoomFor(cursor, storedCountWord.m_xValue, kBlockedLinkBytes)) {
            delete[] linked;
            return false;
        }
        const uint32_t storedCount = storedCountWord.m_xValue;
        oldLinkCount = storedCount < kMaxBlockedLinks ? storedCount : kMaxBlockedLinks;
        for (uint32_t index = 0; index < oldLinkCount; ++index) {
            if (!Tavik_FieldList::Read(cursor, oldLinks[index])) {
                delete[] linked;
                return false;
            }
        }
        // With 300 stored links and room for 255, this passes over the remaining 45.
        if (!Tavik_LevelDataCursor::Skip(cursor, (storedCount - oldLinkCount) * kBlockedLinkBytes)) {
            delete[] linked;
            return false;
        }
        hasOldLinks = true;
    }

    m_xClosedPosition = settings.m_xClosed;
    m_xOpenPosition = settings.m_xOpen;
    m_uDoorFlags = settings.m_uFlags;
    for (uint32_t index = 0; index < kSoundCount; ++index) {
        m_auDoorSounds[index] = settings.m_auSounds[index];
    }
    FreeLinkedDoors();
    // The door owns the list from here on and frees it in FreeLinkedDoors.
    m_puLinkedDoors = linked;
    if (hasOldLinks) {
        SetBlockedLinks(oldLinks, oldLinkCount);
        // Needs the new flags and the new links in place, since the flags decide whether those
        // links are blocked.
        UpdateWaypointLinkBlocks(false);
    }
    // Before version 6, "passable while unlocked" meant nothing without "passable while open".
    if (version < 6 && (m_uDoorFlags & kFlagPassableWhenOpen) == 0) {
        m_uDoorFlags &= ~kFlagPassableWhenUnlocked;
    }
    // Goes through the setter so that the inverse is worked out along with the time.
    SetTravelTime(settings.m_fTravelTime);
    return true;
}

bool Tavik_ServerEntity_Door::InitialiseFromChunkBuffer(Tavik_DataReader& reader) { return ReadPart(reader); }

bool Tavik_ServerEntity_Door::ReadLevelData(Tavik_Chunk_Stream& data) { return ReadPart(data); }

uint32_t Tavik_ServerEntity_Door::GetChunkBufferSize() {
    // The 76 fixed bytes are the version word, 17 words of settings and the linked door count.
    // Three linked doors make it 88. This has to stay in step with FillInChunkBuffer.
    return kChunkBytesWithoutLinks + kGuidBytes * GetLinkedDoorCount();
}

bool Tavik_ServerEntity_Door::FillInChunkBuffer(Tavik_DataWriter& writer) {
    SetBBIndex(-1);
    // Saving moves the door itself: one resting open stands at its closed position until the next
    // Update puts it back. A moving door stays where it is.
    if (!IsMoving()) {
        SetPosition(m_xClosedPosition);
    }
    DoorSettings settings = DoorSettings::Of(*this);
    const uint32_t linkedCount = GetLinkedDoorCount();
    // The first failed write stops the rest. The order matches ReadPart, and no blocked links
    // follow because version 7 is outside the range that has them.
    bool written = Tavik_FieldList::Write(writer, Tavik_Field_U32{kChunkVersion}) &&
                   Tavik_FieldList::Write(writer, settings, kChunkVersion) &&
                   Tavik_FieldList::Write(writer, Tavik_Field_U32{linkedCount});
    for (uint32_t index = 0; index < linkedCount && written; ++index) {
        written = Tavik_FieldList::Write(writer, Tavik_Field_U32{m_puLinkedDoors[index]});
    }
    return written;
}
