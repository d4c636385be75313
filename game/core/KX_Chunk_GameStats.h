// stsg: the statistics block (chunk version 0; the block's own version word is 10 or 11, 60 or 64 bytes,
// 80 bytes with the header when written).
#pragma once

#include "engine/resource/Tavik_Chunk_Header.h"

class Tavik_Chunk_Stream;

class KX_Chunk_GameStats {
public:
    explicit KX_Chunk_GameStats(const Tavik_Chunk_Header& xHeader) : m_xHeader(xHeader) {}

    bool Process(Tavik_Chunk_Stream& xStream);
    // The checkpoint form: the data behind the header, handed on without a version test of the header;
    // true whatever the block holds.
    static bool Process(const Tavik_Chunk_Header& xHeader, const uint8_t* pData, uint32_t uSize);

private:
    const Tavik_Chunk_Header& m_xHeader;
};
