// SHPD, the data word of one shape: its id, the word and, when bit 0 of the word is set, a bounding box
// (six floats) that becomes the shape's collision box.
#pragma once

#include "engine/resource/Tavik_Chunk_Header.h"

class Tavik_Chunk_Stream;

class Tavik_Chunk_ShapeData {
public:
    static constexpr uint32_t BOX_SIZE = 24;

    explicit Tavik_Chunk_ShapeData(const Tavik_Chunk_Header& xHeader) : m_xHeader(xHeader) {}

    // False when the chunk is cut short (nothing is stored then).
    bool Process(Tavik_Chunk_Stream& xStream);

private:
    [[maybe_unused]] const Tavik_Chunk_Header& m_xHeader;
};
