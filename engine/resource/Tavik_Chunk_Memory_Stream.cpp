/*
 * Serves the chunk stream's raw moves from one block of memory, either the caller's or its own.
 * Reads and skips stop at the block's size, while writes first ask EnsureRoom, which can replace
 * an owned block with a larger one. The position never exceeds the size, which the shared bounded
 * moves rely on when they subtract one from the other.
 */
#include "engine/resource/Tavik_Chunk_Memory_Stream.h"

#include <cstring>

#include "engine/resource/Tavik_Chunk_MemoryBlock.h"

// The const is cast away so that one pointer member serves every kind of stream; the read-only
// flag refuses writes before they reach the bytes.
Tavik_Chunk_Memory_Stream::Tavik_Chunk_Memory_Stream(const void* pBuffer, uint32_t uSize)
    : m_pBuffer(static_cast<uint8_t*>(const_cast<void*>(pBuffer))),
      m_uSize(pBuffer != nullptr ? uSize : 0),
      m_bReadOnly(true),
      m_bOwnsBuffer(false) {}

Tavik_Chunk_Memory_Stream::Tavik_Chunk_Memory_Stream(void* pBuffer, uint32_t uSize, bool bReadOnly, bool bOwnsBuffer)
    : m_pBuffer(static_cast<uint8_t*>(pBuffer)),
      m_uSize(pBuffer != nullptr ? uSize : 0),
      m_bReadOnly(bReadOnly),
      m_bOwnsBuffer(bOwnsBuffer) {}

Tavik_Chunk_Memory_Stream::Tavik_Chunk_Memory_Stream(uint32_t uInitialSize) : m_bReadOnly(false), m_bOwnsBuffer(true) {
    const uint32_t uSize = uInitialSize > 0 ? uInitialSize : DEFAULT_GROWABLE_SIZE;
    m_pBuffer = static_cast<uint8_t*>(Tavik_Malloc(uSize));
    // After a failed allocation the size is 0, which EnsureRoom refuses to grow, so later writes
    // fail instead of using a null buffer.
    m_uSize = m_pBuffer != nullptr ? uSize : 0;
}

Tavik_Chunk_Memory_Stream::~Tavik_Chunk_Memory_Stream() {
    if (m_bOwnsBuffer && !m_bReadOnly) {
        Tavik_Free(m_pBuffer);
    }
}

bool Tavik_Chunk_Memory_Stream::SetPosition(uint32_t uPosition) {
    // A position equal to the size is allowed: nothing is left to read there, but a growable
    // stream can append.
    if (uPosition > m_uSize) {
        return false;
    }
    m_uPosition = uPosition;
    return true;
}

uint32_t Tavik_Chunk_Memory_Stream::RawRead(uint32_t uCount, void* pDestination) {
    return Tavik_Chunk_MemoryBlock::Read(m_pBuffer, m_uSize, m_uPosition, uCount, pDestination);
}

uint32_t Tavik_Chunk_Memory_Stream::RawSkip(uint32_t uCount) {
    return Tavik_Chunk_MemoryBlock::Skip(m_uSize, m_uPosition, uCount);
}

bool Tavik_Chunk_Memory_Stream::EnsureRoom(uint64_t uEnd) {
    if (uEnd <= m_uSize) {
        return true;
    }
    // Size 0 must be refused here, since doubling zero would keep the loop below running for ever.
    if (!m_bOwnsBuffer || m_uSize == 0 || uEnd > 0xFFFFFFFFu) {
        return false;
    }
    // Grow by the smallest doubling of the current size that covers the missing bytes.
    const uint64_t uMissing = uEnd - m_uSize;
    uint64_t uGrowth = m_uSize;
    // With 256 bytes and an end of 600, 344 are missing: the growth goes from 256 to 512 and the
    // new size is 768.
    while (uGrowth <= uMissing) {
        uGrowth *= 2;
    }
    const uint64_t uNewSize = m_uSize + uGrowth;
    if (uNewSize > 0xFFFFFFFFu) {
        return false;
    }
    auto* pNewBuffer = static_cast<uint8_t*>(Tavik_Malloc(static_cast<size_t>(uNewSize)));
    if (pNewBuffer == nullptr) {
        return false;
    }
    std::memcpy(pNewBuffer, m_pBuffer, m_uSize);
    Tavik_Free(m_pBuffer);
    // Pointers taken earlier from GetBuffer are stale from here on.
    m_pBuffer = pNewBuffer;
    m_uSize = static_cast<uint32_t>(uNewSize);
    return true;
}

uint32_t Tavik_Chunk_Memory_Stream::RawWrite(uint32_t uCount, const void* pSource) {
    if (m_bReadOnly || !EnsureRoom(static_cast<uint64_t>(m_uPosition) + uCount)) {
        return 0;
    }
    return Tavik_Chunk_MemoryBlock::Write(m_pBuffer, m_uSize, m_uPosition, uCount, pSource);
}

uint32_t Tavik_Chunk_Memory_Stream::RawWriteAt(uint32_t uCount, const void* pSource, uint32_t uPosition) {
    if (m_bReadOnly || !EnsureRoom(static_cast<uint64_t>(uPosition) + uCount)) {
        return 0;
    }
    std::memcpy(m_pBuffer + uPosition, pSource, uCount);
    return uCount;
}

bool Tavik_Chunk_Memory_Stream::SavePeekPosition() {
    m_uPeekPosition = m_uPosition;
    return true;
}

void Tavik_Chunk_Memory_Stream::RestorePeekPosition() { m_uPosition = m_uPeekPosition; }
