// WTPK: one water surface. Header words: the packet's word (the level module it belongs to) and the
// vertex count; then per vertex eight floats: position x, y, z, red, green, blue (0-255), u, v.
#pragma once

#include "engine/resource/Tavik_Chunk_Header.h"

class Tavik_Chunk_Stream;

class Tavik_Chunk_WaterPacket {
public:
    static constexpr uint32_t MAX_VERSION = 0;
    static constexpr uint32_t VERTEX_SIZE = 32;

    explicit Tavik_Chunk_WaterPacket(const Tavik_Chunk_Header& xHeader) : m_xHeader(xHeader) {}

    // False for versions above 0, a count the chunk cannot hold, short data or no room for the packet;
    // no packet is then left behind. The first vertex's y becomes the surface height.
    bool Process(Tavik_Chunk_Stream& xStream);

private:
    const Tavik_Chunk_Header& m_xHeader;
};
