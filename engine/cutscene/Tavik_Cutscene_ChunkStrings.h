// The string and word encoding shared by the cutscene records: a string is its characters, a NUL and
// zeros up to a multiple of 4 (at most 512 bytes), the word 0x00FFFF00 stands for no string; words are
// big-endian. Reading through the chunk stream, writing a flat image at a cursor, and its size.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_StoredString.h"
#include "engine/core/Tavik_String.h"
#include "engine/resource/Tavik_Chunk_BoundedRead.h"

class Tavik_Chunk_Stream;

namespace Tavik_Cutscene_ChunkStrings {

constexpr uint32_t kMaxStoredBytes = Tavik_StoredString::kMaxStoredBytes;
constexpr uint32_t kNullMarker = Tavik_StoredString::kNullMarker;

// Reads one string inside the chunk: false when it does not end (its NUL) within 512 bytes or before
// the chunk's end. The null form gives the null string.
bool Read(Tavik_Chunk_Stream& stream, Tavik_String& string);

// Words are read through the bounded chunk reads with this bound: inside a chunk its end, outside one
// (a save buffer) the stream's own end.
constexpr Tavik_OutsideChunk kBounds = Tavik_OutsideChunk::STREAM;

// Bytes the string takes stored (4 for the null string).
uint32_t Size(const Tavik_String& string);

void SaveString(char*& cursor, const Tavik_String& string);
void SaveU32(char*& cursor, uint32_t value);
void SaveFloat(char*& cursor, float value);

}  // namespace Tavik_Cutscene_ChunkStrings
