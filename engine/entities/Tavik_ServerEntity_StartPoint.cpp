/*
 * Keeps a start point's position, orientation and enabled flag, and moves them between level data,
 * saved games and the live entity. Reading from either source goes through ReadPart, and both
 * writers take their values from MakePlace, so the layout is a version word, the base entity's
 * part and then the place. Each start point is in s_xList from construction to destruction.
 */
#include "engine/entities/Tavik_ServerEntity_StartPoint.h"

#include <new>

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/entities/Tavik_LevelDataCursor.h"
#include "engine/net/Tavik_Message.h"
#include "engine/resource/Tavik_Chunk_Stream.h"

Tavik_Hashed_List<Tavik_ServerEntity_StartPoint> Tavik_ServerEntity_StartPoint::s_xList(4);

Tavik_ServerEntity_StartPoint::Tavik_ServerEntity_StartPoint(uint32_t guid)
    : Tavik_ServerEntity_StartPoint(guid, kClassification) {}

Tavik_ServerEntity_StartPoint::Tavik_ServerEntity_StartPoint(uint32_t guid, uint16_t classification)
    : Tavik_Entity_Server(guid) {
    m_usClassification = classification;
    s_xList.AddToList(this);
    SetNeverUpdates(true);
    SetNeverUpdateClient();
}

Tavik_ServerEntity_StartPoint::~Tavik_ServerEntity_StartPoint() { s_xList.Remove(this); }

Tavik_ServerEntity_StartPoint* Tavik_ServerEntity_StartPoint::CreateFromChunkBuffer(uint32_t guid,
                                                                                    Tavik_Chunk_Stream& data) {
    Tavik_ServerEntity_StartPoint* const startPoint = new (std::nothrow) Tavik_ServerEntity_StartPoint(guid);
    // A failed read still returns the entity, so a caller has to check the stream's error state as
    // well as the pointer.
    if (startPoint != nullptr && !startPoint->InitialiseFromChunkStream(data)) {
        data.SetError();
    }
    return startPoint;
}

bool Tavik_ServerEntity_StartPoint::HandleMessage(const Tavik_Message* message) {
    if (message == nullptr) {
        return false;
    }
    switch (message->m_usID) {
        case kMessageEnable:
            m_uFlags |= kFlagEnabled;
            return true;
        case kMessageDisable:
            m_uFlags &= ~kFlagEnabled;
            return true;
        default:
            // A start point outlives any request to destroy it: players may still need it.
            return false;
    }
}

bool Tavik_ServerEntity_StartPoint::IsFilledFromChunkBuffer() const { return false; }

bool Tavik_ServerEntity_StartPoint::CanBeSavedToChunk() const { return true; }

uint32_t Tavik_ServerEntity_StartPoint::GetChunkBufferSize() {
    // The leading 4 bytes are the version word, which is written before the base entity's part.
    return 4 + Tavik_Entity_Server::GetChunkBufferSize() + kPlaceBytes;
}

Tavik_ServerEntity_StartPoint::Place Tavik_ServerEntity_StartPoint::MakePlace() const {
    Place place;
    place.m_xPosition = m_xPosition;
    place.m_xOrientation = m_xOrientation;
    // Only the enabled bit is saved; other flag bits a derived kind may set are left out.
    place.m_uFlags = m_uFlags & kFlagEnabled;
    return place;
}

bool Tavik_ServerEntity_StartPoint::FillInChunkBuffer(Tavik_DataWriter& writer) {
    // The order must match ReadPart, and the chain stops at the first write that fails.
    return writer.WriteU32(kPartVersion) && Tavik_Entity_Server::FillInChunkBuffer(writer) &&
           Tavik_FieldList::Write(writer, MakePlace());
}

bool Tavik_ServerEntity_StartPoint::WriteToChunkStream(Tavik_Chunk_Stream& stream) const {
    // Version 1 has the same four bytes signed or unsigned, so ReadPart can take the word back
    // with ReadU32.
    return stream.WriteS32(static_cast<int32_t>(kPartVersion)) && Tavik_Entity_Server::WriteToChunkStream(stream) &&
           Tavik_FieldList::Write(stream, MakePlace());
}

// One body serves both the data reader and the chunk stream, so the two sources cannot drift apart
// in layout or checks.
template <class Cursor>
bool Tavik_ServerEntity_StartPoint::ReadPart(Cursor& cursor) {
    uint32_t version = 0;
    if (cursor.IsInError() || !cursor.ReadU32(version)) {
        return false;
    }
    // Version 0 has no event table and goes straight to the place; version 1 has both. A version 2
    // part would have its table read and then stop, leaving the rest of its data unread.
    if (version > 0 && !Tavik_LevelDataCursor::ReadEventTable(cursor, *this)) {
        return false;
    }
    // Later layouts are not known: the start point keeps its place.
    if (version > kPartVersion) {
        return true;
    }
    // The place is read into a local and copied only after the checks, so a short or malformed one
    // leaves the old position, orientation and flags whole. An event table read before it is not
    // undone.
    Place place;
    if (!Tavik_FieldList::Read(cursor, place)) {
        return false;
    }
    // Players are put here and their cameras turned this way: a place that is not a number is malformed.
    if (!place.m_xPosition.IsFinite() || !place.m_xOrientation.IsFinite()) {
        cursor.SetError();
        return false;
    }
    m_xPosition = place.m_xPosition;
    m_xOrientation = place.m_xOrientation;
    // Only the enabled bit comes from the data; the others keep their values.
    m_uFlags = (m_uFlags & ~kFlagEnabled) | (place.m_uFlags & kFlagEnabled);
    return true;
}

bool Tavik_ServerEntity_StartPoint::InitialiseFromChunkBuffer(Tavik_DataReader& reader) { return ReadPart(reader); }

bool Tavik_ServerEntity_StartPoint::InitialiseFromChunkStream(Tavik_Chunk_Stream& stream) { return ReadPart(stream); }
