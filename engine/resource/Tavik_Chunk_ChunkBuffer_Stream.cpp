#include "engine/resource/Tavik_Chunk_ChunkBuffer_Stream.h"

#include <cstring>

#include "engine/resource/Tavik_Chunk_MemoryBlock.h"

namespace {

// A read-only stream holds the caller's const cursor through the same reference; it never writes
// through it (the writes check the read-only flag first).
uint8_t*& AsWritableCursor(const uint8_t*& rpCursor) { return const_cast<uint8_t*&>(rpCursor); }

}  // namespace

Tavik_Chunk_ChunkBuffer_Stream::Tavik_Chunk_ChunkBuffer_Stream(const uint8_t*& rpCursor, uint32_t uSize)
    : m_rpCursor(AsWritableCursor(rpCursor)), m_pStart(m_rpCursor), m_uSize(rpCursor != nullptr ? uSize : 0), m_bReadOnly(true) {}

Tavik_Chunk_ChunkBuffer_Stream::Tavik_Chunk_ChunkBuffer_Stream(uint8_t*& rpCursor, uint32_t uSize, bool bReadOnly)
    : m_rpCursor(rpCursor), m_pStart(rpCursor), m_uSize(rpCursor != nullptr ? uSize : 0), m_bReadOnly(bReadOnly) {}

// The caller's cursor always stands at the block's start plus the position, so every move goes
// through the shared bounded moves and then carries the cursor along.
uint32_t Tavik_Chunk_ChunkBuffer_Stream::RawRead(uint32_t uCount, void* pDestination) {
    const uint32_t uMoved = Tavik_Chunk_MemoryBlock::Read(m_pStart, m_uSize, m_uPosition, uCount, pDestination);
    m_rpCursor = m_pStart + m_uPosition;
    return uMoved;
}

uint32_t Tavik_Chunk_ChunkBuffer_Stream::RawSkip(uint32_t uCount) {
    const uint32_t uMoved = Tavik_Chunk_MemoryBlock::Skip(m_uSize, m_uPosition, uCount);
    m_rpCursor = m_pStart + m_uPosition;
    return uMoved;
}

uint32_t Tavik_Chunk_ChunkBuffer_Stream::RawWrite(uint32_t uCount, const void* pSource) {
    if (m_bReadOnly) {
        return 0;
    }
    const uint32_t uMoved = Tavik_Chunk_MemoryBlock::Write(m_pStart, m_uSize, m_uPosition, uCount, pSource);
    m_rpCursor = m_pStart + m_uPosition;
    return uMoved;
}

uint32_t Tavik_Chunk_ChunkBuffer_Stream::RawWriteAt(uint32_t uCount, const void* pSource, uint32_t uPosition) {
    // Only bytes already passed can be written again.
    if (m_bReadOnly || uPosition > m_uPosition || uCount > m_uSize - uPosition) {
        return 0;
    }
    std::memcpy(m_pStart + uPosition, pSource, uCount);
    return uCount;
}

bool Tavik_Chunk_ChunkBuffer_Stream::SavePeekPosition() {
    m_pPeekCursor = m_rpCursor;
    m_uPeekPosition = m_uPosition;
    return true;
}

void Tavik_Chunk_ChunkBuffer_Stream::RestorePeekPosition() {
    m_rpCursor = m_pPeekCursor;
    m_uPosition = m_uPeekPosition;
}
