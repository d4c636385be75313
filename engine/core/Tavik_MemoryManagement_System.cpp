// The memory manager's console-independent half: the once-only set-up and the main heap's entry points.
#include "engine/core/Tavik_MemoryManagement_System.h"

#include <atomic>
#include <cstdlib>
#include <thread>

#include "engine/core/Tavik_Heap.h"
#include "engine/core/Tavik_Mutex.h"

uint32_t g_uHeapSize = 0;
uintptr_t g_uEndOfMainMem = 0;

namespace {

void* MainHeapCoreSource(void* /*context*/, intptr_t increment) { return Tavik_Wii_GetHeapMem(increment); }
void MainHeapFailureHook(void* /*context*/) { Tavik_Wii_OutOfMem(); }

// Constant-initialised, never destroyed: usable by every static constructor and destructor.
constinit Tavik_Heap s_xMainHeap(&MainHeapCoreSource, &MainHeapFailureHook, nullptr);
constinit Tavik_SpinLock s_xMainHeapLock;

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
