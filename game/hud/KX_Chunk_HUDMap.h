// pamh: the level's HUD map (any version; 0 to 4 interpreted): origin, size, texture, orientation.
#pragma once

#include "engine/resource/Tavik_Chunk_Header.h"

class Tavik_Chunk_Stream;

class KX_Chunk_HUDMap {
public:
    explicit KX_Chunk_HUDMap(const Tavik_Chunk_Header& xHeader) : m_xHeader(xHeader) {}

    bool Process(Tavik_Chunk_Stream& xStream);

private:
    const Tavik_Chunk_Header& m_xHeader;
};
