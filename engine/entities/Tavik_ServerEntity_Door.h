// The server half of a door: a body that slides between a closed and an open position in a set travel
// time, can be locked, will not close on a living actor, blocks or frees the navigation links through
// it, passes its commands on to linked doors and fires level events as it moves. Clients get a small
// door state from which they play the door's sounds. The game's doors derive from it and read the
// physical object's part of the level data after the door's own.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Vector_3.h"
#include "engine/entities/Tavik_ServerEntity_PhysicalObject.h"
#include "engine/entity/Tavik_Entity_Server.h"
#include "engine/entity/Tavik_Message_Door_ClientUpdate.h"

class Tavik_Chunk_Stream;
class Tavik_DataReader;
class Tavik_DataWriter;
struct Tavik_Message;

class Tavik_ServerEntity_Door : public virtual Tavik_Entity_Server, public virtual Tavik_ServerEntity_PhysicalObject {
public:
    static constexpr uint16_t kClassification = 19;

    static constexpr uint16_t kMessageOpen = 3;
    static constexpr uint16_t kMessageClose = 4;
    static constexpr uint16_t kMessageLock = 11;
    static constexpr uint16_t kMessageUnlock = 12;
    static constexpr uint16_t kMessageRequestCreate = 87;

    static constexpr uint16_t kEventOpeningStarted = 5;
    static constexpr uint16_t kEventFullyOpen = 6;
    static constexpr uint16_t kEventClosingStarted = 7;
    static constexpr uint16_t kEventFullyClosed = 8;
    static constexpr uint16_t kEventLocked = 9;
    static constexpr uint16_t kEventUnlocked = 10;

    // Door flags.
    static constexpr uint32_t kFlagLocked = 0x80000000u;
    static constexpr uint32_t kFlagOpen = 0x40000000u;  // commanded open; clear: commanded closed
    static constexpr uint32_t kFlagMoving = 0x20000000u;
    static constexpr uint32_t kFlagOpenWhileLocked = 0x10000000u;  // reported to clients once
    static constexpr uint32_t kFlagPassableWhenOpen = 0x08000000u;
    static constexpr uint32_t kFlagPassableWhenUnlocked = 0x04000000u;
    static constexpr uint32_t kFlagIgnoresActors = 0x02000000u;
    static constexpr uint32_t kDefaultFlags = kFlagPassableWhenOpen;

    static constexpr uint32_t kSoundCount = 9;
    // The writer's version, and the bytes of a record without linked doors.
    static constexpr uint32_t kChunkVersion = 7;
    static constexpr uint32_t kChunkBytesWithoutLinks = 76;

    // Makes an externally controlled body; both positions start where it stands.
    Tavik_ServerEntity_Door();
    ~Tavik_ServerEntity_Door() override;

    // Moves the door towards its commanded position and reports arrival.
    void Update() override;
    // Open, close, lock, unlock and the create request; the first four go to the linked doors first.
    // Every other message answers false.
    bool HandleMessage(const Tavik_Message* message) override;
    // The door's part of the level data, always as version 7. A door at rest is put back at its
    // closed position first, since that is where a reloaded door starts.
    bool FillInChunkBuffer(Tavik_DataWriter& writer) override;
    uint32_t GetChunkBufferSize() override;
    // release: free every listed link. Otherwise they are blocked, unless the door flags let AI pass.
    void UpdateWaypointLinkBlocks(bool release) override;
    virtual bool ShouldForwardThisMessageType(uint16_t id) const;
    // The door's part of the level data, any version. False (the reader in error) on a short or
    // malformed record.
    bool InitialiseFromChunkBuffer(Tavik_DataReader& reader) override;
    // The same part from the loader's stream (bounded by the record), for the game's constructors.
    bool ReadLevelData(Tavik_Chunk_Stream& data);
    void MakeClientUpdateMessage() override;
    // Message 114 for the machine of the requesting entity.
    virtual void MakeCreateMessage(uint32_t requester);

    // The state the clients are told; a pending open-while-locked report is taken (and cleared) by it.
    TAVIK_DOOR_STATES TakeStateForClients();
    TAVIK_DOOR_STATES GetState() const;

    const Tavik_Vector_3& GetClosedPosition() const { return m_xClosedPosition; }
    const Tavik_Vector_3& GetOpenPosition() const { return m_xOpenPosition; }
    void SetPositions(const Tavik_Vector_3& closed, const Tavik_Vector_3& open);
    float GetTravelTime() const { return m_fTravelTime; }
    // A time of 0 or below, or one whose inverse is not finite, makes the door arrive at once.
    void SetTravelTime(float seconds);
    uint32_t GetDoorFlags() const { return m_uDoorFlags; }
    void SetDoorFlags(uint32_t flags) { m_uDoorFlags = flags; }
    bool IsLocked() const { return (m_uDoorFlags & kFlagLocked) != 0; }
    bool IsOpen() const { return (m_uDoorFlags & kFlagOpen) != 0; }
    bool IsMoving() const { return (m_uDoorFlags & kFlagMoving) != 0; }
    uint32_t GetSound(uint32_t index) const { return index < kSoundCount ? m_auDoorSounds[index] : 0; }
    void SetSound(uint32_t index, uint32_t sound);
    // The linked doors' GUIDs (not counting the 999 end mark).
    uint32_t GetLinkedDoorCount() const;
    uint32_t GetLinkedDoor(uint32_t index) const;
    // Replaces the list; false (the list unchanged) when memory runs out.
    bool SetLinkedDoors(const uint32_t* guids, uint32_t count);

private:
    template <class Cursor>
    bool ReadPart(Cursor& cursor);
    void FreeLinkedDoors();
    // Puts the door at the target of its move and reports the arrival.
    void Arrive();
    void FillUpdate(Tavik_Message_Door_ClientUpdate& update);
    // The step from the current position would leave the door inside a living actor's box.
    bool IsBlockedByActor(const Tavik_Vector_3& step) const;

    Tavik_Vector_3 m_xClosedPosition{0.0f, 0.0f, 0.0f};
    Tavik_Vector_3 m_xOpenPosition{0.0f, 0.0f, 0.0f};
    float m_fTravelTime = 1.0f;
    float m_fInverseTravelTime = 1.0f;
    uint32_t m_auDoorSounds[kSoundCount]{};
    uint32_t* m_puLinkedDoors = nullptr;  // ends with 999; null: none
    uint32_t m_uDoorFlags = kDefaultFlags;
};
