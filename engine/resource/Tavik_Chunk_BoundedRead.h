// Reads that a chunk reader makes only when the chunk still holds the bytes, so that a malformed chunk
// is refused by its reader (and skipped by the loader) instead of reading past its end, which would put
// the stream in error and end the whole file.
#pragma once

#include "engine/core/Tavik_Base.h"

class Tavik_Bounding_Box;
class Tavik_Chunk_Stream;
class Tavik_Quat;
class Tavik_Vector_3;

// True when the chunk being read holds at least uBytes more.
bool Tavik_ChunkHasBytes(const Tavik_Chunk_Stream& xStream, uint32_t uBytes);
// Read a value only when the chunk holds it (numbers are 0 after a refused read).
bool Tavik_ReadChunkU32(Tavik_Chunk_Stream& xStream, uint32_t& uValue);
bool Tavik_ReadChunkS32(Tavik_Chunk_Stream& xStream, int32_t& iValue);
bool Tavik_ReadChunkU8(Tavik_Chunk_Stream& xStream, uint8_t& ucValue);
bool Tavik_ReadChunkFloat(Tavik_Chunk_Stream& xStream, float& fValue);
bool Tavik_ReadChunkVector3(Tavik_Chunk_Stream& xStream, Tavik_Vector_3& xValue);
bool Tavik_ReadChunkQuat(Tavik_Chunk_Stream& xStream, Tavik_Quat& xValue);
bool Tavik_ReadChunkBoundingBox(Tavik_Chunk_Stream& xStream, Tavik_Bounding_Box& xValue);
// Reads a stored string as Tavik_Chunk_Stream::ReadString does (4-byte groups up to the one holding the
// NUL, cut to the capacity; the null form reads as "" with *pbIsNull set), but fails without reading
// past the chunk when the chunk ends before the string does. Outside a chunk it is the stream's own read.
bool Tavik_ReadChunkString(Tavik_Chunk_Stream& xStream, char* pBuffer, uint32_t uCapacity, bool* pbIsNull = nullptr);
