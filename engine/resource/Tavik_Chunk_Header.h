// The header in front of every chunk of a resource file or save block: id, size (header included),
// version and flags, each a big-endian 32-bit word, followed for many chunk types by further 32-bit
// words whose number is fixed per type (the loader's tag table gives each type's header size).
//
// Ids are the chunk's four-character tag with its characters in reverse order in the file: the tag
// FNFO is stored as the bytes O F N F, which read as one big-endian word give TAVIK_CHUNK_ID("FNFO").
#pragma once

#include "engine/core/Tavik_Base.h"

// The id word of a tag, as read from the file.
constexpr uint32_t TAVIK_CHUNK_ID(const char (&szTag)[5]) {
    return (static_cast<uint32_t>(static_cast<uint8_t>(szTag[3])) << 24) |
           (static_cast<uint32_t>(static_cast<uint8_t>(szTag[2])) << 16) |
           (static_cast<uint32_t>(static_cast<uint8_t>(szTag[1])) << 8) |
           static_cast<uint32_t>(static_cast<uint8_t>(szTag[0]));
}

class Tavik_Chunk_Header {
public:
    static constexpr uint32_t COMMON_SIZE = 16;
    static constexpr uint32_t MAX_SIZE = 512;
    static constexpr uint32_t MAX_WORDS = MAX_SIZE / 4;

    uint32_t GetID() const { return m_auWords[0]; }
    uint32_t GetSize() const { return m_auWords[1]; }
    uint32_t GetVersion() const { return m_auWords[2]; }
    uint32_t GetFlags() const { return m_auWords[3]; }
    // The header's size in bytes as read (16 plus 4 per extra word; 4 while only the id is known).
    uint32_t GetHeaderSize() const { return m_uHeaderSize; }
    // Words after the flags: index 0 is the word at byte 16. 0 for an index beyond the header.
    uint32_t GetExtraWordCount() const { return m_uHeaderSize > COMMON_SIZE ? (m_uHeaderSize - COMMON_SIZE) / 4 : 0; }
    uint32_t GetExtraWord(uint32_t uIndex) const {
        return uIndex < GetExtraWordCount() ? m_auWords[4 + uIndex] : 0;
    }
    // Any word by its index from the id (0 id, 1 size, 2 version, 3 flags, 4... extras).
    uint32_t GetWord(uint32_t uIndex) const { return uIndex < MAX_WORDS ? m_auWords[uIndex] : 0; }

    // The four characters of the id's tag in reading order ("FNFO"), NUL-terminated.
    void GetTag(char (&szTag)[5]) const;

    // Filled by the chunk streams.
    void SetWord(uint32_t uIndex, uint32_t uValue) {
        if (uIndex < MAX_WORDS) {
            m_auWords[uIndex] = uValue;
        }
    }
    void SetHeaderSize(uint32_t uSize) { m_uHeaderSize = uSize; }
    void Clear();

    // Reads a whole header of uHeaderSize bytes (a multiple of 4, 16 to 512) from big-endian bytes.
    bool ReadFrom(const uint8_t* pBytes, uint32_t uHeaderSize);

private:
    uint32_t m_auWords[MAX_WORDS] = {};
    uint32_t m_uHeaderSize = 0;
};
