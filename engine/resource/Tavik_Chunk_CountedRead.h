// Helpers for chunk readers that take counted records and names from outside data, beside the bounded
// reads of Tavik_Chunk_BoundedRead.h: a count check against the bytes the chunk has left, names read
// into owned strings without passing the chunk's end, and Tavik_Chunk_GrowingArray, which keeps records
// whose count comes from the file and grows by doubling as the records really arrive, so that a
// compressed file's false claim of a huge count costs no more memory than the records it holds.
#pragma once

#include <new>
#include <utility>

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_String.h"
#include "engine/resource/Tavik_Chunk_BoundedRead.h"
#include "engine/resource/Tavik_Chunk_Stream.h"

// Whether uCount records of at least uRecordBytes each can still be in the chunk.
inline bool Tavik_ChunkCanHold(const Tavik_Chunk_Stream& xStream, uint32_t uCount, uint32_t uRecordBytes) {
    return !xStream.IsInError() && (uRecordBytes == 0 || uCount <= xStream.GetChunkBytesLeft() / uRecordBytes);
}

// A stored name into an owned string, cut to Tavik_Chunk_Stream::STRING_CAPACITY - 1 characters. A
// name whose end is missing before the chunk's end is refused (false, the null string) without
// reading past the chunk. The null form reads as "".
inline bool Tavik_ReadChunkString(Tavik_Chunk_Stream& xStream, Tavik_String& xString) {
    char acText[Tavik_Chunk_Stream::STRING_CAPACITY];
    if (!Tavik_ReadChunkString(xStream, acText, sizeof(acText))) {
        xString.Clear();
        return false;
    }
    return xString.Set(acText);
}

// Reads and drops a stored name (false as above).
inline bool Tavik_SkipChunkString(Tavik_Chunk_Stream& xStream) {
    char acText[4];
    return Tavik_ReadChunkString(xStream, acText, sizeof(acText));
}

template <class T>
class Tavik_Chunk_GrowingArray {
public:
    static constexpr uint32_t kFirstCapacity = 8;

    Tavik_Chunk_GrowingArray() = default;
    ~Tavik_Chunk_GrowingArray() { delete[] m_pxItems; }
    Tavik_Chunk_GrowingArray(const Tavik_Chunk_GrowingArray&) = delete;
    Tavik_Chunk_GrowingArray& operator=(const Tavik_Chunk_GrowingArray&) = delete;

    // A new default record at the end, or null when the heap has no room.
    T* Add() {
        if (m_uCount == m_uCapacity && !Grow()) {
            return nullptr;
        }
        m_pxItems[m_uCount] = T();
        return &m_pxItems[m_uCount++];
    }
    uint32_t GetCount() const { return m_uCount; }
    T& operator[](uint32_t uIndex) { return m_pxItems[uIndex]; }
    const T& operator[](uint32_t uIndex) const { return m_pxItems[uIndex]; }
    // Hands the array (null when empty) and its count over to the caller, who frees it with delete[].
    T* Release(uint32_t& uCount) {
        T* const pxItems = m_pxItems;
        uCount = m_uCount;
        m_pxItems = nullptr;
        m_uCount = 0;
        m_uCapacity = 0;
        return pxItems;
    }

private:
    bool Grow() {
        const uint32_t uCapacity = m_uCapacity == 0 ? kFirstCapacity : m_uCapacity * 2;
        if (uCapacity <= m_uCapacity) {
            return false;
        }
        T* const pxItems = new (std::nothrow) T[uCapacity];
        if (pxItems == nullptr) {
            return false;
        }
        for (uint32_t u = 0; u < m_uCount; ++u) {
            pxItems[u] = std::move(m_pxItems[u]);
        }
        delete[] m_pxItems;
        m_pxItems = pxItems;
        m_uCapacity = uCapacity;
        return true;
    }

    T* m_pxItems = nullptr;
    uint32_t m_uCount = 0;
    uint32_t m_uCapacity = 0;
};
