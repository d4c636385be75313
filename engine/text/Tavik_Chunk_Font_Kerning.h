// FNTK: the kerning words of the current font. Body: the word count and that many 16-bit words; at a
// glyph's kerning index they hold a pair count and the (following character, adjustment) pairs.
#pragma once

#include "engine/resource/Tavik_Chunk_Header.h"

class Tavik_Chunk_Stream;

class Tavik_Chunk_Font_Kerning {
public:
    static constexpr uint32_t HEADER_SIZE = 16;

    explicit Tavik_Chunk_Font_Kerning(const Tavik_Chunk_Header& xHeader) : m_xHeader(xHeader) {}

    bool Process(Tavik_Chunk_Stream& xStream);

private:
    [[maybe_unused]] const Tavik_Chunk_Header& m_xHeader;
};
