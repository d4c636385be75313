// FRAG, one fragment type: its id (header flag bit 0 marks an animated skin), a piece count and per piece
// its shape hash, start offset (three floats), flags and count.
#pragma once

#include "engine/resource/Tavik_Chunk_Header.h"

class Tavik_Chunk_Stream;

class Tavik_Chunk_Fragment {
public:
    static constexpr uint32_t FLAG_ANIMATED = 0x1;
    static constexpr uint32_t PIECE_SIZE = 24;

    explicit Tavik_Chunk_Fragment(const Tavik_Chunk_Header& xHeader) : m_xHeader(xHeader) {}

    // The pieces are read before the type is made, so a refused chunk leaves no type behind. False
    // for an id already known, a full store, a negative count or one the chunk cannot hold.
    bool Process(Tavik_Chunk_Stream& xStream);

private:
    const Tavik_Chunk_Header& m_xHeader;
};
