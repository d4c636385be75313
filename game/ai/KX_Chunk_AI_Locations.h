// clia: the level's AI coverpoints and emerge points (version 0). Body: coverpoint capacity and used
// count, emerge-point capacity and used count, the used emerge points (16 bytes each), then the used
// coverpoints (52 bytes each). The emerge points follow one another in coverpoint order.
#pragma once

#include "engine/resource/Tavik_Chunk_Header.h"

class Tavik_Chunk_Stream;

class KX_Chunk_AI_Locations {
public:
    explicit KX_Chunk_AI_Locations(const Tavik_Chunk_Header& xHeader) : m_xHeader(xHeader) {}

    bool Process(Tavik_Chunk_Stream& xStream);

private:
    const Tavik_Chunk_Header& m_xHeader;
};
