// HSND: the sound table of a loaded skin, or of a loaded clip (flags bit 0).
#pragma once

#include "engine/core/Tavik_Base.h"

#include "engine/resource/Tavik_Chunk_Header.h"

class Tavik_Chunk_Stream;

class Tavik_Chunk_Hierarchy_Sounds {
public:
    static constexpr uint32_t FLAG_CLIP = 1u << 0;

    explicit Tavik_Chunk_Hierarchy_Sounds(const Tavik_Chunk_Header& xHeader) : m_xHeader(xHeader) {}
    // False when the chunk is malformed or its target is missing or already carries the data.
    bool Process(Tavik_Chunk_Stream& xStream);

private:
    const Tavik_Chunk_Header& m_xHeader;
};
