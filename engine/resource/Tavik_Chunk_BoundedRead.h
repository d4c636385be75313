// Reads that a chunk reader makes only when the chunk still holds the bytes, so that a malformed chunk
// is refused by its reader (and skipped by the loader) instead of reading past its end, which would put
// the stream in error and end the whole file.
#pragma once

#include "engine/core/Tavik_Base.h"

class Tavik_Bounding_Box;
class Tavik_Chunk_Stream;
class Tavik_Quat;
class Tavik_String;
class Tavik_Vector_3;

// What a bounded read may take when no chunk is being read: nothing (a chunk reader is always inside its
// chunk, so a read outside one is a fault), or what the stream itself holds (records that are read from
// a chunk in level data and from a plain save buffer by the same code).
enum class Tavik_OutsideChunk { REFUSE, STREAM };

// True when the chunk being read holds at least uBytes more (outside a chunk, as eOutside says).
bool Tavik_ChunkHasBytes(const Tavik_Chunk_Stream& xStream, uint32_t uBytes,
                         Tavik_OutsideChunk eOutside = Tavik_OutsideChunk::REFUSE);
// Read a value only when the chunk holds it (numbers are 0 after a refused read). A refused read leaves
// the stream as it was, so the loader can still skip the chunk.
bool Tavik_ReadChunkU32(Tavik_Chunk_Stream& xStream, uint32_t& uValue,
                        Tavik_OutsideChunk eOutside = Tavik_OutsideChunk::REFUSE);
bool Tavik_ReadChunkS32(Tavik_Chunk_Stream& xStream, int32_t& iValue,
                        Tavik_OutsideChunk eOutside = Tavik_OutsideChunk::REFUSE);
bool Tavik_ReadChunkU8(Tavik_Chunk_Stream& xStream, uint8_t& ucValue);
bool Tavik_ReadChunkFloat(Tavik_Chunk_Stream& xStream, float& fValue,
                          Tavik_OutsideChunk eOutside = Tavik_OutsideChunk::REFUSE);
// Passes over uBytes only when the chunk holds them.
bool Tavik_SkipChunkBytes(Tavik_Chunk_Stream& xStream, uint32_t uBytes,
                          Tavik_OutsideChunk eOutside = Tavik_OutsideChunk::REFUSE);
bool Tavik_ReadChunkVector3(Tavik_Chunk_Stream& xStream, Tavik_Vector_3& xValue);
bool Tavik_ReadChunkQuat(Tavik_Chunk_Stream& xStream, Tavik_Quat& xValue);
bool Tavik_ReadChunkBoundingBox(Tavik_Chunk_Stream& xStream, Tavik_Bounding_Box& xValue);
// Reads a stored string as Tavik_Chunk_Stream::ReadString does (4-byte groups up to the one holding the
// NUL, cut to the capacity; the null form reads as "" with *pbIsNull set), but fails without reading
// past the chunk when the chunk ends before the string does. Outside a chunk it is the stream's own read.
bool Tavik_ReadChunkString(Tavik_Chunk_Stream& xStream, char* pBuffer, uint32_t uCapacity, bool* pbIsNull = nullptr);
// Reads a stored string (Tavik_StoredString) into value: false, with value cleared, when it does not end
// within the chunk (outside a chunk, as eOutside says) or runs past the longest stored length. The null
// form reads as the null string.
bool Tavik_ReadChunkStoredString(Tavik_Chunk_Stream& xStream, Tavik_String& value,
                                 Tavik_OutsideChunk eOutside = Tavik_OutsideChunk::REFUSE);
