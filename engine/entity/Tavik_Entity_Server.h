// The authoritative half of an entity. Every server half is filed in the server registries, joins the
// periodic client-update list (so its MakeClientUpdateMessage runs once per update cycle) and the
// update walk, carries an event table that binds its events to level-authored static-message sets,
// and writes and reads that table as the start of its save data.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/entity/Tavik_Classified_List.h"
#include "engine/entity/Tavik_Combined_List.h"
#include "engine/entity/Tavik_Entity.h"

class Tavik_Chunk_Stream;
class Tavik_DataReader;
class Tavik_DataWriter;

class Tavik_Entity_Server : public Tavik_Entity {
public:
    static constexpr uint16_t kNoMessageSet = 0xFFFF;

    struct Event {
        uint16_t m_usEvent;
        uint16_t m_usMessageSet;  // 0xFFFF: no messages
    };

    // GUID 999 asks the entity system for the next run-time GUID.
    explicit Tavik_Entity_Server(uint32_t guid);
    ~Tavik_Entity_Server() override;

    // Message 2 runs the destroy protocol.
    bool HandleMessage(const Tavik_Message* message) override;

    virtual void PostLoadInitialise();
    virtual bool IsFilledFromChunkBuffer() const;
    virtual bool CanBeSavedToChunk() const;
    virtual uint32_t GetChunkBufferSize();
    // The save data: a version word, the event count and the entries. Writing fails, rather than
    // overrunning, when the writer has no room; reading fails on data that is short, whose count is
    // negative or larger than what follows, or whose entries are cut short, and leaves an empty table.
    virtual bool FillInChunkBuffer(Tavik_DataWriter& writer);
    virtual bool InitialiseFromChunkBuffer(Tavik_DataReader& reader);
    // The same fields through a chunk stream. A read that fails, or whose count is negative or larger
    // than the chunk has room for, leaves an empty table and answers false.
    virtual bool ReadFromChunkStream(Tavik_Chunk_Stream& stream);
    virtual bool WriteToChunkStream(Tavik_Chunk_Stream& stream) const;
    virtual bool IsChunkBufferServerOnly() const;
    virtual bool GetCanBeQuicksaved() const;
    virtual bool IsDestroyedOnQuickload() const;
    virtual void MakeClientUpdateMessage();

    // Marks this half destroyed and tells the client halves (message 2, reliable, to routing code 2).
    void SetThisAndClientsAsDestroyed();
    // Fires every static-message set bound to the event, in table order.
    void SendMessagesForEvent(uint16_t event);
    // An event count and its entries without a leading version word.
    bool ReadEventsFromChunkBuffer(Tavik_DataReader& reader);
    // Moves the reader past the base's save data; false (with the reader's error latched) when that data
    // is malformed.
    static bool SkipDataInChunkBuffer(Tavik_DataReader& reader);

    void SetAlwaysUpdateClient(bool always);
    void SetNeverUpdateClient();
    void RequestClientUpdate();
    void SetUpdateClientEveryFrame(bool everyFrame);
    void SetNeverUpdates(bool never);

    int32_t GetEventCount() const { return m_iEventCount; }
    const Event* GetEventTable() const { return m_pxEventTable; }

    static Tavik_Combined_List<Tavik_Entity_Server> s_xList;
    static Tavik_Classified_List<Tavik_Entity_Server> s_xUpdateableList;

private:
    // Replaces the table by count entries read from the reader; a count of 0 leaves an empty table.
    bool ReadEventEntries(Tavik_DataReader& reader, int32_t count);
    void FreeEventTable();

    int32_t m_iEventCount = 0;
    Event* m_pxEventTable = nullptr;
};
