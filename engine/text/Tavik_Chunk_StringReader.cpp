/*
 * Gathers entry records and big-endian text side by side, then converts each string to host order
 * when it is copied out.
 */
#include "engine/text/Tavik_Chunk_StringReader.h"

#include "engine/core/Tavik_BigEndian.h"

bool Tavik_Chunk_StringReader::ReadTable(Tavik_Chunk_Stream& stream, uint32_t count, bool hashed) {
    if (TextBytesFor(stream.GetChunkBytesLeft(), count, hashed ? 8u : 4u) < 0) {
        return false;
    }
    for (uint32_t index = 0; index < count; ++index) {
        uint32_t hash = 0;
        uint32_t length = 0;
        if ((hashed && !stream.ReadU32(hash)) || !stream.ReadU32(length)) {
            return false;
        }
        if (length == 0) {
            continue;
        }
        // Dividing the bytes left, not doubling the length, avoids wrap-around: 0x80000000 * 2
        // would be 0 in 32 bits.
        if (length > stream.GetChunkBytesLeft() / 2u) {
            return false;
        }
        // Taken before the append, the current size is where this string will start.
        const Entry entry{index, hash, m_xUnits.GetSize() / 2u, length};
        if (!m_xUnits.Append(stream, length * 2u) || !m_xEntries.Push(entry)) {
            return false;
        }
    }
    return true;
}

void Tavik_Chunk_StringReader::CopyUnits(char16_t* destination, uint32_t firstUnit, uint32_t length) const {
    const uint8_t* const bytes = m_xUnits.GetData() + 2u * firstUnit;
    // Length must be at least 1, which ReadTable ensures by skipping empty entries.
    for (uint32_t unit = 0; unit + 1 < length; ++unit) {
        destination[unit] = static_cast<char16_t>(Tavik_BigEndian::ReadU16(bytes + 2u * unit));
    }
    destination[length - 1] = 0;
}

int64_t Tavik_Chunk_StringReader::TextBytesFor(uint32_t bytesLeft, uint32_t count, uint32_t bytesPerEntry) {
    // The product needs 64 bits: 0x40000000 entries of 4 bytes would wrap to 0.
    const uint64_t entryBytes = static_cast<uint64_t>(count) * bytesPerEntry;
    if (entryBytes > bytesLeft) {
        return -1;
    }
    return static_cast<int64_t>(bytesLeft - entryBytes);
}
