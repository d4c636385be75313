/*
 * Builds and tears down the server half of an entity, keeping its place in the lists that other
 * systems walk, and owns its table of event-to-message bindings. The constructor files the entity
 * under its GUID, for client updates and for per-frame updates, and the destructor undoes each of
 * these. Loading comes either through a data reader or through a chunk stream, and both replace
 * the table only once a whole new one has been read. SendMessagesForEvent later walks that table,
 * while a destroy message marks this half and passes the news to the clients.
 */
#include "engine/entity/Tavik_Entity_Server.h"

#include <new>

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_FieldList.h"
#include "engine/entity/Tavik_Entity_EventTable.h"
#include "engine/entity/Tavik_Entity_PeriodicClientUpdateList.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "engine/entity/Tavik_StaticMessage_System.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_NetMsg_System.h"
#include "engine/net/Tavik_Network.h"
#include "engine/resource/Tavik_Chunk_Stream.h"

Tavik_Combined_List<Tavik_Entity_Server> Tavik_Entity_Server::s_xList(32);
// The subset that Tavik_Entity_System walks each frame to call Update while the server runs;
// SetNeverUpdates takes an entity out without touching s_xList, so messages still find it by GUID.
Tavik_Classified_List<Tavik_Entity_Server> Tavik_Entity_Server::s_xUpdateableList;

namespace {

// Both sizes come from the field lists that also read and write the records, so the size checks
// below stay in step with the layout when a field is added.
const uint32_t kBaseHeaderBytes = Tavik_FieldList::GetSize(Tavik_EventTable_Head{});
const uint32_t kEventEntryBytes = Tavik_FieldList::GetSize(Tavik_EventTable_Entry{});

// One entry read into the table: false (the cursor in error) when it is cut short.
template <class Cursor>
bool ReadEventEntry(Cursor& cursor, Tavik_Entity_Server::Event& event) {
    Tavik_EventTable_Entry entry;
    if (!Tavik_FieldList::Read(cursor, entry)) {
        return false;
    }
    event.m_usEvent = entry.m_usEvent;
    event.m_usMessageSet = entry.m_usMessageSet;
    return true;
}

// The save part and the chunk buffer hold the same bytes.
template <class Cursor>
bool WriteEventTable(Cursor& cursor, const Tavik_Entity_Server::Event* table, int32_t count) {
    // Two bindings give a head of {0, 2}, then two entries. The first failed write ends the loop,
    // and what was already written stays in the cursor.
    bool written = Tavik_FieldList::Write(cursor, Tavik_EventTable_Head{0, count});
    for (int32_t index = 0; written && index < count; ++index) {
        written = Tavik_FieldList::Write(cursor, Tavik_EventTable_Entry{table[index].m_usEvent, table[index].m_usMessageSet});
    }
    return written;
}

// Fires one static-message set from the entity's GUID, at once or after the messages' own delays.
void SendStaticMessageSet(uint16_t messageSet, uint32_t sourceGuid) {
    Tavik_StaticMessage_System::s_xHandler.SendMessages(messageSet, sourceGuid, 0.0f);
}

}  // namespace

Tavik_Entity_Server::Tavik_Entity_Server(uint32_t guid) {
    // The GUID must be settled before the lists below are joined, because s_xList is searched by
    // it. RegisterServerEntity passes over GUIDs that another entity still holds, even one marked
    // destroyed but not yet deleted.
    if (guid == kGuidNone) {
        Tavik_Entity_System::RegisterServerEntity(this, false);
    } else {
        m_uGuid = guid;
    }
    s_xList.Add(this);
    Tavik_Entity_System::s_xPeriodicClientUpdateList.AddToList(this);
    s_xUpdateableList.Add(this);
}

Tavik_Entity_Server::~Tavik_Entity_Server() {
    Tavik_NetMsg_System::EntityDestroyed(m_uGuid);
    // An entity sits in the periodic list or in the every-frame list, not both, so the second is
    // tried only when the first did not hold it.
    if (!Tavik_Entity_System::s_xPeriodicClientUpdateList.RemoveFromList(this)) {
        Tavik_Entity_System::s_xConstantClientUpdateList.Remove(this);
    }
    FreeEventTable();
    s_xUpdateableList.Remove(this);
    s_xList.Remove(this);
}

bool Tavik_Entity_Server::HandleMessage(const Tavik_Message* message) {
    if (message == nullptr || message->m_usID != kMessageDestroy) {
        return false;
    }
    SetThisAndClientsAsDestroyed();
    return true;
}

void Tavik_Entity_Server::PostLoadInitialise() {}
bool Tavik_Entity_Server::IsFilledFromChunkBuffer() const { return true; }
// A plain server entity stays out of saved chunks; a derived class has to override this to opt in.
bool Tavik_Entity_Server::CanBeSavedToChunk() const { return false; }
bool Tavik_Entity_Server::IsChunkBufferServerOnly() const { return false; }
bool Tavik_Entity_Server::GetCanBeQuicksaved() const { return true; }
bool Tavik_Entity_Server::IsDestroyedOnQuickload() const { return true; }
void Tavik_Entity_Server::MakeClientUpdateMessage() {}

uint32_t Tavik_Entity_Server::GetChunkBufferSize() {
    // Must match what FillInChunkBuffer writes. The cast is sound because m_iEventCount is only
    // ever set to 0 or to a count already checked as not negative.
    return kBaseHeaderBytes + kEventEntryBytes * static_cast<uint32_t>(m_iEventCount);
}

bool Tavik_Entity_Server::FillInChunkBuffer(Tavik_DataWriter& writer) {
    return WriteEventTable(writer, m_pxEventTable, m_iEventCount);
}

bool Tavik_Entity_Server::InitialiseFromChunkBuffer(Tavik_DataReader& reader) {
    reader.Skip(4);  // the version word: every version so far has the same layout
    return ReadEventsFromChunkBuffer(reader);
}

bool Tavik_Entity_Server::ReadFromChunkStream(Tavik_Chunk_Stream& stream) {
    // The old table goes first, so every early return below leaves the entity with an empty one.
    FreeEventTable();
    Tavik_EventTable_Head head;
    if (!Tavik_FieldList::Read(stream, head) || head.m_iCount < 0) {
        return false;
    }
    const int32_t count = head.m_iCount;
    if (count == 0) {
        return true;
    }
    // The count is checked against what the chunk still holds before the table is sized by it.
    if (stream.GetChunkEnd() >= 0 && uint64_t(kEventEntryBytes) * uint32_t(count) > stream.GetChunkBytesLeft()) {
        stream.SetError();
        return false;
    }
    // Outside a chunk the stream's end is not known in advance: the table then grows only as entries
    // actually arrive, so a corrupt count cannot size it.
    uint32_t capacity = count < 64 ? static_cast<uint32_t>(count) : 64u;
    Event* table = new (std::nothrow) Event[capacity];
    if (table == nullptr) {
        return false;
    }
    for (uint32_t index = 0; index < static_cast<uint32_t>(count); ++index) {
        if (index == capacity) {
            // Doubles, but stops at count: for 200 entries the capacity goes 64, 128, 200. As
            // index is still below count here, the new size is always larger than the old.
            const uint32_t grown = capacity * 2 < static_cast<uint32_t>(count) ? capacity * 2 : static_cast<uint32_t>(count);
            Event* const larger = new (std::nothrow) Event[grown];
            if (larger == nullptr) {
                delete[] table;
                return false;
            }
            for (uint32_t copied = 0; copied < capacity; ++copied) {
                larger[copied] = table[copied];
            }
            delete[] table;
            table = larger;
            capacity = grown;
        }
        if (!ReadEventEntry(stream, table[index])) {
            delete[] table;
            return false;
        }
    }
    // Pointer and count are set together, after the last entry has arrived, so a half-read table
    // is never visible.
    m_pxEventTable = table;
    m_iEventCount = count;
    return true;
}

bool Tavik_Entity_Server::WriteToChunkStream(Tavik_Chunk_Stream& stream) const {
    return WriteEventTable(stream, m_pxEventTable, m_iEventCount);
}

bool Tavik_Entity_Server::ReadEventsFromChunkBuffer(Tavik_DataReader& reader) {
    int32_t count = 0;
    reader.ReadS32(count);
    // ReadS32's own result is not needed here, because ReadEventEntries asks the reader whether it
    // is in error before using the count.
    return ReadEventEntries(reader, count);
}

bool Tavik_Entity_Server::SkipDataInChunkBuffer(Tavik_DataReader& reader) {
    // Works without an entity and allocates nothing. Unlike ReadEventsFromChunkBuffer it expects
    // the version word, which is part of the head.
    Tavik_EventTable_Head head;
    if (!Tavik_FieldList::Read(reader, head)) {
        return false;
    }
    const int32_t count = head.m_iCount;
    // A negative count has no entries behind it and the data after it cannot be trusted.
    if (count < 0 || !reader.HasRoomFor(static_cast<uint32_t>(count), kEventEntryBytes)) {
        reader.SetError();
        return false;
    }
    return reader.Skip(kEventEntryBytes * static_cast<uint32_t>(count));
}

bool Tavik_Entity_Server::ReadEventEntries(Tavik_DataReader& reader, int32_t count) {
    FreeEventTable();
    if (reader.IsInError()) {
        return false;
    }
    // A negative count, or one larger than the entries that follow, is corrupt data: it reads as an
    // empty table rather than being sized into one.
    if (count < 0 || !reader.HasRoomFor(static_cast<uint32_t>(count), kEventEntryBytes)) {
        reader.SetError();
        return false;
    }
    if (count == 0) {
        return true;
    }
    Event* const table = new (std::nothrow) Event[static_cast<uint32_t>(count)];
    if (table == nullptr) {
        // Past the entries all the same, so that the data behind them is read in step.
        reader.Skip(kEventEntryBytes * static_cast<uint32_t>(count));
        return false;
    }
    for (int32_t index = 0; index < count; ++index) {
        // Room for all the entries was checked before the table was allocated, so the result is
        // not tested per entry.
        ReadEventEntry(reader, table[index]);
    }
    m_pxEventTable = table;
    m_iEventCount = count;
    return true;
}

void Tavik_Entity_Server::FreeEventTable() {
    // Deleting a null table does nothing, so this may be called repeatedly. Clearing the count as
    // well keeps SendMessagesForEvent and the writers off freed memory.
    delete[] m_pxEventTable;
    m_pxEventTable = nullptr;
    m_iEventCount = 0;
}

void Tavik_Entity_Server::SetThisAndClientsAsDestroyed() {
    // Marking comes first, so this half is destroyed even when no message can be made for the
    // clients.
    SetAsDestroyed();
    Tavik_Message* const message = Tavik_Network::CreateMessage(kMessageDestroy, 0, 0, nullptr);
    if (message == nullptr) {
        return;
    }
    message->m_uDestination = Tavik_Network::ROUTE_CLIENT_ENTITY;
    // Client halves are looked up by the message's source, not its destination, so this must be
    // the server half's own GUID.
    message->m_uSource = m_uGuid;
    message->m_uFlags |= Tavik_Message::kFlagReliable;
    Tavik_Network::Send(message, true, true);
}

void Tavik_Entity_Server::SendMessagesForEvent(uint16_t event) {
    // The walk does not stop at the first match, as one event may have several bindings: with (5,
    // 10), (7, 11), (5, 12), event 5 fires set 10 and then set 12.
    for (int32_t index = 0; index < m_iEventCount; ++index) {
        const Event& entry = m_pxEventTable[index];
        if (entry.m_usEvent == event && entry.m_usMessageSet != kNoMessageSet) {
            SendStaticMessageSet(entry.m_usMessageSet, m_uGuid);
        }
    }
}

void Tavik_Entity_Server::SetAlwaysUpdateClient(bool always) {
    Tavik_Entity_System::s_xPeriodicClientUpdateList.SetAlwaysUpdate(this, always);
}

void Tavik_Entity_Server::SetNeverUpdateClient() { Tavik_Entity_System::s_xPeriodicClientUpdateList.RemoveFromList(this); }

void Tavik_Entity_Server::RequestClientUpdate() { Tavik_Entity_System::s_xPeriodicClientUpdateList.UpdateNeeded(this); }

void Tavik_Entity_Server::SetUpdateClientEveryFrame(bool everyFrame) {
    // Moves the entity between the two update lists. Being in both would have GetClientUpdates
    // reach it through each, so it leaves one before joining the other, and a call that changes
    // nothing returns early.
    if (everyFrame) {
        if (Tavik_Entity_System::s_xConstantClientUpdateList.FindObject(m_uGuid) != nullptr) {
            return;
        }
        Tavik_Entity_System::s_xPeriodicClientUpdateList.RemoveFromList(this);
        Tavik_Entity_System::s_xConstantClientUpdateList.AddToList(this);
        return;
    }
    if (Tavik_Entity_System::s_xPeriodicClientUpdateList.FindEntry(this) != nullptr) {
        return;
    }
    Tavik_Entity_System::s_xConstantClientUpdateList.Remove(this);
    Tavik_Entity_System::s_xPeriodicClientUpdateList.SetAlwaysUpdate(this, true);
}

void Tavik_Entity_Server::SetNeverUpdates(bool never) {
    // Affects only the Update walk; the client-update lists are separate, so
    // MakeClientUpdateMessage can still be called for an entity that never updates.
    if (never) {
        s_xUpdateableList.Remove(this);
        return;
    }
    if (m_uGuid != kGuidNone && !IsDestroyed() && s_xUpdateableList.Contains(this)) {
        return;
    }
    s_xUpdateableList.Add(this);
}
