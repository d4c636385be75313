/*
 * Gathers bytes from a stream or from memory in one contiguous heap block. Both appends make room
 * through Reserve, which may move the block, so a pointer into the data must not be kept across an
 * append.
 */
#include "engine/resource/Tavik_Chunk_GrowingBuffer.h"

#include <cstring>

#include "engine/resource/Tavik_Chunk_Stream.h"

Tavik_Chunk_GrowingBuffer::~Tavik_Chunk_GrowingBuffer() { Clear(); }

void Tavik_Chunk_GrowingBuffer::Clear() {
    Tavik_Free(m_pData);
    m_pData = nullptr;
    m_uSize = 0;
    m_uCapacity = 0;
}

bool Tavik_Chunk_GrowingBuffer::Reserve(uint32_t uSize) {
    if (uSize <= m_uCapacity) {
        return true;
    }
    // Doubling keeps the copies cheap; the new block is never more than twice what is needed.
    uint64_t uCapacity = m_uCapacity < kPieceSize ? kPieceSize : static_cast<uint64_t>(m_uCapacity) * 2u;
    // One doubling can fall short: at capacity 4096 with 10000 bytes wanted, 8192 is raised to
    // 10000.
    if (uCapacity < uSize) {
        uCapacity = uSize;
    }
    if (uCapacity > UINT32_MAX) {
        uCapacity = UINT32_MAX;
    }
    uint8_t* const pData = static_cast<uint8_t*>(Tavik_Malloc(static_cast<size_t>(uCapacity)));
    if (pData == nullptr) {
        return false;
    }
    if (m_uSize > 0) {
        std::memcpy(pData, m_pData, m_uSize);
    }
    Tavik_Free(m_pData);
    m_pData = pData;
    m_uCapacity = static_cast<uint32_t>(uCapacity);
    return true;
}

bool Tavik_Chunk_GrowingBuffer::Append(Tavik_Chunk_Stream& xStream, uint32_t uCount) {
    // Tested by subtraction because the sum itself could wrap and pass as a small size.
    if (uCount > UINT32_MAX - m_uSize) {
        return false;
    }
    while (uCount > 0) {
        const uint32_t uPiece = uCount < kPieceSize ? uCount : kPieceSize;
        if (!Reserve(m_uSize + uPiece) || !xStream.ReadData(m_pData + m_uSize, uPiece)) {
            return false;
        }
        // Counted only after the whole piece has arrived, so a failed read leaves the size at the
        // last complete piece.
        m_uSize += uPiece;
        uCount -= uPiece;
    }
    return true;
}

bool Tavik_Chunk_GrowingBuffer::Append(const void* pSource, uint32_t uCount) {
    if (uCount > UINT32_MAX - m_uSize || !Reserve(m_uSize + uCount)) {
        return false;
    }
    if (uCount > 0) {
        std::memcpy(m_pData + m_uSize, pSource, uCount);
    }
    m_uSize += uCount;
    return true;
}
