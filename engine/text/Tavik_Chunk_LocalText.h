// LTXT: the string table of the current language. Header (20 bytes): the common 16 and the string
// count; version 4 then holds the language word; then each string as a length in 16-bit units
// (terminator included) and its units.
#pragma once

#include "engine/resource/Tavik_Chunk_Header.h"

class Tavik_Chunk_Stream;

class Tavik_Chunk_LocalText {
public:
    static constexpr uint32_t HEADER_SIZE = 20;

    explicit Tavik_Chunk_LocalText(const Tavik_Chunk_Header& header) : m_xHeader(header) {}

    // Versions 3 and 4; a chunk of another language than the current one is refused.
    bool Process(Tavik_Chunk_Stream& stream);

private:
    const Tavik_Chunk_Header& m_xHeader;
};
