#include "engine/text/Tavik_Chunk_StringReader.h"

#include "engine/core/Tavik_BigEndian.h"
#include "engine/resource/Tavik_Chunk_Stream.h"

Tavik_Chunk_StringReader::RESULT Tavik_Chunk_StringReader::ReadString(Tavik_Chunk_Stream& xStream, uint32_t uLength,
                                                                      const char16_t** ppwszString) {
    *ppwszString = nullptr;
    if (uLength == 0) {
        return RESULT_EMPTY;
    }
    if (uLength > m_uUnitsLeft || uLength > xStream.GetChunkBytesLeft() / 2u) {
        return RESULT_FAILED;
    }
    // The units arrive as big-endian bytes; they are turned into host units in place.
    uint8_t* pBytes = reinterpret_cast<uint8_t*>(m_pwcNext);
    if (!xStream.ReadData(pBytes, uLength * 2u)) {
        return RESULT_FAILED;
    }
    for (uint32_t u = 0; u < uLength; ++u) {
        m_pwcNext[u] = static_cast<char16_t>(Tavik_BigEndian::ReadU16(pBytes + 2u * u));
    }
    m_pwcNext[uLength - 1] = 0;
    *ppwszString = m_pwcNext;
    m_pwcNext += uLength;
    m_uUnitsLeft -= uLength;
    return RESULT_STRING;
}

int64_t Tavik_Chunk_StringReader::TextBytesFor(uint32_t uBytesLeft, uint32_t uCount, uint32_t uBytesPerEntry) {
    const uint64_t uEntryBytes = static_cast<uint64_t>(uCount) * uBytesPerEntry;
    if (uEntryBytes > uBytesLeft) {
        return -1;
    }
    return static_cast<int64_t>(uBytesLeft - uEntryBytes);
}
