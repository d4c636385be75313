// HSBB: a loaded skin's per-bone section boxes, from which its bounding box is built.
#pragma once

#include "engine/core/Tavik_Base.h"

#include "engine/resource/Tavik_Chunk_Header.h"

class Tavik_Chunk_Stream;

class Tavik_Chunk_Hierarchy_SectionBBs {
public:
    explicit Tavik_Chunk_Hierarchy_SectionBBs(const Tavik_Chunk_Header& xHeader) : m_xHeader(xHeader) {}
    // False when the chunk is malformed or its target is missing or already carries the data.
    bool Process(Tavik_Chunk_Stream& xStream);

private:
    [[maybe_unused]] const Tavik_Chunk_Header& m_xHeader;
};
