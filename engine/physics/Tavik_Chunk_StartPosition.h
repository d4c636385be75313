// STPS, one start position of the current environment: the orientation (nine floats, row by row) and
// the position (three floats) sit in the header; from version 2 the slot follows, from version 3 a
// value kept with the start position. Later versions read the fields known here.
#pragma once

#include "engine/resource/Tavik_Chunk_Header.h"

class Tavik_Chunk_Stream;

class Tavik_Chunk_StartPosition {
public:
    static constexpr uint32_t kHeaderSize = 64;
    // The newest version whose fields are known; a newer one reads as this one.
    static constexpr uint32_t kLastVersion = 3;
    // Slots are counted from 0; a level has far fewer players' starts than this, and a larger slot
    // would only make a huge array from one word of the file.
    static constexpr uint32_t kMaxSlots = 256;

    explicit Tavik_Chunk_StartPosition(const Tavik_Chunk_Header& xHeader) : m_xHeader(xHeader) {}

    // False with no current environment, a slot at or beyond kMaxSlots, a short
    // chunk or when memory runs out.
    bool Process(Tavik_Chunk_Stream& xStream) const;

private:
    Tavik_Chunk_Header m_xHeader;
};
