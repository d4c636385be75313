// The message pool half of Tavik_Network: the fixed set of message records, their free chains and the
// data rooms a message gets (the shared scratch buffer or a heap block).
//
// Taking and releasing messages is the router's hottest path, and all of it runs on the main thread, so
// that thread owns a short chain of free records and works on it with no lock at all. Other threads may
// still take and release messages: they use the shared chain under the allocation lock, which the owner
// also takes whenever it moves a batch between its chain and the shared one. A record on either chain
// belongs to exactly one of them, so no record can be handed out twice. What another thread sees is
// that up to kOwnerChainLimit free records may sit in the owner's chain, out of its reach: it may be
// told the pool is empty a little before the last record is taken.
//
// The scratch buffer is the owner's alone to claim (another thread's message gets a heap block), and
// any thread may free it by releasing the message that holds it.
#include <atomic>
#include <cstring>
#include <new>

#include "engine/core/Tavik_MemoryManagement_System.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_Network.h"

Tavik_Network_MessagePool* Tavik_Network::s_pxMessagePool{};

uint8_t g_acMessageDataBuffer[Tavik_Network::kScratchBufferSize];
uint8_t* g_pMessageData{};

namespace {

constexpr uint32_t kGuidNone = Tavik_Message::kGuidNone;
constexpr uint32_t kSmallData = 32;
using Pool = Tavik_Network_MessagePool;

// The shared chain and its count are changed only under the allocation lock.
class AllocationLock {
public:
    AllocationLock() { Tavik_MemoryManagement_System::Platform_Lock(); }
    ~AllocationLock() { Tavik_MemoryManagement_System::Platform_Unlock(); }
    AllocationLock(const AllocationLock&) = delete;
    AllocationLock& operator=(const AllocationLock&) = delete;
};

// Each pool gets a new token, and the thread that makes it remembers the token: a pool made again
// (by whichever thread) is never mistaken for one an old owner had.
std::atomic<uint32_t> g_uLastPoolToken{0};
thread_local uint32_t t_uOwnedPoolToken = 0;

bool IsOwner(const Pool* pool) { return t_uOwnedPoolToken == pool->m_uOwnerToken; }

// The scratch pointer is read and written across threads (only the owner claims it; any releasing
// thread frees it), through acquire and release so that the buffer's bytes go with it.
std::atomic_ref<uint8_t*> ScratchOwner() { return std::atomic_ref<uint8_t*>(g_pMessageData); }

// Under the lock: up to a batch of shared records become the owner's, in the order they would have
// been taken.
void RefillOwnerChain(Pool* pool) {
    AllocationLock lock;
    Tavik_Message* const first = pool->m_pxFreeChain;
    if (first == nullptr) {
        return;
    }
    Tavik_Message* last = first;
    uint32_t moved = 1;
    while (moved < Pool::kOwnerBatch && last->m_pxNextFree != nullptr) {
        last = last->m_pxNextFree;
        ++moved;
    }
    pool->m_pxFreeChain = last->m_pxNextFree;
    pool->m_uSharedFree -= moved;
    last->m_pxNextFree = pool->m_pxOwnerChain;
    pool->m_pxOwnerChain = first;
    pool->m_uOwnerFree.store(pool->m_uOwnerFree.load(std::memory_order_relaxed) + moved, std::memory_order_relaxed);
}

// The owner keeps its newest batch and puts the older records in front of the shared chain (under the
// lock), so that the order records are taken in stays that of one last-in first-out chain.
void SpillOwnerChain(Pool* pool) {
    const uint32_t ownerFree = pool->m_uOwnerFree.load(std::memory_order_relaxed);
    if (ownerFree <= Pool::kOwnerBatch) {
        return;
    }
    Tavik_Message* keptLast = pool->m_pxOwnerChain;
    for (uint32_t kept = 1; kept < Pool::kOwnerBatch; ++kept) {
        keptLast = keptLast->m_pxNextFree;
    }
    Tavik_Message* const spilledFirst = keptLast->m_pxNextFree;
    Tavik_Message* spilledLast = spilledFirst;
    while (spilledLast->m_pxNextFree != nullptr) {
        spilledLast = spilledLast->m_pxNextFree;
    }
    const uint32_t spilled = ownerFree - Pool::kOwnerBatch;
    keptLast->m_pxNextFree = nullptr;
    {
        AllocationLock lock;
        spilledLast->m_pxNextFree = pool->m_pxFreeChain;
        pool->m_pxFreeChain = spilledFirst;
        pool->m_uSharedFree += spilled;
    }
    pool->m_uOwnerFree.store(Pool::kOwnerBatch, std::memory_order_relaxed);
}

// The slow half of taking a record: the owner's chain is empty (refill it), or the caller is another
// thread (the shared chain). Null when the pool is empty.
[[gnu::noinline]] Tavik_Message* TakeRecordSlowly(Pool* pool, bool owner) {
    if (owner) {
        RefillOwnerChain(pool);
        Tavik_Message* const message = pool->m_pxOwnerChain;
        if (message != nullptr) {
            pool->m_pxOwnerChain = message->m_pxNextFree;
            pool->m_uOwnerFree.store(pool->m_uOwnerFree.load(std::memory_order_relaxed) - 1,
                                     std::memory_order_relaxed);
            message->m_pxNextFree = nullptr;
        }
        return message;
    }
    AllocationLock lock;
    Tavik_Message* const message = pool->m_pxFreeChain;
    if (message != nullptr) {
        pool->m_pxFreeChain = message->m_pxNextFree;
        --pool->m_uSharedFree;
        message->m_pxNextFree = nullptr;
    }
    return message;
}

// The slow half of giving a record back: the owner's chain is full (spill first), or the caller is
// another thread (the shared chain).
[[gnu::noinline]] void GiveRecordBackSlowly(Pool* pool, Tavik_Message* message, bool owner) {
    if (owner) {
        SpillOwnerChain(pool);
        message->m_pxNextFree = pool->m_pxOwnerChain;
        pool->m_pxOwnerChain = message;
        pool->m_uOwnerFree.store(pool->m_uOwnerFree.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
        return;
    }
    AllocationLock lock;
    message->m_pxNextFree = pool->m_pxFreeChain;
    pool->m_pxFreeChain = message;
    ++pool->m_uSharedFree;
}

inline Tavik_Message* TakeRecord(Pool* pool, bool owner) {
    Tavik_Message* const message = pool->m_pxOwnerChain;
    if (!owner || message == nullptr) {
        return TakeRecordSlowly(pool, owner);
    }
    pool->m_pxOwnerChain = message->m_pxNextFree;
    pool->m_uOwnerFree.store(pool->m_uOwnerFree.load(std::memory_order_relaxed) - 1, std::memory_order_relaxed);
    message->m_pxNextFree = nullptr;
    return message;
}

// The owner's common case: its chain has room. False, with nothing done, otherwise.
inline bool GiveRecordBackQuickly(Pool* pool, Tavik_Message* message, bool owner) {
    const uint32_t ownerFree = pool->m_uOwnerFree.load(std::memory_order_relaxed);
    if (!owner || ownerFree >= Pool::kOwnerChainLimit) {
        return false;
    }
    message->m_pxNextFree = pool->m_pxOwnerChain;
    pool->m_pxOwnerChain = message;
    pool->m_uOwnerFree.store(ownerFree + 1, std::memory_order_relaxed);
    return true;
}

inline void GiveRecordBack(Pool* pool, Tavik_Message* message, bool owner) {
    if (!GiveRecordBackQuickly(pool, message, owner)) {
        GiveRecordBackSlowly(pool, message, owner);
    }
}

// The rest of a release: the record back by the slow way when it must go so, then the data's heap block
// (null when the message held none).
[[gnu::noinline]] void FinishReleaseSlowly(Pool* pool, Tavik_Message* message, bool owner, uint8_t* heapData) {
    GiveRecordBack(pool, message, owner);
    if (heapData != nullptr) {
        Tavik_Free(heapData);
    }
}

// A heap block for data that the scratch buffer cannot take; zeroed. Null when the heap is exhausted.
[[gnu::noinline]] uint8_t* AllocateDataBlock(uint32_t size) {
    uint8_t* const block = static_cast<uint8_t*>(Tavik_Malloc(size));
    if (block != nullptr) {
        std::memset(block, 0, size);
    }
    return block;
}

}  // namespace

void Tavik_Network::CreateMessagePool() {
    Pool* const pool = new (std::nothrow) Pool;
    Tavik_Message* const records = pool != nullptr ? new (std::nothrow) Tavik_Message[kMessagePoolSize] : nullptr;
    if (records == nullptr) {
        delete pool;
        return;
    }
    // The free chain runs in address order; it starts out shared.
    for (uint32_t index = 0; index < kMessagePoolSize; ++index) {
        records[index].m_pxNextFree = index + 1 < kMessagePoolSize ? &records[index + 1] : nullptr;
    }
    pool->m_pxRecords = records;
    pool->m_pxFreeChain = records;
    pool->m_uSharedFree = kMessagePoolSize;
    pool->m_uRecordSize = sizeof(Tavik_Message);
    pool->m_uRecordCount = kMessagePoolSize;
    uint32_t token = g_uLastPoolToken.fetch_add(1) + 1;
    if (token == 0) {
        token = g_uLastPoolToken.fetch_add(1) + 1;
    }
    pool->m_uOwnerToken = token;
    t_uOwnedPoolToken = token;
    s_pxMessagePool = pool;
}

void Tavik_Network::DestroyMessagePool() {
    if (s_pxMessagePool != nullptr) {
        delete[] s_pxMessagePool->m_pxRecords;
        delete s_pxMessagePool;
        s_pxMessagePool = nullptr;
    }
    // Whatever still held the scratch room went with the pool.
    ScratchOwner().store(nullptr, std::memory_order_release);
}

namespace {

// Everything but the owner's common case: another thread, an empty owner chain, data that does not go
// in the scratch buffer's fixed-size clear.
[[gnu::noinline]] Tavik_Message* CreateMessageSlowly(Pool* pool, uint16_t id, uint32_t size, uint16_t classification,
                                                     const void* data) {
    const bool owner = IsOwner(pool);
    Tavik_Message* const message = TakeRecord(pool, owner);
    if (message == nullptr) {
        return nullptr;
    }
    message->m_uDestination = kGuidNone;
    message->m_uSource = kGuidNone;
    message->m_usID = id;
    message->m_usClassification = classification;
    message->m_uSize = size;
    message->m_uFlags = 0;
    message->m_uOrigin = Tavik_Message::ORIGIN_LOCAL;
    message->m_bRefused = false;
    message->m_pData = nullptr;
    if (size == 0) {
        return message;
    }
    if (data != nullptr) {
        // The caller's bytes: neither copied nor owned.
        message->m_pData = static_cast<uint8_t*>(const_cast<void*>(data));
        return message;
    }
    // Senders often leave fields unwritten; a receiver must never read bytes an earlier message left in
    // the scratch room or the heap, so the room is zeroed either way.
    if (owner && size <= Tavik_Network::kScratchBufferSize &&
        ScratchOwner().load(std::memory_order_acquire) == nullptr) {
        ScratchOwner().store(g_acMessageDataBuffer, std::memory_order_relaxed);
        message->m_pData = g_acMessageDataBuffer;
        std::memset(g_acMessageDataBuffer, 0, size);
    } else {
        message->m_pData = AllocateDataBlock(size);
        if (message->m_pData == nullptr) {
            message->m_uSize = 0;
            GiveRecordBack(pool, message, owner);
            return nullptr;
        }
    }
    message->m_uFlags = Tavik_Message::kFlagOwnsData;
    return message;
}

}  // namespace

Tavik_Message* Tavik_Network::CreateMessage(uint16_t id, uint32_t size, uint16_t classification, const void* data) {
    Pool* const pool = s_pxMessagePool;
    if (pool == nullptr) {
        return nullptr;
    }
    // The owner's common case: a record from its own chain, and no data, the caller's data, or a few
    // words in the scratch buffer. It calls nothing, so it costs no more than a heap allocation would.
    Tavik_Message* const message = pool->m_pxOwnerChain;
    const bool wantsScratch = size != 0 && data == nullptr;
    if (message == nullptr || !IsOwner(pool) ||
        (wantsScratch && (size > kSmallData || ScratchOwner().load(std::memory_order_acquire) != nullptr))) {
        return CreateMessageSlowly(pool, id, size, classification, data);
    }
    pool->m_pxOwnerChain = message->m_pxNextFree;
    pool->m_uOwnerFree.store(pool->m_uOwnerFree.load(std::memory_order_relaxed) - 1, std::memory_order_relaxed);
    message->m_pxNextFree = nullptr;

    message->m_uDestination = kGuidNone;
    message->m_uSource = kGuidNone;
    message->m_usID = id;
    message->m_usClassification = classification;
    message->m_uSize = size;
    message->m_uOrigin = Tavik_Message::ORIGIN_LOCAL;
    message->m_bRefused = false;
    if (!wantsScratch) {
        // No data, or the caller's bytes: neither copied nor owned.
        message->m_pData = size != 0 ? static_cast<uint8_t*>(const_cast<void*>(data)) : nullptr;
        message->m_uFlags = 0;
        return message;
    }
    ScratchOwner().store(g_acMessageDataBuffer, std::memory_order_relaxed);
    // A fixed-size clear (the buffer is far longer than a few words): no earlier message's bytes show.
    std::memset(g_acMessageDataBuffer, 0, kSmallData);
    message->m_pData = g_acMessageDataBuffer;
    message->m_uFlags = Tavik_Message::kFlagOwnsData;
    return message;
}

void Tavik_Network::ReleaseMessage(Tavik_Message* message) {
    Pool* const pool = s_pxMessagePool;
    if (message == nullptr || pool == nullptr) {
        return;
    }
    uint8_t* heapData = nullptr;
    if ((message->m_uFlags & Tavik_Message::kFlagOwnsData) != 0 && message->m_pData != nullptr) {
        if (message->m_pData == g_acMessageDataBuffer) {
            ScratchOwner().store(nullptr, std::memory_order_release);
        } else {
            heapData = message->m_pData;
        }
    }
    message->m_pData = nullptr;
    message->m_uSize = 0;
    message->m_uFlags = 0;
    // The common release (the owner's, with room in its chain and no heap block) calls nothing, and so
    // needs no frame of its own.
    const bool owner = IsOwner(pool);
    if (heapData == nullptr && GiveRecordBackQuickly(pool, message, owner)) {
        return;
    }
    FinishReleaseSlowly(pool, message, owner, heapData);
}

void Tavik_Network::DestroyMessage(Tavik_Message* message) { ReleaseMessage(message); }

uint32_t Tavik_Network::GetMessagesInUse() {
    Pool* const pool = s_pxMessagePool;
    if (pool == nullptr) {
        return 0;
    }
    AllocationLock lock;
    return pool->m_uRecordCount - pool->m_uSharedFree - pool->m_uOwnerFree.load(std::memory_order_relaxed);
}

Tavik_Message* Tavik_Network::DuplicateMessage(const Tavik_Message* message, bool shareData) {
    if (message == nullptr) {
        return nullptr;
    }
    const bool hasData = message->m_uSize > 0 && message->m_pData != nullptr;
    const uint32_t size = hasData ? message->m_uSize : 0;
    Tavik_Message* const copy =
        CreateMessage(message->m_usID, size, message->m_usClassification, shareData ? message->m_pData : nullptr);
    if (copy == nullptr) {
        return nullptr;
    }
    if (!shareData && size > 0) {
        std::memcpy(copy->m_pData, message->m_pData, size);
    }
    copy->m_uDestination = message->m_uDestination;
    copy->m_uSource = message->m_uSource;
    copy->m_fTime = message->m_fTime;
    copy->m_uFlags |= message->m_uFlags & Tavik_Message::kFlagReliable;
    // A copy of something a client machine sent is still that machine's word.
    copy->m_uOrigin = message->m_uOrigin;
    return copy;
}
