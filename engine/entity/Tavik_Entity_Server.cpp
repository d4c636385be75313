#include "engine/entity/Tavik_Entity_Server.h"

#include <new>

#include "engine/core/Tavik_BigEndian.h"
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

const uint8_t* Bytes(const char* cursor) { return reinterpret_cast<const uint8_t*>(cursor); }
uint8_t* Bytes(char* cursor) { return reinterpret_cast<uint8_t*>(cursor); }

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

void Tavik_Entity_Server::FillInChunkBuffer(char*& cursor) {
    Tavik_BigEndian::WriteU32(Bytes(cursor), 0);
    Tavik_BigEndian::WriteS32(Bytes(cursor + 4), m_iEventCount);
    cursor += kBaseHeaderBytes;
    for (int32_t index = 0; index < m_iEventCount; ++index) {
        Tavik_BigEndian::WriteU16(Bytes(cursor), m_pxEventTable[index].m_usEvent);
        Tavik_BigEndian::WriteU16(Bytes(cursor + 2), m_pxEventTable[index].m_usMessageSet);
        cursor += kEventEntryBytes;
    }
}

void Tavik_Entity_Server::InitialiseFromChunkBuffer(const char*& cursor) {
    cursor += 4;  // the version word: every version so far has the same layout
    ReadEventsFromChunkBuffer(cursor);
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

void Tavik_Entity_Server::ReadEventsFromChunkBuffer(const char*& cursor) {
    const int32_t count = Tavik_BigEndian::ReadS32(Bytes(cursor));
    cursor += 4;
    ReadEventEntries(cursor, count);
}

void Tavik_Entity_Server::SkipDataInChunkBuffer(const char*& cursor) {
    const int32_t count = Tavik_BigEndian::ReadS32(Bytes(cursor + 4));
    // A negative count has no entries behind it; it must not move the cursor backwards.
    cursor += kBaseHeaderBytes + (count > 0 ? kEventEntryBytes * static_cast<uint32_t>(count) : 0);
}

void Tavik_Entity_Server::ReadEventEntries(const char*& cursor, int32_t count) {
    FreeEventTable();
    if (count <= 0) {
        // A negative count is corrupt data: it reads as an empty table rather than being sized into one.
        return;
    }
    m_pxEventTable = new (std::nothrow) Event[static_cast<uint32_t>(count)];
    if (m_pxEventTable != nullptr) {
        m_iEventCount = count;
        for (int32_t index = 0; index < count; ++index) {
            m_pxEventTable[index].m_usEvent = Tavik_BigEndian::ReadU16(Bytes(cursor + kEventEntryBytes * index));
            m_pxEventTable[index].m_usMessageSet =
                Tavik_BigEndian::ReadU16(Bytes(cursor + kEventEntryBytes * index + 2));
        }
    }
    // Past the entries whether or not they could be kept, so the data behind them is read in step.
    cursor += kEventEntryBytes * static_cast<uint32_t>(count);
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
    if (Tavik_Entity_System::s_xPeriodicClientUpdateList.FindEntry(m_uGuid) != nullptr) {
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
