// The second memory bank over the console's MEM2 arena.
#include "engine/platform/Tavik_Wii_MEM2.h"

#include "console/os.h"
#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Heap.h"
#include "engine/core/Tavik_Mutex.h"

#if TOLVO_HOST_ALLOCATOR
#include <malloc.h>

#include <cstdlib>
#endif

bool Tavik_Wii_MEM2::s_bInitialised = false;
uint32_t Tavik_Wii_MEM2::s_uNumAllocations = 0;
Tavik_MEM2_State Tavik_Wii_MEM2::m_axPreviousStates[2] = {{0xFFFFFFFFu, 0xFFFFFFFFu}, {0xFFFFFFFFu, 0xFFFFFFFFu}};

namespace {

constexpr uintptr_t k64MiB = 0x4000000;
// Room for the heap's own bookkeeping; a smaller bank cannot hold a heap.
constexpr uintptr_t kMinimumHeapSize = 64;

constinit Tavik_Heap_Region s_xRegion;
constinit Tavik_Heap s_xHeap(&Tavik_Heap_Region::Take, nullptr, &s_xRegion);
// The host's threads (controller, video kit stand-ins) may reach the bank too.
constinit Tavik_SpinLock s_xLock;
#if TOLVO_HOST_ALLOCATOR
size_t s_uHostBytesInUse = 0;
#endif

}  // namespace

void Tavik_Wii_MEM2::Initialise() {
    if (s_bInitialised) {
        return;
    }
    const uintptr_t arenaLo = reinterpret_cast<uintptr_t>(console::os::GetMem2ArenaLo());
    const uintptr_t arenaHi = reinterpret_cast<uintptr_t>(console::os::GetMem2ArenaHi());
    uintptr_t size = arenaHi > arenaLo ? arenaHi - arenaLo : 0;
    if (size > k64MiB) {
        size -= k64MiB;
    }
    console::os::Report("Creating MEM2 heap: %u bytes\n", static_cast<unsigned>(size));
    if (arenaLo == 0 || size < kMinimumHeapSize) {
        console::os::Panic("Tavik_Wii_MEM2", 58, "MEM2 heap allocation error.\n");
    }
    s_xRegion.pStart = reinterpret_cast<void*>(arenaLo);
    s_xRegion.uSize = size;
    // The whole arena is claimed, also any part beyond the heap.
    console::os::SetMem2ArenaLo(reinterpret_cast<void*>(arenaHi));
    s_bInitialised = true;
    s_uNumAllocations = 0;
}

void* Tavik_Wii_MEM2::Allocate(unsigned long size, bool /*flag*/) {
    Tavik_SpinLock_Guard guard(s_xLock);
    if (!s_bInitialised) {
        Initialise();
    }
#if TOLVO_HOST_ALLOCATOR
    // Checking builds: host blocks, which the sanitizers watch, within the bank's size.
    const size_t charged = size == 0 ? 1 : size;
    if (charged > s_xRegion.uSize || s_uHostBytesInUse > s_xRegion.uSize - charged) {
        return nullptr;
    }
    void* block = nullptr;
    if (posix_memalign(&block, kAlignment, charged) != 0) {
        return nullptr;
    }
    s_uHostBytesInUse += malloc_usable_size(block);
    ++s_uNumAllocations;
    return block;
#else
    void* const block = s_xHeap.Memalign(kAlignment, size);
    if (block != nullptr) {
        ++s_uNumAllocations;
    }
    return block;
#endif
}

void Tavik_Wii_MEM2::Free(void* block) {
    if (block == nullptr) {
        return;
    }
    Tavik_SpinLock_Guard guard(s_xLock);
    --s_uNumAllocations;
#if TOLVO_HOST_ALLOCATOR
    s_uHostBytesInUse -= malloc_usable_size(block);
    std::free(block);
#else
    s_xHeap.Free(block);
#endif
}

const Tavik_Heap& Tavik_Wii_MEM2::GetHeap() { return s_xHeap; }
