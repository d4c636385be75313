// ATBL: one animation state of a table, optionally starting from the same state of another table.
#pragma once

#include "engine/core/Tavik_Base.h"

#include "engine/resource/Tavik_Chunk_Header.h"

class Tavik_Chunk_Stream;

class Tavik_Chunk_AnimationTable {
public:
    // The copy word that makes the chunk start from another table.
    static constexpr uint32_t COPY_MARKER = 0x068721D7u;
    // An entry of this value leaves the table's entry as it is.
    static constexpr uint32_t UNCHANGED_ENTRY = 48;
    // A chunk of only its header changes nothing.
    static constexpr uint32_t HEADER_SIZE = 24;

    explicit Tavik_Chunk_AnimationTable(const Tavik_Chunk_Header& xHeader) : m_xHeader(xHeader) {}
    bool Process(Tavik_Chunk_Stream& xStream);

private:
    const Tavik_Chunk_Header& m_xHeader;
};
