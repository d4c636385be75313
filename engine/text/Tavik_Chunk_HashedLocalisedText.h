// HTXT: a set of localised strings named by hashes. Header (20 bytes): the common 16 and the signed
// string count; then each entry as its hash, a length in 16-bit units and its units.
#pragma once

#include "engine/resource/Tavik_Chunk_Header.h"

class Tavik_Chunk_Stream;

class Tavik_Chunk_HashedLocalisedText {
public:
    static constexpr uint32_t HEADER_SIZE = 20;

    explicit Tavik_Chunk_HashedLocalisedText(const Tavik_Chunk_Header& header) : m_xHeader(header) {}

    // A count of 0 leaves the current set in place; any other chunk replaces it. Strings are
    // terminated in their last unit.
    bool Process(Tavik_Chunk_Stream& stream);

private:
    const Tavik_Chunk_Header& m_xHeader;
};
