// The memory manager's console-independent half: the once-only set-up and the main heap's entry points.
#include "engine/core/Tavik_MemoryManagement_System.h"

#include <atomic>
#include <cstdlib>
#include <thread>

#if TOLVO_HOST_ALLOCATOR
#include <malloc.h>
#endif

#include "engine/core/Tavik_Heap.h"
#include "engine/core/Tavik_Mutex.h"

#ifndef TOLVO_HOST_ALLOCATOR
#define TOLVO_HOST_ALLOCATOR 0
#endif
#define TOLVO_HOST_ALLOCATOR_ENABLED (TOLVO_HOST_ALLOCATOR != 0)

uint32_t g_uHeapSize = 0;
uintptr_t g_uEndOfMainMem = 0;

namespace {

void* MainHeapCoreSource(void* /*context*/, intptr_t increment) { return Tavik_Wii_GetHeapMem(increment); }
void MainHeapFailureHook(void* /*context*/) { Tavik_Wii_OutOfMem(); }

// Constant-initialised, never destroyed: usable by every static constructor and destructor.
constinit Tavik_Heap s_xMainHeap(&MainHeapCoreSource, &MainHeapFailureHook, nullptr);
[[maybe_unused]] constinit Tavik_SpinLock s_xMainHeapLock;  // unused when the host allocator serves

// The once-flag: set until the set-up has run. A second state tells late arrivals from other threads
// to wait for the set-up in progress rather than to start their own.
enum : uint8_t { kNotInitialised, kInitialising, kInitialised };
constinit std::atomic<uint8_t> s_uInitialisationState{kNotInitialised};

void ShutdownAtExit() { Tavik_MemoryManagement_System::Platform_Shutdown(); }

}  // namespace

Tavik_MemoryManagement_System::Tavik_MemoryManagement_System() { EnsureInitialised(); }

void Tavik_MemoryManagement_System::EnsureInitialised() {
    if (s_uInitialisationState.load(std::memory_order_acquire) == kInitialised) {
        return;
    }
    uint8_t expected = kNotInitialised;
    if (s_uInitialisationState.compare_exchange_strong(expected, kInitialising, std::memory_order_acq_rel)) {
        Platform_Initialise();
        std::atexit(&ShutdownAtExit);
        s_uInitialisationState.store(kInitialised, std::memory_order_release);
        return;
    }
    while (s_uInitialisationState.load(std::memory_order_acquire) != kInitialised) {
        std::this_thread::yield();
    }
}

const Tavik_Heap& Tavik_MemoryManagement_System::GetMainHeap() { return s_xMainHeap; }

bool Tavik_MemoryManagement_System::UsesHostAllocator() { return TOLVO_HOST_ALLOCATOR_ENABLED; }

#if TOLVO_HOST_ALLOCATOR

// Checking builds: every block is the host allocator's own, so its sanitizers see each overrun and
// each use after free. The heap's ceiling stays: the bytes handed out never pass the heap's size, and
// a request the heap would refuse outright is refused here too.
namespace {

constinit std::atomic<size_t> s_uHostBytesInUse{0};

void* HostAllocate(size_t alignment, size_t size) {
    Tavik_MemoryManagement_System::EnsureInitialised();
    if (size >= Tavik_Heap::kMaxRequest) {
        return nullptr;
    }
    const size_t charged = size == 0 ? 1 : size;
    size_t inUse = s_uHostBytesInUse.load(std::memory_order_relaxed);
    do {
        if (charged > g_uHeapSize || inUse > g_uHeapSize - charged) {
            Tavik_Wii_OutOfMem();
            return nullptr;
        }
    } while (!s_uHostBytesInUse.compare_exchange_weak(inUse, inUse + charged, std::memory_order_relaxed));
    if (alignment < alignof(std::max_align_t)) {
        alignment = alignof(std::max_align_t);
    }
    // Alignments that are no power of two are raised to one, as the heap does.
    while ((alignment & (alignment - 1)) != 0) {
        alignment &= alignment - 1;
        alignment <<= 1;
    }
    void* block = nullptr;
    if (posix_memalign(&block, alignment, charged) != 0) {
        s_uHostBytesInUse.fetch_sub(charged, std::memory_order_relaxed);
        return nullptr;
    }
    // What is charged is what the free will count back: the block's usable size (the size asked
    // for under the sanitizers, perhaps a little more without them).
    s_uHostBytesInUse.fetch_add(malloc_usable_size(block) - charged, std::memory_order_relaxed);
    return block;
}

}  // namespace

void* Tavik_Malloc(size_t size) { return HostAllocate(Tavik_Heap::kAlignment, size); }

void Tavik_Free(void* pointer) {
    if (pointer == nullptr) {
        return;
    }
    s_uHostBytesInUse.fetch_sub(malloc_usable_size(pointer), std::memory_order_relaxed);
    std::free(pointer);
}

void* Tavik_Memalign(size_t alignment, size_t size) { return HostAllocate(alignment, size); }

#else

void* Tavik_Malloc(size_t size) {
    Tavik_MemoryManagement_System::EnsureInitialised();
    Tavik_SpinLock_Guard guard(s_xMainHeapLock);
    return s_xMainHeap.Malloc(size);
}

void Tavik_Free(void* pointer) {
    if (pointer == nullptr) {
        return;
    }
    Tavik_SpinLock_Guard guard(s_xMainHeapLock);
    s_xMainHeap.Free(pointer);
}

void* Tavik_Memalign(size_t alignment, size_t size) {
    Tavik_MemoryManagement_System::EnsureInitialised();
    Tavik_SpinLock_Guard guard(s_xMainHeapLock);
    return s_xMainHeap.Memalign(alignment, size);
}

#endif
