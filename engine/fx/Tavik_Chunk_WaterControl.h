// WTCN: the water environment's controls. Versions 1 to 3: a block of 144, 152 or 160 bytes (floats,
// except a byte flag at byte 80 and an unsigned word at byte 112), then three texture names and a
// dropped name. The block fills the controls' words 0-23 and 30 on; words 24-29 stay out of the file
// (27-29 take the three textures' handles). Before version 3 words 44 and 45 are 1.0.
#pragma once

#include "engine/resource/Tavik_Chunk_Header.h"

class Tavik_Chunk_Stream;

class Tavik_Chunk_WaterControl {
public:
    static constexpr uint32_t MIN_VERSION = 1;
    static constexpr uint32_t MAX_VERSION = 3;
    static constexpr uint32_t FLAG_BYTE = 80;
    static constexpr uint32_t UNSIGNED_WORD_BYTE = 112;
    // Block words from this one on go to control words six further on.
    static constexpr uint32_t FIRST_SHIFTED_WORD = 24;
    static constexpr uint32_t SHIFT = 6;

    explicit Tavik_Chunk_WaterControl(const Tavik_Chunk_Header& xHeader) : m_xHeader(xHeader) {}

    // The block size of a version (0 for versions not read).
    static uint32_t GetBlockSize(uint32_t uVersion);

    // The chunk is read whole before anything changes: a refused version or malformed data returns
    // false with the controls as they were and no texture registered.
    bool Process(Tavik_Chunk_Stream& xStream);

private:
    const Tavik_Chunk_Header& m_xHeader;
};
