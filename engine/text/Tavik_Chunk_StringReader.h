// Reads the length-prefixed UTF-16 strings of the text chunks (LTXT, PTXT, HTXT) into the buffer
// that holds a table's text, keeping every string inside that buffer.
#pragma once

#include "engine/core/Tavik_Base.h"

class Tavik_Chunk_Stream;

class Tavik_Chunk_StringReader {
public:
    Tavik_Chunk_StringReader(char16_t* pwcBuffer, uint32_t uBufferUnits)
        : m_pwcNext(pwcBuffer), m_uUnitsLeft(pwcBuffer != nullptr ? uBufferUnits : 0) {}

    enum RESULT : uint32_t {
        RESULT_STRING = 0,  // *ppwszString is the string, terminated in its last unit
        RESULT_EMPTY = 1,   // a length of 0: no text, nothing stored
        RESULT_FAILED = 2,  // the length reaches past the buffer or the chunk, or a read failed
    };

    // Reads one string of uLength units. The stored last unit is replaced by the terminator, so a
    // string is always terminated inside its own units; a length of 0 has no unit to hold one.
    RESULT ReadString(Tavik_Chunk_Stream& xStream, uint32_t uLength, const char16_t** ppwszString);

    // The strings' count of a chunk must leave room for a length word per string: the bytes left
    // after the lengths, or -1 when the count is impossible.
    static int64_t TextBytesFor(uint32_t uBytesLeft, uint32_t uCount, uint32_t uBytesPerEntry);

private:
    char16_t* m_pwcNext;
    uint32_t m_uUnitsLeft;
};
