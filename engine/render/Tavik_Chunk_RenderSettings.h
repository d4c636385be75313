// REND, the level's render settings: the name of its reflectance map.
#pragma once

#include "engine/resource/Tavik_Chunk_Header.h"

class Tavik_Chunk_Stream;

class Tavik_Chunk_RenderSettings {
public:
    static constexpr uint32_t kHeaderSize = 16;
    static constexpr uint32_t kVersion = 0;

    explicit Tavik_Chunk_RenderSettings(const Tavik_Chunk_Header& xHeader) : m_xHeader(xHeader) {}

    // False for another version or a short chunk.
    bool Process(Tavik_Chunk_Stream& xStream) const;

private:
    Tavik_Chunk_Header m_xHeader;
};
