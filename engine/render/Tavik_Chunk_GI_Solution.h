// GISN: the level's global-illumination probes. Header words: the probe count, twelve dequantisation
// offsets and twelve scales (floats). From version 3 one word follows the header and is dropped; then
// count records of 24 bytes (x, y, z and twelve term bytes).
#pragma once

#include "engine/resource/Tavik_Chunk_Header.h"

class Tavik_Chunk_Stream;

class Tavik_Chunk_GI_Solution {
public:
    static constexpr uint32_t MAX_VERSION = 3;
    static constexpr uint32_t VERSION_WITH_EXTRA_WORD = 3;
    static constexpr uint32_t PROBE_SIZE = 24;

    explicit Tavik_Chunk_GI_Solution(const Tavik_Chunk_Header& xHeader) : m_xHeader(xHeader) {}

    // False for versions above 3, a count of 0, a count the chunk cannot hold or short data; the
    // earlier solution is then kept. On success it replaces the earlier solution.
    bool Process(Tavik_Chunk_Stream& xStream);

private:
    const Tavik_Chunk_Header& m_xHeader;
};
