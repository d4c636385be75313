// A chunk stream over a caller's cursor into memory: reads and writes move the caller's cursor with
// them. Entities read and write their save data through it. The caller gives the bytes that lie
// behind the cursor, and the stream never reads or writes past them.
#pragma once

#include "engine/resource/Tavik_Chunk_Stream.h"

class Tavik_Chunk_ChunkBuffer_Stream : public Tavik_Chunk_Stream {
public:
    // Read-only over uSize bytes at the cursor.
    Tavik_Chunk_ChunkBuffer_Stream(const uint8_t*& rpCursor, uint32_t uSize);
    // Over uSize writable bytes at the cursor; read-only unless bReadOnly is false.
    Tavik_Chunk_ChunkBuffer_Stream(uint8_t*& rpCursor, uint32_t uSize, bool bReadOnly);
    // Frees nothing: the memory is the caller's.
    ~Tavik_Chunk_ChunkBuffer_Stream() override = default;

    // Bytes moved since construction.
    uint32_t GetPosition() const override { return m_uPosition; }
    bool IsReadOnly() const { return m_bReadOnly; }

protected:
    uint32_t RawRead(uint32_t uCount, void* pDestination) override;
    uint32_t RawSkip(uint32_t uCount) override;
    uint32_t RawWrite(uint32_t uCount, const void* pSource) override;
    uint32_t RawWriteAt(uint32_t uCount, const void* pSource, uint32_t uPosition) override;
    int64_t GetKnownEnd() const override { return m_uSize; }
    bool SavePeekPosition() override;
    void RestorePeekPosition() override;

private:
    uint8_t*& m_rpCursor;
    uint8_t* m_pStart;
    uint32_t m_uSize;
    uint32_t m_uPosition = 0;
    uint8_t* m_pPeekCursor = nullptr;
    uint32_t m_uPeekPosition = 0;
    bool m_bReadOnly;
};
