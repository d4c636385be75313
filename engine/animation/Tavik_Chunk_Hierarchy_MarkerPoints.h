// HMPT: the named marker points of a loaded skin.
#pragma once

#include "engine/core/Tavik_Base.h"

#include "engine/resource/Tavik_Chunk_Header.h"

class Tavik_Chunk_Stream;

class Tavik_Chunk_Hierarchy_MarkerPoints {
public:
    explicit Tavik_Chunk_Hierarchy_MarkerPoints(const Tavik_Chunk_Header& xHeader) : m_xHeader(xHeader) {}
    // False when the chunk is malformed or its target is missing or already carries the data.
    bool Process(Tavik_Chunk_Stream& xStream);

private:
    const Tavik_Chunk_Header& m_xHeader;
};
