// Counted chunk data whose count cannot be trusted, read piece by piece into a block that grows only
// as the bytes arrive. In compressed files the end of the data is unknown, so a chunk may claim any
// size and any count it likes: a reader that allocated for the claim would take most of the heap for
// a file of a few bytes. Read through this, a false claim costs at most about twice the bytes that are
// really there, and the block goes back to the heap with the buffer, on success and failure alike.
#pragma once

#include "engine/core/Tavik_Base.h"

class Tavik_Chunk_Stream;

class Tavik_Chunk_GrowingBuffer {
public:
    // Bytes read from the stream at a time, and the smallest block taken.
    static constexpr uint32_t kPieceSize = 4096;

    Tavik_Chunk_GrowingBuffer() = default;
    ~Tavik_Chunk_GrowingBuffer();
    Tavik_Chunk_GrowingBuffer(const Tavik_Chunk_GrowingBuffer&) = delete;
    Tavik_Chunk_GrowingBuffer& operator=(const Tavik_Chunk_GrowingBuffer&) = delete;

    // Reads uCount more bytes from the stream onto the end. False when the stream fails or the heap
    // has no room; the bytes read before the failure stay.
    bool Append(Tavik_Chunk_Stream& xStream, uint32_t uCount);
    // Copies uCount bytes from memory onto the end (the readers' own bookkeeping, never file data).
    bool Append(const void* pSource, uint32_t uCount);

    // A value kept in host form, and the n-th of them when the buffer holds only such values.
    template <class T>
    bool Push(const T& xValue) {
        return Append(&xValue, sizeof(T));
    }
    template <class T>
    const T& At(uint32_t uIndex) const {
        return reinterpret_cast<const T*>(m_pData)[uIndex];
    }
    template <class T>
    uint32_t CountOf() const {
        return m_uSize / static_cast<uint32_t>(sizeof(T));
    }

    const uint8_t* GetData() const { return m_pData; }
    uint32_t GetSize() const { return m_uSize; }
    // Gives the block back; the buffer is empty again.
    void Clear();

private:
    bool Reserve(uint32_t uSize);

    uint8_t* m_pData = nullptr;  // from the main heap; 8-byte aligned
    uint32_t m_uSize = 0;
    uint32_t m_uCapacity = 0;
};
