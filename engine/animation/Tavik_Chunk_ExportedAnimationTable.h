// ATEX: a whole animation table, every state at once.
#pragma once

#include "engine/core/Tavik_Base.h"

#include "engine/resource/Tavik_Chunk_Header.h"

class Tavik_Chunk_Stream;

class Tavik_Chunk_ExportedAnimationTable {
public:
    explicit Tavik_Chunk_ExportedAnimationTable(const Tavik_Chunk_Header& xHeader) : m_xHeader(xHeader) {}
    bool Process(Tavik_Chunk_Stream& xStream);

private:
    [[maybe_unused]] const Tavik_Chunk_Header& m_xHeader;
};
