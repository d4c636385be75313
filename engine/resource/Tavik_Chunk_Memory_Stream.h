// A chunk stream over a block of memory of known size. Readers of whole chunks load a chunk's data into
// memory and read it through one of these; writers can also let it own and grow its buffer.
#pragma once

#include "engine/resource/Tavik_Chunk_Stream.h"

class Tavik_Chunk_Memory_Stream : public Tavik_Chunk_Stream {
public:
    static constexpr uint32_t DEFAULT_GROWABLE_SIZE = 256;

    // Read-only over the caller's bytes.
    Tavik_Chunk_Memory_Stream(const void* pBuffer, uint32_t uSize);
    // Over the caller's buffer; writes stop at its size. With bOwnsBuffer the buffer (from Tavik_Malloc)
    // is the stream's: writes grow it and the destructor frees it.
    Tavik_Chunk_Memory_Stream(void* pBuffer, uint32_t uSize, bool bReadOnly, bool bOwnsBuffer);
    // A growable stream that owns its buffer, starting at uInitialSize bytes (a size of 0 starts at
    // DEFAULT_GROWABLE_SIZE, so the buffer can always grow).
    explicit Tavik_Chunk_Memory_Stream(uint32_t uInitialSize);
    ~Tavik_Chunk_Memory_Stream() override;

    uint32_t GetPosition() const override { return m_uPosition; }
    // Moves the position (reads and writes go on from there); false beyond the size.
    bool SetPosition(uint32_t uPosition);
    const uint8_t* GetBuffer() const { return m_pBuffer; }
    uint32_t GetSize() const { return m_uSize; }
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
    // Makes room for bytes up to uEnd; false when the buffer cannot (or may not) grow that far.
    bool EnsureRoom(uint64_t uEnd);

    uint8_t* m_pBuffer = nullptr;
    uint32_t m_uPosition = 0;
    uint32_t m_uSize = 0;
    uint32_t m_uPeekPosition = 0;
    bool m_bReadOnly = true;
    bool m_bOwnsBuffer = false;
};
