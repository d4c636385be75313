// A chunk stream over a caller's cursor into memory: reads and writes move the caller's cursor with
// them. Entities read and write their save data through it. A reading stream's cursor is the caller's
// bounded reader, whose end it never reads past; a writing stream's is a pointer with the bytes that
// lie behind it, and it never writes past them.
#pragma once

#include "engine/core/Tavik_DataReader.h"
#include "engine/resource/Tavik_Chunk_Stream.h"

class Tavik_Chunk_ChunkBuffer_Stream : public Tavik_Chunk_Stream {
public:
    // Read-only over what the reader has left; every move of the stream moves the reader too (peeks
    // included: ending one puts the reader back).
    explicit Tavik_Chunk_ChunkBuffer_Stream(Tavik_DataReader& rxReader);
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
    // Carries the caller's cursor (pointer or reader) to the block's start plus the position.
    void MoveCallersCursor();

    Tavik_DataReader* m_pxReader = nullptr;
    const uint8_t* m_pReaderOrigin = nullptr;
    uint32_t m_uReaderSize = 0;
    uint32_t m_uReaderBase = 0;
    uint8_t* m_pNoCursor = nullptr;
    uint8_t*& m_rpCursor;
    uint8_t* m_pStart;
    uint32_t m_uSize;
    uint32_t m_uPosition = 0;
    uint32_t m_uPeekPosition = 0;
    bool m_bReadOnly;
};
