// FOG: the level's fog. Flag bit 0 switches distance fog, bit 1 graph fog; version 1 also carries the
// colour (four floats), the near and far distances, the value at the far distance, the sky's blend
// factor and the graph fog's shaping point (two floats). Other versions only set the switches.
#pragma once

#include "engine/resource/Tavik_Chunk_Header.h"

class Tavik_Chunk_Stream;

class Tavik_Chunk_Fog {
public:
    static constexpr uint32_t VERSION_WITH_PARAMETERS = 1;
    static constexpr uint32_t FLAG_FOG = 0x1;
    static constexpr uint32_t FLAG_GRAPH_FOG = 0x2;
    static constexpr uint32_t PARAMETER_BYTES = 40;

    explicit Tavik_Chunk_Fog(const Tavik_Chunk_Header& xHeader) : m_xHeader(xHeader) {}

    // False only when a version 1 chunk is too short for its parameters; then no parameter changes.
    bool Process(Tavik_Chunk_Stream& xStream);

private:
    const Tavik_Chunk_Header& m_xHeader;
};
