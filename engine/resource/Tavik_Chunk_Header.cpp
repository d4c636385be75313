/*
 * Decodes a header's big-endian bytes into host words and turns its id back into text.
 */
#include "engine/resource/Tavik_Chunk_Header.h"

#include "engine/core/Tavik_BigEndian.h"

void Tavik_Chunk_Header::GetTag(char (&szTag)[5]) const {
    const uint32_t uID = GetID();
    for (uint32_t i = 0; i < 4; ++i) {
        // The lowest byte is the first character: 0x4F464E46 gives F, N, F, O.
        szTag[i] = static_cast<char>((uID >> (8 * i)) & 0xFFu);
    }
    szTag[4] = '\0';
}

void Tavik_Chunk_Header::Clear() {
    for (uint32_t& uWord : m_auWords) {
        uWord = 0;
    }
    m_uHeaderSize = 0;
}

bool Tavik_Chunk_Header::ReadFrom(const uint8_t* pBytes, uint32_t uHeaderSize) {
    // A refused header leaves the object as it was.
    if (pBytes == nullptr || uHeaderSize < COMMON_SIZE || uHeaderSize > MAX_SIZE || (uHeaderSize & 3u) != 0) {
        return false;
    }
    for (uint32_t i = 0; i < uHeaderSize / 4; ++i) {
        m_auWords[i] = Tavik_BigEndian::ReadU32(pBytes + 4 * i);
    }
    m_uHeaderSize = uHeaderSize;
    return true;
}
