// WTHR: the level's sun and glow. Up to version 9 a block of 24 bytes (its first word a count) and
// count records of 36 bytes come first and are skipped. Then: sun flags, sun position, sun colour (three
// floats each), the glow tint (one ARGB word), the glow level and the horizon glare's sizes downwards
// and upwards.
#pragma once

#include "engine/resource/Tavik_Chunk_Header.h"

class Tavik_Chunk_Stream;

class Tavik_Chunk_WeatherSystem {
public:
    static constexpr uint32_t LAST_VERSION_WITH_OLD_BLOCK = 9;
    static constexpr uint32_t OLD_BLOCK_SIZE = 24;
    static constexpr uint32_t OLD_RECORD_SIZE = 36;
    static constexpr uint32_t SETTINGS_SIZE = 44;

    explicit Tavik_Chunk_WeatherSystem(const Tavik_Chunk_Header& xHeader) : m_xHeader(xHeader) {}

    // Resets the weather first. False when the chunk is short; the sun and glow then keep their values.
    bool Process(Tavik_Chunk_Stream& xStream);

private:
    const Tavik_Chunk_Header& m_xHeader;
};
