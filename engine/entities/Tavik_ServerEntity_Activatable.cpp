#include "engine/entities/Tavik_ServerEntity_Activatable.h"

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_FieldList.h"
#include "engine/core/Tavik_FieldWords.h"
#include "engine/entities/Tavik_LevelDataCursor.h"
#include "engine/net/Tavik_Message.h"
#include "engine/resource/Tavik_Chunk_Stream.h"

namespace {

// The activatable part's own words: its version (ahead of the event table) and the active flag (behind it).
const Tavik_Field_S32 kVersionWord{static_cast<int32_t>(Tavik_ServerEntity_Activatable::kPartVersion)};
const uint32_t kOwnBytes = Tavik_FieldList::GetSize(kVersionWord) + Tavik_FieldList::GetSize(Tavik_Field_U32{});

// Reads an activatable part. A version-1 part is only its version word, which stays in the data for
// the next class part; the active flag is then left alone. From version 3 the event table comes
// between the version and the active word: read into the entity, or passed over without one.
template <class Cursor>
bool ParsePart(Cursor& cursor, bool* active, Tavik_Entity_Server* entity) {
    uint32_t version = 0;
    bool consumed = false;
    if (!Tavik_LevelDataCursor::PeekU32(cursor, version, consumed)) {
        return false;
    }
    if (version == 1) {
        if (consumed) {
            // A stream that cannot step back has lost the word the next part needs.
            cursor.SetError();
            return false;
        }
        return true;
    }
    if (!consumed && !Tavik_LevelDataCursor::Skip(cursor, 4)) {
        return false;
    }
    if (version >= 3) {
        const bool tableRead = entity != nullptr ? Tavik_LevelDataCursor::ReadEventTable(cursor, *entity)
                                                 : Tavik_LevelDataCursor::SkipEventTable(cursor);
        if (!tableRead) {
            return false;
        }
    }
    // Version 0 is not a layout level data has; it reads as version 2, active word and all.
    Tavik_Field_U32 activeWord;
    if (!Tavik_FieldList::Read(cursor, activeWord)) {
        return false;
    }
    if (active != nullptr) {
        *active = activeWord.m_xValue != 0;
    }
    return true;
}

}  // namespace

Tavik_ServerEntity_Activatable::Tavik_ServerEntity_Activatable(uint32_t guid, Tavik_Chunk_Stream& data)
    : Tavik_Entity_Server(guid) {
    // A part that supplies no active word (version 1, unless the next part does) leaves the entity
    // inactive: a level entity that nobody switched on stays off rather than running unasked.
    bool active = false;
    ParsePart(data, &active, this);
    SetActive(active);
    SetNeverUpdateClient();
}

Tavik_ServerEntity_Activatable::Tavik_ServerEntity_Activatable(uint32_t guid) : Tavik_Entity_Server(guid) {
    SetActive(true);
    SetNeverUpdateClient();
}

Tavik_ServerEntity_Activatable::~Tavik_ServerEntity_Activatable() = default;

bool Tavik_ServerEntity_Activatable::HandleMessage(const Tavik_Message* message) {
    if (IsDestroyed()) {
        return true;
    }
    if (message == nullptr) {
        return false;
    }
    switch (message->m_usID) {
        case kMessageDestroy:
            OnDestruction();
            SetActive(false);
            return true;
        case kMessageActivate:
            if (!m_bActive) {
                OnActivation();
                SetActive(true);
            }
            return true;
        case kMessageDeactivate:
            if (m_bActive) {
                OnDeactivation();
                SetActive(false);
            }
            return true;
        case kMessageTrigger:
            if (m_bActive) {
                OnTrigger();
            }
            return true;
        case kMessageUnTrigger:
            if (m_bActive) {
                OnUnTrigger();
            }
            return true;
        default:
            return false;
    }
}

bool Tavik_ServerEntity_Activatable::CanBeSavedToChunk() const { return true; }

uint32_t Tavik_ServerEntity_Activatable::GetChunkBufferSize() {
    return Tavik_Entity_Server::GetChunkBufferSize() + kOwnBytes;
}

bool Tavik_ServerEntity_Activatable::FillInChunkBuffer(Tavik_DataWriter& writer) {
    return Tavik_FieldList::Write(writer, kVersionWord) && Tavik_Entity_Server::FillInChunkBuffer(writer) &&
           Tavik_FieldList::Write(writer, Tavik_Field_U32{m_bActive ? 1u : 0u});
}

bool Tavik_ServerEntity_Activatable::InitialiseFromChunkBuffer(Tavik_DataReader& reader) {
    bool active = m_bActive;
    if (!ParsePart(reader, &active, this)) {
        return false;
    }
    SetActive(active);
    return true;
}

bool Tavik_ServerEntity_Activatable::ReadFromChunkStream(Tavik_Chunk_Stream& stream) {
    Tavik_Field_S32 version;
    Tavik_Field_U32 saved;
    if (!Tavik_FieldList::Read(stream, version) || !Tavik_Entity_Server::ReadFromChunkStream(stream) ||
        !Tavik_FieldList::Read(stream, saved)) {
        return false;
    }
    const bool active = saved.m_xValue != 0;
    if (!m_bActive && active) {
        OnActivation();
    } else if (m_bActive && !active) {
        OnDeactivation();
    }
    SetActive(active);
    return true;
}

bool Tavik_ServerEntity_Activatable::WriteToChunkStream(Tavik_Chunk_Stream& stream) const {
    return Tavik_FieldList::Write(stream, kVersionWord) && Tavik_Entity_Server::WriteToChunkStream(stream) &&
           Tavik_FieldList::Write(stream, Tavik_Field_U32{m_bActive ? 1u : 0u});
}

void Tavik_ServerEntity_Activatable::OnActivation() { SetActive(true); }

void Tavik_ServerEntity_Activatable::OnDeactivation() { SetActive(false); }

void Tavik_ServerEntity_Activatable::OnTrigger() {}

void Tavik_ServerEntity_Activatable::OnUnTrigger() {}

void Tavik_ServerEntity_Activatable::OnDestruction() {
    SetAsDestroyed();
    SetActive(false);
}

bool Tavik_ServerEntity_Activatable::ParseChunkBuffer(Tavik_Chunk_Stream& data, bool* active, Tavik_Entity_Server* entity) {
    return ParsePart(data, active, entity);
}

bool Tavik_ServerEntity_Activatable::ParseChunkBuffer(Tavik_DataReader& data, bool* active, Tavik_Entity_Server* entity) {
    return ParsePart(data, active, entity);
}

void Tavik_ServerEntity_Activatable::SetActive(bool active) {
    m_bActive = active;
    SetNeverUpdates(!active);
}
