// stsg: the statistics block (version 0; a version word and 60 bytes, 80 bytes with the header).
#pragma once

#include "engine/resource/Tavik_Chunk_Header.h"

class Tavik_Chunk_Stream;

class KX_Chunk_GameStats {
public:
    explicit KX_Chunk_GameStats(const Tavik_Chunk_Header& xHeader) : m_xHeader(xHeader) {}

    bool Process(Tavik_Chunk_Stream& xStream);
    // The checkpoint form: the data behind the header, handed on without a version test.
    static bool Process(const Tavik_Chunk_Header& xHeader, const uint8_t* pData, uint32_t uSize);

private:
    const Tavik_Chunk_Header& m_xHeader;
};
