/*
 * Hands out fixed-size elements from a linked list of heap blocks. Allocate pops from the first
 * block whose free chain has an entry, and puts a new block at the head of the list when none has;
 * Release finds the owning block by address range and pushes the element back. A free element's
 * own first bytes hold the chain link, so the pool needs no side table, but releasing an element
 * overwrites the start of its contents. The used count in each block decides when its memory goes
 * back to the heap.
 */
#include "engine/entity/Tavik_ResizingMempool.h"

#include <new>

// Sizes round up to a multiple of the pointer size so that each element in a block stays aligned
// for the link: with 8-byte pointers, 10 becomes (10 + 7) & ~7 = 16, and 3 becomes 8. A count of
// zero becomes one.
Tavik_ResizingMempool::Tavik_ResizingMempool(uint32_t elementsPerBlock, uint32_t elementSize)
    : m_uElementsPerBlock(elementsPerBlock > 0 ? elementsPerBlock : 1),
      // Every element must be able to hold the free-chain link while it is free.
      m_uElementSize(elementSize < sizeof(FreeElement) ? static_cast<uint32_t>(sizeof(FreeElement))
                                                       : (elementSize + alignof(void*) - 1) & ~uint32_t(alignof(void*) - 1)) {}

Tavik_ResizingMempool::~Tavik_ResizingMempool() { FreeAll(); }

void* Tavik_ResizingMempool::Allocate() {
    Block* block = m_pxFirstBlock;
    while (block != nullptr && block->m_pxFree == nullptr) {
        block = block->m_pxNext;
    }
    if (block == nullptr) {
        block = static_cast<Block*>(Tavik_Malloc(sizeof(Block)));
        if (block == nullptr) {
            return nullptr;
        }
        block->m_pMemory = static_cast<uint8_t*>(Tavik_Malloc(size_t(m_uElementsPerBlock) * m_uElementSize));
        // The block is not in the list yet, so freeing its header is all the undoing needed.
        if (block->m_pMemory == nullptr) {
            Tavik_Free(block);
            return nullptr;
        }
        // The free chain runs in address order, so a fresh block hands out its first element first.
        block->m_pxFree = nullptr;
        for (uint32_t index = m_uElementsPerBlock; index-- > 0;) {
            FreeElement* element = new (block->m_pMemory + size_t(index) * m_uElementSize) FreeElement;
            element->m_pxNext = block->m_pxFree;
            block->m_pxFree = element;
        }
        block->m_uUsed = 0;
        block->m_pxNext = m_pxFirstBlock;
        m_pxFirstBlock = block;
    }
    FreeElement* element = block->m_pxFree;
    block->m_pxFree = element->m_pxNext;
    ++block->m_uUsed;
    return element;
}

void Tavik_ResizingMempool::Release(void* element) {
    if (element == nullptr) {
        return;
    }
    const size_t blockBytes = size_t(m_uElementsPerBlock) * m_uElementSize;
    const uint8_t* const bytes = static_cast<const uint8_t*>(element);
    Block* previous = nullptr;
    for (Block* block = m_pxFirstBlock; block != nullptr; previous = block, block = block->m_pxNext) {
        if (bytes < block->m_pMemory || bytes >= block->m_pMemory + blockBytes) {
            continue;
        }
        // The free chain lies inside the memory being freed, so the last element is not pushed
        // back onto it.
        if (--block->m_uUsed == 0) {
            // An empty block goes back to the heap at once.
            if (previous != nullptr) {
                previous->m_pxNext = block->m_pxNext;
            } else {
                m_pxFirstBlock = block->m_pxNext;
            }
            Tavik_Free(block->m_pMemory);
            Tavik_Free(block);
            return;
        }
        FreeElement* freed = new (element) FreeElement;
        freed->m_pxNext = block->m_pxFree;
        block->m_pxFree = freed;
        return;
    }
}

void Tavik_ResizingMempool::FreeAll() {
    while (m_pxFirstBlock != nullptr) {
        Block* const block = m_pxFirstBlock;
        m_pxFirstBlock = block->m_pxNext;
        Tavik_Free(block->m_pMemory);
        Tavik_Free(block);
    }
}

uint32_t Tavik_ResizingMempool::GetBlockCount() const {
    uint32_t count = 0;
    for (const Block* block = m_pxFirstBlock; block != nullptr; block = block->m_pxNext) {
        ++count;
    }
    return count;
}
