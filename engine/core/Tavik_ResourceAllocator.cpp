// Aligned block allocation and the resource-type stack.
#include "engine/core/Tavik_ResourceAllocator.h"

#include "engine/core/Tavik_Base.h"

// Slots above the top index keep stale values; only the index says which entries count.
TAVIK_RESOURCE_TYPE Tavik_ResourceAllocator::s_aeResourceStack[kResourceStackSize] = {};
// Index of the top entry, not a count: -1 is empty and 15 is full, so a push increments before it
// writes and a pop reads before it decrements.
int32_t Tavik_ResourceAllocator::s_iResourceStackIndex = -1;

bool Tavik_ResourceAllocator::AllocateMemoryBlock(void*& block, uint32_t count, uint32_t size,
                                                  TAVIK_ALIGN_ID alignment) {
    // Widened before multiplying, since 65536 * 65536 would wrap to 0 in 32 bits and pass for an
    // empty request.
    const uint64_t bytes = static_cast<uint64_t>(count) * size;
    if (bytes == 0) {
        block = nullptr;
        return true;
    }
    // A product past 32 bits cannot be served; the heap refuses anything that large at once.
    block = Tavik_Memalign(alignment, bytes > SIZE_MAX ? SIZE_MAX : static_cast<size_t>(bytes));
    return true;
}

bool Tavik_ResourceAllocator::DeallocateMemoryBlock(void*& block) {
    if (block == nullptr) {
        return false;
    }
    Tavik_Free(block);
    // Nulling through the reference makes a second call return false instead of freeing twice.
    block = nullptr;
    return true;
}

void Tavik_ResourceAllocator::PushResource(TAVIK_RESOURCE_TYPE type) {
    if (s_iResourceStackIndex >= kResourceStackSize - 1) {
        return;
    }
    ++s_iResourceStackIndex;
    s_aeResourceStack[s_iResourceStackIndex] = type;
}

TAVIK_RESOURCE_TYPE Tavik_ResourceAllocator::PopResource() {
    if (s_iResourceStackIndex < 0) {
        return TAVIK_RESOURCE_TYPE_NONE;
    }
    const TAVIK_RESOURCE_TYPE type = s_aeResourceStack[s_iResourceStackIndex];
    --s_iResourceStackIndex;
    return type;
}
