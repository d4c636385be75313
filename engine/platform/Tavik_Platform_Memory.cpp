// The memory manager's console half: the main heap over the OS arena, its core source, the recursive
// allocation lock, and the thread and mutex wrappers.
#include "engine/core/Tavik_Base.h"

#include <atomic>
#include <new>

#include "console/os.h"
#include "engine/core/Tavik_Mutex.h"
#include "engine/core/Tavik_Thread_System.h"

namespace {

constexpr uint32_t kReservedForOS = 5000;
constexpr uint32_t kDetectionThreshold = 24000000;
constexpr uint32_t k48MiB = 50331648;
constexpr uint32_t k24MiB = 25165824;
constexpr uintptr_t kHandOverAlignment = 4096;

void* const kHeapMemFailure = reinterpret_cast<void*>(static_cast<intptr_t>(-1));

int s_iOSHeap = -1;
bool s_bHeapHandedOver = false;

// The allocation lock: an OS mutex with the owner thread and the count of nested takes. The owner is
// read before the mutex is held, so it is atomic; only the holder ever writes it.
struct Tavik_AllocationMutex {
    console::os::Mutex xMutex;
    std::atomic<Tavik_ThreadID> iOwner{console::os::kInvalidThreadId};
    uint32_t uCount = 0;
};
constinit Tavik_AllocationMutex g_xAllocationMutex;

}  // namespace

// Set up with the rest of static initialisation and not used further.
struct Tavik_ThreadSyncEvent {
    console::os::Cond xCondition;
    console::os::Mutex xMutex;
    uint8_t abFlags[2] = {0, 0};
};
Tavik_ThreadSyncEvent g_xThreadSyncEvent;

// ---- The main heap ---------------------------------------------------------------------------------

uint32_t Tavik_Wii_ReportHeapSize(uint32_t osHeapSize) {
    if (osHeapSize > kDetectionThreshold) {
        // The host's arena is far larger than the console's 48 MiB: no negative executable size.
        const uint32_t executableSize = osHeapSize < k48MiB ? k48MiB - osHeapSize : 0;
        console::os::ReportAtStartUp("Detected 48Mb. Executable takes %u bytes.\n", executableSize);
    } else {
        console::os::ReportAtStartUp("Detected 24Mb. Executable takes %u bytes.\n", k24MiB - osHeapSize);
    }
    console::os::ReportAtStartUp("Reserving %u bytes for OS.\n", kReservedForOS);
    const uint32_t heapSize = osHeapSize > kReservedForOS ? (osHeapSize - kReservedForOS) & ~31u : 0;
    console::os::ReportAtStartUp("Initial heap size: %i\n", static_cast<int>(heapSize));
    return heapSize;
}

void Tavik_MemoryManagement_System::Platform_Initialise() {
    void* const arenaHi = console::os::GetMem1ArenaHi();
    void* arenaLo = console::os::GetMem1ArenaLo();
    arenaLo = console::os::InitAlloc(arenaLo, arenaHi, 1);
    console::os::SetMem1ArenaLo(arenaLo);

    const uintptr_t heapStart = (reinterpret_cast<uintptr_t>(arenaLo) + 31) & ~uintptr_t(31);
    const uintptr_t heapEnd = reinterpret_cast<uintptr_t>(arenaHi) & ~uintptr_t(31);
    s_iOSHeap = console::os::CreateHeap(reinterpret_cast<void*>(heapStart), reinterpret_cast<void*>(heapEnd));
    console::os::SetCurrentHeap(s_iOSHeap);
    const uintptr_t osHeapSize = heapEnd > heapStart ? heapEnd - heapStart : 0;
    // The OS heap's sizes are 32-bit.
    g_uHeapSize = Tavik_Wii_ReportHeapSize(osHeapSize > 0xFFFFFFE0u ? 0xFFFFFFE0u : static_cast<uint32_t>(osHeapSize));

    // The whole arena now belongs to the OS heap.
    console::os::SetMem1ArenaLo(arenaHi);
}

void Tavik_MemoryManagement_System::Platform_Shutdown() {}

void* Tavik_Wii_GetHeapMem(intptr_t increment) {
    if (increment > 0 && !s_bHeapHandedOver) {
        // The whole heap goes over at once, whatever was asked for.
        s_bHeapHandedOver = true;
        void* const block = console::os::AllocFromHeap(s_iOSHeap, g_uHeapSize);
        if (block == nullptr) {
            return kHeapMemFailure;
        }
        g_uEndOfMainMem = reinterpret_cast<uintptr_t>(block) + g_uHeapSize;
        return reinterpret_cast<void*>((reinterpret_cast<uintptr_t>(block) + kHandOverAlignment - 1) &
                                       ~(kHandOverAlignment - 1));
    }
    if (increment == 0) {
        return reinterpret_cast<void*>(g_uEndOfMainMem);
    }
    return kHeapMemFailure;
}

void Tavik_Wii_OutOfMem() {}

// ---- The allocation lock ---------------------------------------------------------------------------

void Tavik_MemoryManagement_System::Platform_Lock() {
    const Tavik_ThreadID caller = Tavik_Thread_System::Platform_GetCurrentThreadID();
    if (g_xAllocationMutex.iOwner.load(std::memory_order_relaxed) != caller) {
        g_xAllocationMutex.xMutex.Lock();
        g_xAllocationMutex.iOwner.store(caller, std::memory_order_relaxed);
    }
    ++g_xAllocationMutex.uCount;
}

void Tavik_MemoryManagement_System::Platform_Unlock() {
    if (--g_xAllocationMutex.uCount == 0) {
        g_xAllocationMutex.iOwner.store(Tavik_Thread_System::Platform_GetInvalidThreadID(), std::memory_order_relaxed);
        g_xAllocationMutex.xMutex.Unlock();
    }
}

// ---- Threads and mutexes ---------------------------------------------------------------------------

Tavik_ThreadID Tavik_Thread_System::Platform_GetCurrentThreadID() { return console::os::GetCurrentThreadId(); }

Tavik_ThreadID Tavik_Thread_System::Platform_GetInvalidThreadID() { return console::os::kInvalidThreadId; }

static_assert(sizeof(console::os::Mutex) <= Tavik_Mutex::kStorageSize, "Tavik_Mutex storage too small");
static_assert(alignof(console::os::Mutex) <= 16, "Tavik_Mutex storage under-aligned");

Tavik_Mutex::Tavik_Mutex() { new (m_auStorage) console::os::Mutex(); }

Tavik_Mutex::~Tavik_Mutex() { std::launder(reinterpret_cast<console::os::Mutex*>(m_auStorage))->~Mutex(); }

void Tavik_Mutex::Platform_Lock() { std::launder(reinterpret_cast<console::os::Mutex*>(m_auStorage))->Lock(); }

void Tavik_Mutex::Platform_Unlock() { std::launder(reinterpret_cast<console::os::Mutex*>(m_auStorage))->Unlock(); }
