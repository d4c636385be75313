// HSKL: a lower-detail copy of a loaded skin, appended to the end of its detail chain.
#pragma once

#include "engine/core/Tavik_Base.h"

#include "engine/resource/Tavik_Chunk_Header.h"

class Tavik_Chunk_Stream;

class Tavik_Chunk_Hierarchy_SkinLOD {
public:
    explicit Tavik_Chunk_Hierarchy_SkinLOD(const Tavik_Chunk_Header& xHeader) : m_xHeader(xHeader) {}
    // False when the chunk is malformed or its root skin is not loaded.
    bool Process(Tavik_Chunk_Stream& xStream);

private:
    // Held as every chunk reader holds its header; this chunk's layout has a single version.
    [[maybe_unused]] const Tavik_Chunk_Header& m_xHeader;
};
