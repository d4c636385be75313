// PTXT: one page of localised strings. Header (24 bytes): the common 16, the page id and the string
// count; version 5 then holds the language word, versions 4 and 5 a name (read and ignored); then
// each string as a length in 16-bit units (terminator included) and its units.
#pragma once

#include "engine/resource/Tavik_Chunk_Header.h"

class Tavik_Chunk_Stream;

class Tavik_Chunk_LocalText_Page {
public:
    static constexpr uint32_t HEADER_SIZE = 24;
    static constexpr uint32_t NAME_CAPACITY = 512;

    explicit Tavik_Chunk_LocalText_Page(const Tavik_Chunk_Header& header) : m_xHeader(header) {}

    // Versions up to 5; older versions count as English, and a chunk of another language than the
    // current one is refused. A page that is already loaded is kept as it is.
    bool Process(Tavik_Chunk_Stream& stream);

private:
    const Tavik_Chunk_Header& m_xHeader;
};
