// MTNM, material names: nothing in it is used, and the chunk is skipped.
#pragma once

#include "engine/resource/Tavik_Chunk_Header.h"

class Tavik_Chunk_Stream;

class Tavik_Chunk_MaterialNames {
public:
    explicit Tavik_Chunk_MaterialNames(const Tavik_Chunk_Header& xHeader) : m_xHeader(xHeader) {}

    // Reads nothing and answers false, so the loader skips the chunk.
    bool Process(Tavik_Chunk_Stream& xStream);

private:
    [[maybe_unused]] const Tavik_Chunk_Header& m_xHeader;
};
