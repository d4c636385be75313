// tbus: the game's video subtitle table, laid out as the engine's subtitle chunk.
#pragma once

#include "engine/resource/Tavik_Chunk_Header.h"

class Tavik_Chunk_Stream;

class KX_Chunk_Subtitles {
public:
    explicit KX_Chunk_Subtitles(const Tavik_Chunk_Header& xHeader) : m_xHeader(xHeader) {}

    bool Process(Tavik_Chunk_Stream& xStream);

private:
    const Tavik_Chunk_Header& m_xHeader;
};
