// A save block: a fixed-size buffer in memory holding a chunk sequence in the resource-file format (an
// 8-byte magic "Tavik   ", chunks behind their headers, a 16-byte zero terminator). The level quick save
// writes into one; the menus also use blocks as plain byte buffers through Clear and AddData.
#pragma once

#include "engine/core/Tavik_Base.h"

class Tavik_ProtoSaveBlock {
public:
    static constexpr uint32_t MAGIC_SIZE = 8;
    static constexpr uint32_t TERMINATOR_SIZE = 16;

    virtual ~Tavik_ProtoSaveBlock() = default;

    // Reserves uCount bytes at the write pointer and returns where they start; null when the count is
    // negative or more than the bytes free (nothing is reserved then).
    virtual uint8_t* GetAccessPointer(int32_t iCount) = 0;

    // Empties the block; with bWriteMagic the magic is written again.
    void Clear(bool bWriteMagic);
    // Appends bytes; false (nothing written) for a negative count or when they do not fit. A count of 0
    // succeeds.
    bool AddData(const void* pSource, int32_t iCount);
    // Appends the 16 zero bytes that end a chunk sequence; false when they do not fit.
    bool AddTavikTerminator();
    // Whether the block begins with the magic (case ignored).
    bool HasMagic() const;

    const uint8_t* GetData() const { return m_pData; }
    uint8_t* GetData() { return m_pData; }
    int32_t GetCapacity() const { return m_iCapacity; }
    int32_t GetBytesUsed() const { return m_iBytesUsed; }
    int32_t GetBytesFree() const { return m_iBytesFree; }

protected:
    Tavik_ProtoSaveBlock() = default;

    uint8_t* m_pData = nullptr;
    uint8_t* m_pWritePointer = nullptr;
    int32_t m_iCapacity = 0;
    int32_t m_iBytesFree = 0;
    int32_t m_iBytesUsed = 0;
};
