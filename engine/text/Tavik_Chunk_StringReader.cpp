#include "engine/text/Tavik_Chunk_StringReader.h"

#include "engine/core/Tavik_BigEndian.h"

Tavik_Chunk_StringReader::RESULT Tavik_Chunk_StringReader::ReadString(Tavik_Chunk_Stream& stream, uint32_t length,
                                                                      const char16_t** string) {
    *string = nullptr;
    if (length == 0) {
        return RESULT_EMPTY;
    }
    if (length > m_uUnitsLeft || length > stream.GetChunkBytesLeft() / 2u) {
        return RESULT_FAILED;
    }
    // The units arrive as big-endian bytes; they are turned into host units in place.
    uint8_t* bytes = reinterpret_cast<uint8_t*>(m_pwcNext);
    if (!stream.ReadData(bytes, length * 2u)) {
        return RESULT_FAILED;
    }
    for (uint32_t unit = 0; unit < length; ++unit) {
        m_pwcNext[unit] = static_cast<char16_t>(Tavik_BigEndian::ReadU16(bytes + 2u * unit));
    }
    m_pwcNext[length - 1] = 0;
    *string = m_pwcNext;
    m_pwcNext += length;
    m_uUnitsLeft -= length;
    return RESULT_STRING;
}

int64_t Tavik_Chunk_StringReader::TextBytesFor(uint32_t bytesLeft, uint32_t count, uint32_t bytesPerEntry) {
    const uint64_t entryBytes = static_cast<uint64_t>(count) * bytesPerEntry;
    if (entryBytes > bytesLeft) {
        return -1;
    }
    return static_cast<int64_t>(bytesLeft - entryBytes);
}
