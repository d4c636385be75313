#include "engine/net/Tavik_BitPacker.h"

#include <cstring>

Tavik_BitPacker::Tavik_BitPacker(uint32_t uCapacity) {
    m_pucBuffer = static_cast<uint8_t*>(Tavik_Malloc(uCapacity > 0 ? uCapacity : 1));
    m_uCapacity = m_pucBuffer != nullptr ? uCapacity : 0;
    Reset();
}

Tavik_BitPacker::~Tavik_BitPacker() {
    Tavik_Free(m_pucBuffer);
}

void Tavik_BitPacker::Reset() {
    if (m_uCapacity > 0) {
        std::memset(m_pucBuffer, 0, m_uCapacity);
    }
    m_uBitPosition = 0;
}

void Tavik_BitPacker::Pack(uint32_t uValue, uint32_t uBits) {
    if (uBits == 0) {
        return;
    }
    if (uBits > 32) {
        uBits = 32;
    }
    // Left-aligned, so that only the low uBits bits of the value survive.
    uint32_t uAligned = uValue << (32 - uBits);
    const uint32_t uStart = m_uBitPosition;
    m_uBitPosition = uStart + uBits;

    uint32_t uByte = uStart >> 3;
    const uint32_t uFreeBits = (8 - (uStart & 7)) & 7;
    if (uFreeBits != 0) {
        // The partly filled byte: its free low bits are zero, so the value's first bits are merged in.
        if (uByte < m_uCapacity) {
            m_pucBuffer[uByte] = static_cast<uint8_t>(m_pucBuffer[uByte] | (uAligned >> (32 - uFreeBits)));
        }
        uAligned <<= uFreeBits;
        ++uByte;
    }
    // The rest goes in whole bytes; bytes that would receive only zero bits are zero already.
    while (uAligned != 0) {
        if (uByte < m_uCapacity) {
            m_pucBuffer[uByte] = static_cast<uint8_t>(uAligned >> 24);
        }
        uAligned <<= 8;
        ++uByte;
    }
}

void Tavik_BitPacker::GetResult(const uint8_t*& pData, uint32_t& uSize) const {
    pData = m_pucBuffer;
    const uint32_t uUsed = (m_uBitPosition + 7) / 8;
    uSize = uUsed < m_uCapacity ? uUsed : m_uCapacity;
}

void Tavik_BitPacker::SkipBytes(uint32_t uIndex) {
    m_uBitPosition = uIndex * 8u;
}

void Tavik_BitPacker::SetByte(uint32_t uIndex, uint8_t ucByte) {
    if (uIndex < m_uCapacity) {
        m_pucBuffer[uIndex] = ucByte;
    }
}
