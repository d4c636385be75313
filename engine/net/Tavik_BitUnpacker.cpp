/*
 * Reads unsigned values bit by bit from a borrowed buffer, most significant bit first. Unpack and
 * Peek check the request against the bits left before calling ReadBits, which has no bounds check
 * of its own.
 */
#include "engine/net/Tavik_BitUnpacker.h"

Tavik_BitUnpacker::Tavik_BitUnpacker(const uint8_t* pBuffer, uint32_t uSize)
    : m_uBitsRemaining(pBuffer != nullptr ? uSize * 8u : 0), m_pucBuffer(pBuffer) {}

uint32_t Tavik_BitUnpacker::ReadBits(uint32_t uPosition, uint32_t uBits) const {
    // Whole bytes where possible: the bits of byte n start at bit 7 - position mod 8.
    uint32_t uResult = 0;
    while (uBits > 0) {
        const uint32_t uBitInByte = uPosition & 7;
        const uint32_t uAvailable = 8 - uBitInByte;
        const uint32_t uTake = uBits < uAvailable ? uBits : uAvailable;
        const uint32_t uByte = m_pucBuffer[uPosition >> 3];
        // Five bits from position 6 take two from byte 0 (shift 0, mask 3), then three from the
        // top of byte 1 (shift 5, mask 7).
        const uint32_t uChunk = (uByte >> (uAvailable - uTake)) & ((1u << uTake) - 1u);
        uResult = (uResult << uTake) | uChunk;
        uPosition += uTake;
        uBits -= uTake;
    }
    return uResult;
}

uint32_t Tavik_BitUnpacker::Unpack(uint32_t uBits) {
    if (uBits > 32) {
        uBits = 32;
    }
    if (uBits > m_uBitsRemaining) {
        m_uBitsRemaining = 0;
        m_bReadPastEnd = true;
        return 0;
    }
    const uint32_t uResult = ReadBits(m_uReadPosition, uBits);
    m_uBitsRemaining -= uBits;
    m_uReadPosition += uBits;
    return uResult;
}

uint32_t Tavik_BitUnpacker::Peek(uint32_t uBits) const {
    if (uBits > 32) {
        uBits = 32;
    }
    // Unlike Unpack, a failed Peek leaves the remaining count and the past-end flag alone.
    if (uBits > m_uBitsRemaining) {
        return 0;
    }
    return ReadBits(m_uReadPosition, uBits);
}
