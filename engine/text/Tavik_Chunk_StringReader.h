// Reads the length-prefixed UTF-16 string tables of the text chunks (LTXT, PTXT, HTXT). The table is
// read whole into scratch memory that grows as the strings arrive, and only then does its owner
// allocate, for the text that is really there: in a compressed file a chunk may claim any size and
// count, so sizing the owner's buffer from the claim could take most of the heap for a few bytes of
// file. A table that does not read leaves its owner untouched and gives the scratch memory back.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/resource/Tavik_Chunk_GrowingBuffer.h"
#include "engine/resource/Tavik_Chunk_Stream.h"

class Tavik_Chunk_StringReader {
public:
    Tavik_Chunk_StringReader() = default;

    // Reads a table of `count` entries in file order, each an optional hash word, a length word in
    // 16-bit units and the string's units. False on the first entry that does not read (a count the
    // chunk cannot hold is refused before anything is read).
    bool ReadTable(Tavik_Chunk_Stream& stream, uint32_t count, bool hashed);

    // Bytes of text read: what the owner's buffer must hold.
    uint32_t GetTextBytes() const { return m_xUnits.GetSize(); }

    // Copies the strings into the owner's buffer, each terminated in its own last unit (the stored
    // last unit is replaced), and calls store(index, hash, string) for every entry that has text, in
    // file order (the hash is 0 in tables without hashes). An entry of length 0 has no text. False,
    // storing nothing, when the buffer is too small.
    template <typename Store>
    bool StoreInto(char16_t* buffer, uint32_t bufferUnits, Store&& store) const {
        const uint32_t units = GetTextBytes() / 2u;
        if (units > 0 && (buffer == nullptr || units > bufferUnits)) {
            return false;
        }
        const uint32_t entries = m_xEntries.CountOf<Entry>();
        for (uint32_t entry = 0; entry < entries; ++entry) {
            const Entry& xEntry = m_xEntries.At<Entry>(entry);
            char16_t* const string = buffer + xEntry.firstUnit;
            CopyUnits(string, xEntry.firstUnit, xEntry.length);
            store(xEntry.index, xEntry.hash, static_cast<const char16_t*>(string));
        }
        return true;
    }

    // The strings' count of a chunk must leave room for the fixed words of every entry: the bytes
    // left after them, or -1 when the count is impossible.
    static int64_t TextBytesFor(uint32_t bytesLeft, uint32_t count, uint32_t bytesPerEntry);

private:
    struct Entry {
        uint32_t index;
        uint32_t hash;
        uint32_t firstUnit;  // of the table's text
        uint32_t length;     // in units, at least 1
    };

    // Turns a string's big-endian units into host units, terminating it in its last unit.
    void CopyUnits(char16_t* destination, uint32_t firstUnit, uint32_t length) const;

    Tavik_Chunk_GrowingBuffer m_xEntries;
    Tavik_Chunk_GrowingBuffer m_xUnits;  // the text as stored (big-endian units)
};
