#include "engine/resource/Tavik_Chunk_ChunkBuffer_Stream.h"

#include <cstring>

#include "engine/resource/Tavik_Chunk_MemoryBlock.h"

// A reading stream never writes (every write checks the read-only flag first), so the reader's bytes
// may be held as the block's start; the pointer cursor is not used and refers to a member of its own.
Tavik_Chunk_ChunkBuffer_Stream::Tavik_Chunk_ChunkBuffer_Stream(Tavik_DataReader& rxReader)
    : m_pxReader(&rxReader),
      m_pReaderOrigin(rxReader.GetCurrent() != nullptr ? rxReader.GetCurrent() - rxReader.GetPosition() : nullptr),
      m_uReaderSize(rxReader.GetSize()),
      m_uReaderBase(rxReader.GetPosition()),
      m_rpCursor(m_pNoCursor),
      m_pStart(const_cast<uint8_t*>(rxReader.GetCurrent())),
      m_uSize(rxReader.GetCurrent() != nullptr ? rxReader.BytesLeft() : 0),
      m_bReadOnly(true) {}

Tavik_Chunk_ChunkBuffer_Stream::Tavik_Chunk_ChunkBuffer_Stream(uint8_t*& rpCursor, uint32_t uSize, bool bReadOnly)
    : m_rpCursor(rpCursor), m_pStart(rpCursor), m_uSize(rpCursor != nullptr ? uSize : 0), m_bReadOnly(bReadOnly) {}

void Tavik_Chunk_ChunkBuffer_Stream::MoveCallersCursor() {
    if (m_pxReader == nullptr) {
        m_rpCursor = m_pStart + m_uPosition;
        return;
    }
    // A reader in error stays so. A reader only moves forward, so it is made again over its own bytes
    // and taken to the position; that also puts it back where a peek began.
    if (m_pxReader->IsInError()) {
        return;
    }
    *m_pxReader = Tavik_DataReader(m_pReaderOrigin, m_uReaderSize);
    m_pxReader->Skip(m_uReaderBase + m_uPosition);
}

// Every move goes through the shared bounded moves and then carries the caller's cursor along.
uint32_t Tavik_Chunk_ChunkBuffer_Stream::RawRead(uint32_t uCount, void* pDestination) {
    const uint32_t uMoved = Tavik_Chunk_MemoryBlock::Read(m_pStart, m_uSize, m_uPosition, uCount, pDestination);
    MoveCallersCursor();
    return uMoved;
}

uint32_t Tavik_Chunk_ChunkBuffer_Stream::RawSkip(uint32_t uCount) {
    const uint32_t uMoved = Tavik_Chunk_MemoryBlock::Skip(m_uSize, m_uPosition, uCount);
    MoveCallersCursor();
    return uMoved;
}

uint32_t Tavik_Chunk_ChunkBuffer_Stream::RawWrite(uint32_t uCount, const void* pSource) {
    if (m_bReadOnly) {
        return 0;
    }
    const uint32_t uMoved = Tavik_Chunk_MemoryBlock::Write(m_pStart, m_uSize, m_uPosition, uCount, pSource);
    MoveCallersCursor();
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
    m_uPeekPosition = m_uPosition;
    return true;
}

void Tavik_Chunk_ChunkBuffer_Stream::RestorePeekPosition() {
    m_uPosition = m_uPeekPosition;
    MoveCallersCursor();
}
