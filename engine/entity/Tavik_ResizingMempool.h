// A pool of equal-sized elements that grows a block at a time and gives a block back as soon as its
// last element is released, so the entity lists take their nodes without a heap call per node.
#pragma once

#include "engine/core/Tavik_Base.h"

class Tavik_ResizingMempool {
public:
    Tavik_ResizingMempool(uint32_t elementsPerBlock, uint32_t elementSize);
    ~Tavik_ResizingMempool();
    Tavik_ResizingMempool(const Tavik_ResizingMempool&) = delete;
    Tavik_ResizingMempool& operator=(const Tavik_ResizingMempool&) = delete;

    // Null when no block has room and no new block can be had.
    void* Allocate();
    // Ignores null and pointers that no block of this pool holds.
    void Release(void* element);
    // Frees every block, whether or not its elements are still in use.
    void FreeAll();

    uint32_t GetBlockCount() const;
    uint32_t GetElementsPerBlock() const { return m_uElementsPerBlock; }

private:
    struct FreeElement {
        FreeElement* m_pxNext;
    };
    struct Block {
        uint8_t* m_pMemory;
        FreeElement* m_pxFree;
        uint32_t m_uUsed;
        Block* m_pxNext;
    };

    Block* m_pxFirstBlock = nullptr;
    uint32_t m_uElementsPerBlock;
    uint32_t m_uElementSize;
};
