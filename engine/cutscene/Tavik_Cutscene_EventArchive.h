// The archives through which an event kind states its fields once, in file order: a reader over the
// chunk stream (with the chunk's version), a chunk-stream writer, a flat-image writer and a size
// counter. Writers and the counter see the newest version.
#pragma once

#include <cstring>

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_String.h"
#include "engine/cutscene/Tavik_Cutscene_ChunkStrings.h"
#include "engine/resource/Tavik_Chunk_Stream.h"

namespace Tavik_Cutscene_EventArchive {

// The largest 32-bit value, so a field list's test such as version >= 7 passes for any version
// number and a writer or counter never takes an old layout.
constexpr uint32_t kNewestVersion = 0xFFFFFFFFu;

// The stream is held by reference and must outlive the reader. Reads take from it in call order,
// so a field list has to name its fields in the order in which they lie in the chunk.
class Reader {
public:
    Reader(Tavik_Chunk_Stream& stream, uint32_t version) : m_rxStream(stream), m_uVersion(version) {}
    // A compile-time constant, so that a field list can drop its reading branch from the writers
    // with if constexpr.
    static constexpr bool kReading = true;
    uint32_t Version() const { return m_uVersion; }
    bool U32(uint32_t& value) { return Tavik_Cutscene_ChunkStrings::ReadU32(m_rxStream, value); }
    bool S32(int32_t& value) { return Tavik_Cutscene_ChunkStrings::ReadS32(m_rxStream, value); }
    bool F32(float& value) { return Tavik_Cutscene_ChunkStrings::ReadFloat(m_rxStream, value); }
    bool Str(Tavik_String& value) { return Tavik_Cutscene_ChunkStrings::Read(m_rxStream, value); }
    uint32_t BytesLeft() const { return m_rxStream.GetChunkBytesLeft(); }

private:
    Tavik_Chunk_Stream& m_rxStream;
    uint32_t m_uVersion;
};

class StreamWriter {
public:
    explicit StreamWriter(Tavik_Chunk_Stream& stream) : m_rxStream(stream) {}
    static constexpr bool kReading = false;
    uint32_t Version() const { return kNewestVersion; }
    bool U32(uint32_t& value) { return m_rxStream.WriteU32(value); }
    bool S32(int32_t& value) { return m_rxStream.WriteS32(value); }
    bool F32(float& value) { return m_rxStream.WriteFloat(value); }
    bool Str(Tavik_String& value) { return m_rxStream.WriteString(value); }
    // No limit applies to writing, so a comparison of a count with the bytes left holds for any
    // count.
    uint32_t BytesLeft() const { return 0xFFFFFFFFu; }

private:
    Tavik_Chunk_Stream& m_rxStream;
};

class ImageWriter {
public:
    // Holds the caller's own pointer by reference, not a copy. Nothing here checks for room: the
    // buffer must already be large enough for the whole record.
    explicit ImageWriter(char*& cursor) : m_rpCursor(cursor) {}
    static constexpr bool kReading = false;
    uint32_t Version() const { return kNewestVersion; }
    bool U32(uint32_t& value) {
        Tavik_Cutscene_ChunkStrings::SaveU32(m_rpCursor, value);
        return true;
    }
    bool S32(int32_t& value) {
        // The conversion keeps the bits of a negative value: -1 is stored as 0xFFFFFFFF.
        Tavik_Cutscene_ChunkStrings::SaveU32(m_rpCursor, static_cast<uint32_t>(value));
        return true;
    }
    bool F32(float& value) {
        Tavik_Cutscene_ChunkStrings::SaveFloat(m_rpCursor, value);
        return true;
    }
    bool Str(Tavik_String& value) {
        Tavik_Cutscene_ChunkStrings::SaveString(m_rpCursor, value);
        return true;
    }
    uint32_t BytesLeft() const { return 0xFFFFFFFFu; }

private:
    char*& m_rpCursor;
};

// Walks the same list as the writers but stores nothing: two U32 and one F32 make 12 bytes.
class SizeCounter {
public:
    static constexpr bool kReading = false;
    uint32_t Version() const { return kNewestVersion; }
    bool U32(uint32_t&) { return Add(4); }
    bool S32(int32_t&) { return Add(4); }
    bool F32(float&) { return Add(4); }
    // A string's size depends on its text, so a count holds only while the strings stay unchanged.
    bool Str(Tavik_String& value) { return Add(Tavik_Cutscene_ChunkStrings::Size(value)); }
    uint32_t BytesLeft() const { return 0xFFFFFFFFu; }
    uint32_t m_uSize = 0;

private:
    bool Add(uint32_t bytes) {
        m_uSize += bytes;
        return true;
    }
};

}  // namespace Tavik_Cutscene_EventArchive
