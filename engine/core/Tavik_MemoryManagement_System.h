// The memory manager: the main heap (one fixed region handed whole to the general allocator at the
// first allocation), the recursive allocation lock, and the entry points every allocation goes through.
#pragma once

#include <cstddef>
#include <cstdint>

class Tavik_Heap;

class Tavik_MemoryManagement_System {
public:
    // Every source file holds one of these (below); the first to be constructed sets the heap up.
    Tavik_MemoryManagement_System();

    static void Platform_Initialise();
    static void Platform_Shutdown();
    // The recursive allocation lock (the message pool takes it around its work).
    static void Platform_Lock();
    static void Platform_Unlock();

    // Runs the one-time set-up if no initialiser object has yet: the allocation entry points call it,
    // since the runtime may allocate before any of this program's static constructors has run.
    static void EnsureInitialised();
    // The main heap, for queries (the statistics, whether the region has been taken).
    static const Tavik_Heap& GetMainHeap();
    // True in the checking builds, where the main heap's and the second bank's blocks come from the
    // host allocator (same ceilings) and the heap objects themselves stay unused.
    static bool UsesHostAllocator();
};

// One per translation unit, as the console build has it: whichever file's static initialisation runs
// first brings the memory manager up.
static Tavik_MemoryManagement_System Tavik_MMS_InitialiserObject;

// The main-heap allocator's entry points (the engine's malloc, free and memalign). Null on exhaustion.
// On the host they hold a short spin lock around the heap, because the host's own threads allocate
// through the game executable's operator new as well; the heap itself takes no lock.
void* Tavik_Malloc(size_t size);
void Tavik_Free(void* pointer);
void* Tavik_Memalign(size_t alignment, size_t size);

// The main heap's core source (console half): the first call with an increment above 0 hands the whole
// heap over (its start, 4096-aligned); increment 0 answers the end of it; anything else fails (-1).
void* Tavik_Wii_GetHeapMem(intptr_t increment);
// The allocator's failure hook: does nothing (the failing call answers null).
void Tavik_Wii_OutOfMem();
// Prints the heap-size report of the set-up (the memory detected, the OS reserve) for an OS heap of
// the given size and answers the size the allocator gets: less the reserve, rounded down to 32.
uint32_t Tavik_Wii_ReportHeapSize(uint32_t osHeapSize);

extern uint32_t g_uHeapSize;
extern uintptr_t g_uEndOfMainMem;
