/*
 * Gives the chunk stream and the in-memory reader the same set of operations, so one template can
 * parse level data from either. Counts read from the data are checked against the bytes that
 * remain before anything is skipped. A failed check is latched as an error in the cursor, so later
 * reads in the same part can see it.
 */
#include "engine/entities/Tavik_LevelDataCursor.h"

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_FieldList.h"
#include "engine/core/Tavik_FieldWords.h"
#include "engine/entity/Tavik_Entity_EventTable.h"
#include "engine/entity/Tavik_Entity_Server.h"
#include "engine/resource/Tavik_Chunk_Stream.h"

namespace {

const uint32_t kEventEntryBytes = Tavik_FieldList::GetSize(Tavik_EventTable_Entry{});

}  // namespace

bool Tavik_LevelDataCursor::Skip(Tavik_Chunk_Stream& stream, uint32_t count) {
    return !stream.IsInError() && stream.SkipData(count);
}

bool Tavik_LevelDataCursor::Skip(Tavik_DataReader& reader, uint32_t count) { return reader.Skip(count); }

bool Tavik_LevelDataCursor::PeekU32(Tavik_Chunk_Stream& stream, uint32_t& value, bool& consumed) {
    // The position is compared afterwards because a stream that cannot go back stays past the
    // word, and the caller must then not read it a second time.
    const uint32_t start = stream.GetPosition();
    stream.BeginPeek();
    const bool read = stream.ReadU32(value);
    stream.EndPeek();
    consumed = stream.GetPosition() != start;
    if (!read) {
        // Coming back also took back the failed read's error: the part is short all the same.
        stream.SetError();
    }
    return read;
}

bool Tavik_LevelDataCursor::PeekU32(Tavik_DataReader& reader, uint32_t& value, bool& consumed) {
    // The read is done on a copy, so the caller's reader does not move. A failure also stays in
    // the copy, hence the explicit SetError on the original.
    Tavik_DataReader ahead = reader;
    consumed = false;
    if (!ahead.ReadU32(value)) {
        reader.SetError();
        return false;
    }
    return true;
}

bool Tavik_LevelDataCursor::HasRoomFor(Tavik_Chunk_Stream& stream, uint32_t count, uint32_t entryBytes) {
    if (stream.IsInError()) {
        return false;
    }
    // Multiplied in 64 bits: 0x40000000 entries of 4 bytes make 2^32, which would wrap to 0 in 32
    // bits and pass the check.
    const uint64_t bytes = uint64_t(count) * entryBytes;
    if (bytes > UINT32_MAX) {
        stream.SetError();
        return false;
    }
    if (stream.GetChunkEnd() >= 0) {
        if (bytes > stream.GetChunkBytesLeft()) {
            stream.SetError();
            return false;
        }
        return true;
    }
    // No chunk bounds the read: the bytes must actually be there before a count sizes anything.
    const uint32_t start = stream.GetPosition();
    // Trying the skip shows whether the bytes exist. If the stream cannot return to its start, the
    // data is already consumed, so that is an error too.
    stream.BeginPeek();
    const bool there = stream.SkipData(static_cast<uint32_t>(bytes));
    stream.EndPeek();
    if (!there || stream.GetPosition() != start) {
        stream.SetError();
        return false;
    }
    return true;
}

bool Tavik_LevelDataCursor::HasRoomFor(Tavik_DataReader& reader, uint32_t count, uint32_t entryBytes) {
    return !reader.IsInError() && reader.HasRoomFor(count, entryBytes);
}

bool Tavik_LevelDataCursor::ReadEventTable(Tavik_Chunk_Stream& stream, Tavik_Entity_Server& entity) {
    if (stream.IsInError()) {
        return false;
    }
    // The save part of the event table has the level-data part's bytes, and its reader checks the count
    // against the chunk; a count it refuses leaves the stream readable, so the refusal is latched here.
    if (!entity.Tavik_Entity_Server::ReadFromChunkStream(stream)) {
        stream.SetError();
        return false;
    }
    return true;
}

bool Tavik_LevelDataCursor::ReadEventTable(Tavik_DataReader& reader, Tavik_Entity_Server& entity) {
    if (reader.IsInError()) {
        return false;
    }
    // The qualified call, as in the stream form, runs the base class's reader even if a derived
    // class overrides it, so only the event-table part is consumed.
    if (!entity.Tavik_Entity_Server::InitialiseFromChunkBuffer(reader)) {
        reader.SetError();
        return false;
    }
    return true;
}

bool Tavik_LevelDataCursor::SkipEventTable(Tavik_Chunk_Stream& stream) {
    Tavik_EventTable_Head head;
    if (stream.IsInError() || !Tavik_FieldList::Read(stream, head)) {
        return false;
    }
    const int32_t count = head.m_iCount;
    // The sign is tested before the cast, since -1 would become 4294967295. Passing HasRoomFor
    // also proves that the product below fits in 32 bits.
    if (count < 0 || !HasRoomFor(stream, static_cast<uint32_t>(count), kEventEntryBytes)) {
        stream.SetError();
        return false;
    }
    return Skip(stream, kEventEntryBytes * static_cast<uint32_t>(count));
}

bool Tavik_LevelDataCursor::SkipEventTable(Tavik_DataReader& reader) {
    return Tavik_Entity_Server::SkipDataInChunkBuffer(reader);
}

bool Tavik_LevelDataCursor::SkipBlock(Tavik_Chunk_Stream& stream) {
    Tavik_Field_U32 length;
    return !stream.IsInError() && Tavik_FieldList::Read(stream, length) && HasRoomFor(stream, length.m_xValue, 1) &&
           Skip(stream, length.m_xValue);
}
