// Level-data parts are read from two kinds of cursor: the chunk stream that the entity loader hands a
// constructor (bounded by the record) and the bounded reader over a chunk buffer in memory. Both read
// big-endian fields with the same calls; these give them one shape for the rest (skipping, looking at
// the next word without taking it, checking that a count fits before anything is sized by it, and the
// entity server's event table), so that each part is read by one template for both.
#pragma once

#include "engine/core/Tavik_Base.h"

class Tavik_Chunk_Stream;
class Tavik_DataReader;
class Tavik_Entity_Server;

class Tavik_LevelDataCursor {
public:
    // False (the cursor in error) when fewer bytes remain.
    static bool Skip(Tavik_Chunk_Stream& stream, uint32_t count);
    static bool Skip(Tavik_DataReader& reader, uint32_t count);

    // Reads the next u32 and leaves the cursor where it was. A stream that cannot come back (a file)
    // keeps the word consumed; *consumed tells which happened.
    static bool PeekU32(Tavik_Chunk_Stream& stream, uint32_t& value, bool& consumed);
    static bool PeekU32(Tavik_DataReader& reader, uint32_t& value, bool& consumed);

    // True when count entries of entryBytes each are there to be read; otherwise the cursor is put in
    // error. Inside a chunk the chunk's end decides; a stream read outside any chunk is tried ahead.
    static bool HasRoomFor(Tavik_Chunk_Stream& stream, uint32_t count, uint32_t entryBytes);
    static bool HasRoomFor(Tavik_DataReader& reader, uint32_t count, uint32_t entryBytes);

    // The entity server's event-table part (u32 version, s32 count, count pairs of u16), read into the
    // entity, replacing its table. A negative or oversized count puts the cursor in error.
    static bool ReadEventTable(Tavik_Chunk_Stream& stream, Tavik_Entity_Server& entity);
    static bool ReadEventTable(Tavik_DataReader& reader, Tavik_Entity_Server& entity);
    // The same part passed over without being kept.
    static bool SkipEventTable(Tavik_Chunk_Stream& stream);
    static bool SkipEventTable(Tavik_DataReader& reader);

    // The block that several parts end with: a length word and that many bytes nobody reads (writers
    // leave it empty). A length past the record puts the cursor in error.
    static bool SkipBlock(Tavik_Chunk_Stream& stream);
};
