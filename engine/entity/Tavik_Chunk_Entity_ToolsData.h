// ENTT, data the level editing tools keep beside an entity (32-byte header). The game never reads it.
#pragma once

#include "engine/resource/Tavik_Chunk_Header.h"

class Tavik_Chunk_Stream;

class Tavik_Chunk_Entity_ToolsData {
public:
    explicit Tavik_Chunk_Entity_ToolsData(const Tavik_Chunk_Header& xHeader) : m_xHeader(xHeader) {}

    // Always false: the loader skips the body.
    bool Process(Tavik_Chunk_Stream& xStream) const;

private:
    const Tavik_Chunk_Header& m_xHeader;
};
