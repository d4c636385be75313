#include "engine/cutscene/Tavik_Cutscene_ChunkStrings.h"

#include <cstring>

#include "engine/core/Tavik_BigEndian.h"
#include "engine/resource/Tavik_Chunk_Stream.h"

namespace Tavik_Cutscene_ChunkStrings {

bool Read(Tavik_Chunk_Stream& stream, Tavik_String& string) {
    // One group more than the longest stored string, so that a longer one shows up as cut.
    char buffer[kMaxStoredBytes + 4] = {};
    bool isNull = false;
    if (!stream.ReadStringWithinChunk(buffer, sizeof(buffer), &isNull)) {
        string.Clear();
        return false;
    }
    if (isNull) {
        string.Clear();
        return true;
    }
    if (std::strlen(buffer) >= kMaxStoredBytes) {
        string.Clear();
        return false;
    }
    return string.Set(buffer);
}

namespace {

// Inside a chunk a word must lie before its end; outside one (a save buffer) the stream itself bounds it.
bool Holds(const Tavik_Chunk_Stream& stream, uint32_t bytes) {
    return !stream.IsInError() && (stream.GetChunkEnd() < 0 || stream.GetChunkBytesLeft() >= bytes);
}

}  // namespace

bool ReadU32(Tavik_Chunk_Stream& stream, uint32_t& value) {
    value = 0;
    return Holds(stream, 4) && stream.ReadU32(value);
}

bool ReadS32(Tavik_Chunk_Stream& stream, int32_t& value) {
    value = 0;
    return Holds(stream, 4) && stream.ReadS32(value);
}

bool ReadFloat(Tavik_Chunk_Stream& stream, float& value) {
    value = 0.0f;
    return Holds(stream, 4) && stream.ReadFloat(value);
}

bool Skip(Tavik_Chunk_Stream& stream, uint32_t bytes) {
    return Holds(stream, bytes) && stream.SkipData(bytes);
}

uint32_t Size(const Tavik_String& string) {
    return string.IsNull() ? 4u : 4u * (string.GetLength() / 4u + 1u);
}

void SaveString(char*& cursor, const Tavik_String& string) {
    if (string.IsNull()) {
        SaveU32(cursor, kNullMarker);
        return;
    }
    const uint32_t size = Size(string);
    std::memset(cursor, 0, size);
    std::memcpy(cursor, string.GetText(), string.GetLength());
    cursor += size;
}

void SaveU32(char*& cursor, uint32_t value) {
    Tavik_BigEndian::WriteU32(reinterpret_cast<uint8_t*>(cursor), value);
    cursor += 4;
}

void SaveFloat(char*& cursor, float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, 4);
    SaveU32(cursor, bits);
}

}  // namespace Tavik_Cutscene_ChunkStrings
