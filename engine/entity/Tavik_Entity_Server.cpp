#include "engine/entity/Tavik_Entity_Server.h"

#include <new>

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/entity/Tavik_Entity_PeriodicClientUpdateList.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "engine/entity/Tavik_StaticMessage_System.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_NetMsg_System.h"
#include "engine/net/Tavik_Network.h"
#include "engine/resource/Tavik_Chunk_Stream.h"

Tavik_Combined_List<Tavik_Entity_Server> Tavik_Entity_Server::s_xList(32);
Tavik_Classified_List<Tavik_Entity_Server> Tavik_Entity_Server::s_xUpdateableList;

namespace {

constexpr uint32_t kBaseHeaderBytes = 8;  // version word and event count
constexpr uint32_t kEventEntryBytes = 4;

// Fires one static-message set from the entity's GUID, at once or after the messages' own delays.
void SendStaticMessageSet(uint16_t messageSet, uint32_t sourceGuid) {
    Tavik_StaticMessage_System::s_xHandler.SendMessages(messageSet, sourceGuid, 0.0f);
}

}  // namespace

Tavik_Entity_Server::Tavik_Entity_Server(uint32_t guid) {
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
bool Tavik_Entity_Server::CanBeSavedToChunk() const { return false; }
bool Tavik_Entity_Server::IsChunkBufferServerOnly() const { return false; }
bool Tavik_Entity_Server::GetCanBeQuicksaved() const { return true; }
bool Tavik_Entity_Server::IsDestroyedOnQuickload() const { return true; }
void Tavik_Entity_Server::MakeClientUpdateMessage() {}

uint32_t Tavik_Entity_Server::GetChunkBufferSize() {
    return kBaseHeaderBytes + kEventEntryBytes * static_cast<uint32_t>(m_iEventCount);
}

bool Tavik_Entity_Server::FillInChunkBuffer(Tavik_DataWriter& writer) {
    bool written = writer.WriteU32(0) && writer.WriteS32(m_iEventCount);
    for (int32_t index = 0; written && index < m_iEventCount; ++index) {
        written = writer.WriteU16(m_pxEventTable[index].m_usEvent) && writer.WriteU16(m_pxEventTable[index].m_usMessageSet);
    }
    return written;
}

bool Tavik_Entity_Server::InitialiseFromChunkBuffer(Tavik_DataReader& reader) {
    reader.Skip(4);  // the version word: every version so far has the same layout
    return ReadEventsFromChunkBuffer(reader);
}

bool Tavik_Entity_Server::ReadFromChunkStream(Tavik_Chunk_Stream& stream) {
    FreeEventTable();
    int32_t version = 0;
    int32_t count = 0;
    if (!stream.ReadS32(version) || !stream.ReadS32(count) || count < 0) {
        return false;
    }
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
        if (!stream.ReadU16(table[index].m_usEvent) || !stream.ReadU16(table[index].m_usMessageSet)) {
            delete[] table;
            return false;
        }
    }
    m_pxEventTable = table;
    m_iEventCount = count;
    return true;
}

bool Tavik_Entity_Server::WriteToChunkStream(Tavik_Chunk_Stream& stream) const {
    bool written = stream.WriteS32(0) && stream.WriteS32(m_iEventCount);
    for (int32_t index = 0; written && index < m_iEventCount; ++index) {
        written = stream.WriteU16(m_pxEventTable[index].m_usEvent) && stream.WriteU16(m_pxEventTable[index].m_usMessageSet);
    }
    return written;
}

bool Tavik_Entity_Server::ReadEventsFromChunkBuffer(Tavik_DataReader& reader) {
    int32_t count = 0;
    reader.ReadS32(count);
    return ReadEventEntries(reader, count);
}

bool Tavik_Entity_Server::SkipDataInChunkBuffer(Tavik_DataReader& reader) {
    int32_t count = 0;
    if (!reader.Skip(4) || !reader.ReadS32(count)) {
        return false;
    }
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
        reader.ReadU16(table[index].m_usEvent);
        reader.ReadU16(table[index].m_usMessageSet);
    }
    m_pxEventTable = table;
    m_iEventCount = count;
    return true;
}

void Tavik_Entity_Server::FreeEventTable() {
    delete[] m_pxEventTable;
    m_pxEventTable = nullptr;
    m_iEventCount = 0;
}

void Tavik_Entity_Server::SetThisAndClientsAsDestroyed() {
    SetAsDestroyed();
    Tavik_Message* const message = Tavik_Network::CreateMessage(kMessageDestroy, 0, 0, nullptr);
    if (message == nullptr) {
        return;
    }
    message->m_uDestination = Tavik_Network::ROUTE_CLIENT_ENTITY;
    message->m_uSource = m_uGuid;
    message->m_uFlags |= Tavik_Message::kFlagReliable;
    Tavik_Network::Send(message, true, true);
}

void Tavik_Entity_Server::SendMessagesForEvent(uint16_t event) {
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
    if (never) {
        s_xUpdateableList.Remove(this);
        return;
    }
    if (m_uGuid != kGuidNone && !IsDestroyed() && s_xUpdateableList.Contains(this)) {
        return;
    }
    s_xUpdateableList.Add(this);
}
