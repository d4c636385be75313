// SUBT: the subtitle table of a video. Body: a signed count and that many 12-byte lines (start and end
// time in seconds, text name hash). The game's own subtitle chunk has the same layout.
#pragma once

#include "engine/resource/Tavik_Chunk_Header.h"

class Tavik_Chunk_Stream;

class Tavik_Chunk_FMVSubtitles {
public:
    static constexpr uint32_t HEADER_SIZE = 16;
    static constexpr uint32_t LINE_SIZE = 12;

    explicit Tavik_Chunk_FMVSubtitles(const Tavik_Chunk_Header& xHeader) : m_xHeader(xHeader) {}

    // Version 0; the chunk replaces the table. A count of 0 leaves an empty table and is accepted; a
    // negative count leaves an empty table and is refused. A chunk that ends before its count of lines
    // is accepted with the whole lines read before its end (the table holds only those).
    bool Process(Tavik_Chunk_Stream& xStream);

private:
    const Tavik_Chunk_Header& m_xHeader;
};
