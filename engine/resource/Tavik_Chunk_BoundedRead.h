// Reads that a chunk reader makes only when the chunk still holds the bytes, so that a malformed chunk
// is refused by its reader (and skipped by the loader) instead of reading past its end, which would put
// the stream in error and end the whole file.
#pragma once

#include "engine/core/Tavik_Base.h"

class Tavik_Chunk_Stream;

// True when the chunk being read holds at least uBytes more.
bool Tavik_ChunkHasBytes(const Tavik_Chunk_Stream& xStream, uint32_t uBytes);
// Reads a u32 only when the chunk holds one.
bool Tavik_ReadChunkU32(Tavik_Chunk_Stream& xStream, uint32_t& uValue);
// Reads a stored string as Tavik_Chunk_Stream::ReadString does (4-byte groups up to the one holding the
// NUL, cut to the capacity; the null form reads as "" with *pbIsNull set), but fails without reading
// past the chunk when the chunk ends before the string does. Outside a chunk it is the stream's own read.
bool Tavik_ReadChunkString(Tavik_Chunk_Stream& xStream, char* pBuffer, uint32_t uCapacity, bool* pbIsNull = nullptr);
