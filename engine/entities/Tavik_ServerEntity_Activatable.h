// The base of the level's logic entities on the server: an entity with an active flag that reacts to
// the five engine messages (destroy, activate, deactivate, trigger, untrigger) by calling five virtual
// hooks. Level designers wire these entities together with static message sets. The entity is on the
// server's per-frame update list exactly while it is active, and never sends periodic client updates.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/entity/Tavik_Entity_Server.h"

class Tavik_Chunk_Stream;
class Tavik_DataReader;
class Tavik_DataWriter;

class Tavik_ServerEntity_Activatable : public Tavik_Entity_Server {
public:
    // The engine's messages that drive every activatable; none carries data.
    static constexpr uint16_t kMessageDestroy = 2;
    static constexpr uint16_t kMessageActivate = 3;
    static constexpr uint16_t kMessageDeactivate = 4;
    static constexpr uint16_t kMessageTrigger = 5;
    static constexpr uint16_t kMessageUnTrigger = 10;

    // The activatable part's version word as written; 2 has no event table, 1 carries nothing but its
    // version word, which stays in the data for the next class part.
    static constexpr uint32_t kPartVersion = 3;

    // Builds the server half for the GUID and reads the activatable part of its level record. Malformed
    // data (short, a negative or oversized event count) leaves the stream in error, so the loader
    // refuses the entity.
    Tavik_ServerEntity_Activatable(uint32_t guid, Tavik_Chunk_Stream& data);
    ~Tavik_ServerEntity_Activatable() override;

    // Messages 2, 3, 4, 5 and 10 call the hooks and are always reported handled; a destroyed
    // activatable reports every message handled and does nothing.
    bool HandleMessage(const Tavik_Message* message) override;
    bool CanBeSavedToChunk() const override;
    // The event table's size plus the version and active words.
    uint32_t GetChunkBufferSize() override;
    // The activatable part as level data holds it: version 3, the event table, the active word.
    bool FillInChunkBuffer(Tavik_DataWriter& writer) override;
    // Reads an activatable part into this existing entity (same rules as the constructor).
    bool InitialiseFromChunkBuffer(Tavik_DataReader& reader) override;
    // The save record: s32 version, the event-table save part, u32 active. Reading calls OnActivation or
    // OnDeactivation when the saved flag differs from the current one.
    bool ReadFromChunkStream(Tavik_Chunk_Stream& stream) override;
    bool WriteToChunkStream(Tavik_Chunk_Stream& stream) const override;

    // The hooks. The base's OnActivation and OnDeactivation set and clear the flag with the update-list
    // state; OnTrigger and OnUnTrigger do nothing; OnDestruction marks the entity destroyed, clears the
    // flag and takes it off the update list.
    virtual void OnActivation();
    virtual void OnDeactivation();
    virtual void OnTrigger();
    virtual void OnUnTrigger();
    virtual void OnDestruction();

    // Reads an activatable part for another class. With a null entity the event table is skipped;
    // otherwise it is read into that entity. The active flag is stored through the pointer (when given)
    // except for a version-1 part. False (stream in error) on malformed data.
    static bool ParseChunkBuffer(Tavik_Chunk_Stream& data, bool* active, Tavik_Entity_Server* entity);
    static bool ParseChunkBuffer(Tavik_DataReader& data, bool* active, Tavik_Entity_Server* entity);

    bool IsActive() const { return m_bActive; }

protected:
    // Starts active (on the update list), for classes that are not made from level data.
    explicit Tavik_ServerEntity_Activatable(uint32_t guid);

    // Sets the flag and puts the entity on the update list or takes it off to match.
    void SetActive(bool active);

private:
    bool m_bActive = false;
};
