// The second memory bank: one heap with 32-byte alignment over the bank's arena, for graphics and
// hardware buffers, created on first use.
#pragma once

#include <cstdint>

class Tavik_Heap;

struct Tavik_MEM2_State {
    uint32_t uFirst;
    uint32_t uSecond;
};

class Tavik_Wii_MEM2 {
public:
    static constexpr uint32_t kAlignment = 32;

    // Creates the heap over the bank's arena, once; stops the program when that fails.
    static void Initialise();
    // A 32-byte-aligned block, or null when the bank is exhausted; counts one live block. The flag
    // has no effect.
    static void* Allocate(unsigned long size, bool flag = false);
    // Null does nothing; otherwise counts one block down and returns it.
    static void Free(void* block);
    // The bank's heap, for queries.
    static const Tavik_Heap& GetHeap();

    static bool s_bInitialised;
    static uint32_t s_uNumAllocations;
    static Tavik_MEM2_State m_axPreviousStates[2];
};
