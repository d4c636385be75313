// SHSN, the level's shape sounds (header word 16: the record count): 12-byte records of shape hash,
// a second word and the destroyed sound's id. Only the first such chunk of a level counts.
#pragma once

#include "engine/resource/Tavik_Chunk_Header.h"

class Tavik_Chunk_Stream;

class Tavik_Chunk_ShapeSound {
public:
    static constexpr uint32_t RECORD_SIZE = 12;

    explicit Tavik_Chunk_ShapeSound(const Tavik_Chunk_Header& xHeader) : m_xHeader(xHeader) {}

    // False when the store already holds records or the count does not fit the chunk.
    bool Process(Tavik_Chunk_Stream& xStream);

private:
    const Tavik_Chunk_Header& m_xHeader;
};
