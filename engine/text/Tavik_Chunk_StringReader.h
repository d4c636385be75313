// Reads the length-prefixed UTF-16 strings of the text chunks (LTXT, PTXT, HTXT) into the buffer
// that holds a table's text, keeping every string inside that buffer.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/resource/Tavik_Chunk_Stream.h"

class Tavik_Chunk_StringReader {
public:
    Tavik_Chunk_StringReader(char16_t* buffer, uint32_t bufferUnits)
        : m_pwcNext(buffer), m_uUnitsLeft(buffer != nullptr ? bufferUnits : 0) {}

    enum RESULT : uint32_t {
        RESULT_STRING = 0,  // *string is the string, terminated in its last unit
        RESULT_EMPTY = 1,   // a length of 0: no text, nothing stored
        RESULT_FAILED = 2,  // the length reaches past the buffer or the chunk, or a read failed
    };

    // Reads one string of `length` units. The stored last unit is replaced by the terminator, so a
    // string is always terminated inside its own units; a length of 0 has no unit to hold one.
    RESULT ReadString(Tavik_Chunk_Stream& stream, uint32_t length, const char16_t** string);

    // Reads a table of `count` entries in file order, each an optional hash word, a length word and
    // the string's units, and calls store(index, hash, string) for every entry that has text (the
    // hash is 0 in tables without hashes). False on the first entry that does not read.
    template <typename Store>
    bool ReadTable(Tavik_Chunk_Stream& stream, uint32_t count, bool hashed, Store&& store) {
        for (uint32_t index = 0; index < count; ++index) {
            uint32_t hash = 0;
            uint32_t length = 0;
            if ((hashed && !stream.ReadU32(hash)) || !stream.ReadU32(length)) {
                return false;
            }
            const char16_t* string = nullptr;
            const RESULT result = ReadString(stream, length, &string);
            if (result == RESULT_FAILED) {
                return false;
            }
            if (result == RESULT_STRING) {
                store(index, hash, string);
            }
        }
        return true;
    }

    // The strings' count of a chunk must leave room for the fixed words of every entry: the bytes
    // left after them, or -1 when the count is impossible.
    static int64_t TextBytesFor(uint32_t bytesLeft, uint32_t count, uint32_t bytesPerEntry);

private:
    char16_t* m_pwcNext;
    uint32_t m_uUnitsLeft;
};
