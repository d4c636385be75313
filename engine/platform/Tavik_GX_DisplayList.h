// A prebuilt GPU display list held in the second memory bank, as skinned meshes store theirs, and the
// write cursor that fills it from a chunk stream. The bytes are the GPU's own command format and are
// drawn as stored; a zero byte is the GPU's no-operation, which is what padding consists of. The cursor
// knows where its list ends: a read or a padding that would not fit is refused instead of written past
// the block.
#pragma once

#include "engine/core/Tavik_Base.h"

class Tavik_Chunk_Stream;

class Tavik_GX_DisplayList {
public:
    // A write cursor over one list: set to the list's data, it advances as bytes are written.
    class Iterator {
    public:
        Iterator() = default;
        explicit Iterator(Tavik_GX_DisplayList& xList) { Set(xList); }

        // Points the cursor at the list's first byte (no room when the list is empty).
        void Set(Tavik_GX_DisplayList& xList);
        // Reads uLength bytes from the stream to the cursor and advances it. A length of 0 reads nothing
        // and succeeds. False, with the cursor and the stream untouched, when the bytes would not fit in
        // the room left; false when the stream could not deliver them (the cursor then stays).
        bool ReadFromStream(Tavik_Chunk_Stream& xStream, uint32_t uLength);
        // With bPad, writes n = 32 - (offset from the list's start mod 32) zero bytes (a full 32 on a
        // boundary) and advances. False when they would not fit. Without bPad, nothing.
        bool Finalize(Tavik_GX_DisplayList& xList, bool bPad);

        uint8_t* GetCursor() const { return m_pucCursor; }
        // Bytes between the cursor and the end of the list's reserved room.
        uint32_t GetRoomLeft() const;

    private:
        uint8_t* m_pucCursor = nullptr;
        uint8_t* m_pucEnd = nullptr;
    };

    uint32_t GetSize() const { return m_uSize; }
    void* GetData() const { return m_pvData; }

protected:
    Tavik_GX_DisplayList() = default;

    // Bytes reserved (0 when empty) and the 32-byte aligned block (null when empty).
    uint32_t m_uSize = 0;
    void* m_pvData = nullptr;
};

class Tavik_GX_DisplayListBlock : public Tavik_GX_DisplayList {
public:
    class Iterator : public Tavik_GX_DisplayList::Iterator {
    public:
        using Tavik_GX_DisplayList::Iterator::Finalize;
        using Tavik_GX_DisplayList::Iterator::Iterator;
        // Loaders call it once they have handed out pointers into a block: nothing to do.
        void Finalize(Tavik_GX_DisplayListBlock&) {}
    };

    Tavik_GX_DisplayListBlock() = default;
    ~Tavik_GX_DisplayListBlock() { Release(); }
    Tavik_GX_DisplayListBlock(const Tavik_GX_DisplayListBlock&) = delete;
    Tavik_GX_DisplayListBlock& operator=(const Tavik_GX_DisplayListBlock&) = delete;

    // Releases what the block holds, then reserves uSize bytes, or with bPad uSize + (32 - uSize mod 32)
    // (a multiple of 32 gains a full 32) so that Finalize's padding fits. The stored size is what was
    // reserved. False, with the block empty, when the size cannot be reserved (the bank is exhausted or
    // the padded size does not fit 32 bits).
    bool Initialise(uint32_t uSize, bool bPad);
    // Frees the memory (when there is any): size 0, data null. Harmless on an empty block.
    void Release();

    // The reservation Initialise makes for a size (0 when the padded size does not fit 32 bits).
    static uint32_t GetReservedSize(uint32_t uSize, bool bPad);
};
