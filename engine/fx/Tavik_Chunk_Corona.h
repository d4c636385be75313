// CRNA: the level's placed light glows. Header extra word: the record count. From version 1 an extra word
// follows the header and each record starts with 12 unused bytes; from version 2 a record ends with its
// name (read and dropped), from version 3 with 4 more unused bytes. Chunks append to the table.
#pragma once

#include "engine/resource/Tavik_Chunk_Header.h"

class Tavik_Chunk_Stream;

class Tavik_Chunk_Corona {
public:
    // A record's fixed fields: colour, size, texture, position, direction and flags.
    static constexpr uint32_t kFixedRecordSize = 48;

    explicit Tavik_Chunk_Corona(const Tavik_Chunk_Header& header) : m_xHeader(header) {}

    // False, with no record added, for a count the chunk's bytes cannot hold; when the table cannot grow
    // the records are skipped. False on short data (the records read so far stay).
    bool Process(Tavik_Chunk_Stream& stream);

private:
    const Tavik_Chunk_Header& m_xHeader;
};
