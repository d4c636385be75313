// Aligned block allocation from the main heap, and the stack of resource types with which chunk
// readers tag what they allocate while they load.
#pragma once

#include <cstdint>

// What kind of resource an allocation belongs to, for memory accounting (32-bit).
enum TAVIK_RESOURCE_TYPE : int32_t {
    TAVIK_RESOURCE_TYPE_NONE = 0,
    TAVIK_RESOURCE_TYPE_AABB_TREE = 1,
    TAVIK_RESOURCE_TYPE_ANIMATION = 2,
    TAVIK_RESOURCE_TYPE_COLLISION_MESH = 3,
    TAVIK_RESOURCE_TYPE_CUTSCENE = 4,
    TAVIK_RESOURCE_TYPE_FRAGMENT = 6,
    TAVIK_RESOURCE_TYPE_NODE = 7,
    TAVIK_RESOURCE_TYPE_GLOBAL_ILLUMINATION = 8,
    TAVIK_RESOURCE_TYPE_MUSIC = 9,
    TAVIK_RESOURCE_TYPE_MODULE = 10,
    TAVIK_RESOURCE_TYPE_SOUND = 11,
    TAVIK_RESOURCE_TYPE_CORONA = 17,
    TAVIK_RESOURCE_TYPE_STATIC_MESSAGE = 18,
    TAVIK_RESOURCE_TYPE_REVERB = 19,
    TAVIK_RESOURCE_TYPE_TEXTURE_ANIMATION = 21,
    TAVIK_RESOURCE_TYPE_AI_NAVIGATION = 22,
    TAVIK_RESOURCE_TYPE_TEMPORARY = 25,
};

// The alignment of a block, in bytes (4, 8, 16, 32, ...).
using TAVIK_ALIGN_ID = uint32_t;

class Tavik_ResourceAllocator {
public:
    static constexpr int kResourceStackSize = 16;

    // Stores null when count × size is 0, else a block of count × size bytes aligned to `alignment`
    // from the main heap (null when it is exhausted). Returns true in every case.
    static bool AllocateMemoryBlock(void*& block, uint32_t count, uint32_t size, TAVIK_ALIGN_ID alignment);
    template <typename T>
    static bool AllocateMemoryBlock(T*& block, uint32_t count, uint32_t size, TAVIK_ALIGN_ID alignment) {
        void* memory = nullptr;
        const bool result = AllocateMemoryBlock(memory, count, size, alignment);
        block = static_cast<T*>(memory);
        return result;
    }
    // False when the block is null; otherwise frees it, sets it to null and returns true.
    static bool DeallocateMemoryBlock(void*& block);
    template <typename T>
    static bool DeallocateMemoryBlock(T*& block) {
        void* memory = const_cast<void*>(static_cast<const void*>(block));
        const bool result = DeallocateMemoryBlock(memory);
        block = nullptr;
        return result;
    }

    // A push onto a full stack (16 entries) is dropped; a pop of the empty stack answers 0.
    static void PushResource(TAVIK_RESOURCE_TYPE type);
    static void PushResource(int type) { PushResource(static_cast<TAVIK_RESOURCE_TYPE>(type)); }
    static TAVIK_RESOURCE_TYPE PopResource();

    // For tests and accounting: the current top of the stack (-1 when empty).
    static int GetResourceStackIndex() { return s_iResourceStackIndex; }

private:
    static TAVIK_RESOURCE_TYPE s_aeResourceStack[kResourceStackSize];
    static int32_t s_iResourceStackIndex;
};
