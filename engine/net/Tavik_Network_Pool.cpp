// The message pool half of Tavik_Network: the fixed set of message records, their free chain and the
// data rooms a message gets (the shared scratch buffer or a heap block).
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

// The pool's free chain and in-use count are shared with other threads under the allocation lock.
class AllocationLock {
public:
    AllocationLock() { Tavik_MemoryManagement_System::Platform_Lock(); }
    ~AllocationLock() { Tavik_MemoryManagement_System::Platform_Unlock(); }
    AllocationLock(const AllocationLock&) = delete;
    AllocationLock& operator=(const AllocationLock&) = delete;
};

}  // namespace

void Tavik_Network::CreateMessagePool() {
    Tavik_Network_MessagePool* const pool = new (std::nothrow) Tavik_Network_MessagePool;
    Tavik_Message* const records = pool != nullptr ? new (std::nothrow) Tavik_Message[kMessagePoolSize] : nullptr;
    if (records == nullptr) {
        delete pool;
        return;
    }
    // The free chain runs in address order.
    for (uint32_t index = 0; index < kMessagePoolSize; ++index) {
        records[index].m_pxNextFree = index + 1 < kMessagePoolSize ? &records[index + 1] : nullptr;
    }
    pool->m_pxRecords = records;
    pool->m_pxFreeChain = records;
    pool->m_uRecordSize = sizeof(Tavik_Message);
    pool->m_uRecordCount = kMessagePoolSize;
    pool->m_uInUse = 0;
    s_pxMessagePool = pool;
}

void Tavik_Network::DestroyMessagePool() {
    if (s_pxMessagePool != nullptr) {
        delete[] s_pxMessagePool->m_pxRecords;
        delete s_pxMessagePool;
        s_pxMessagePool = nullptr;
    }
    // Whatever still held the scratch room went with the pool.
    g_pMessageData = nullptr;
}

Tavik_Message* Tavik_Network::CreateMessage(uint16_t id, uint32_t size, uint16_t classification, const void* data) {
    if (s_pxMessagePool == nullptr) {
        return nullptr;
    }
    AllocationLock lock;
    Tavik_Message* const message = s_pxMessagePool->m_pxFreeChain;
    if (message == nullptr) {
        return nullptr;
    }
    s_pxMessagePool->m_pxFreeChain = message->m_pxNextFree;
    message->m_pxNextFree = nullptr;
    ++s_pxMessagePool->m_uInUse;

    message->m_uDestination = kGuidNone;
    message->m_uSource = kGuidNone;
    message->m_usID = id;
    message->m_usClassification = classification;
    message->m_uSize = size;
    message->m_uFlags = 0;
    message->m_uOrigin = Tavik_Message::ORIGIN_LOCAL;
    message->m_pData = nullptr;
    if (size == 0) {
        return message;
    }
    if (data != nullptr) {
        // The caller's bytes: neither copied nor owned.
        message->m_pData = static_cast<uint8_t*>(const_cast<void*>(data));
        return message;
    }
    if (g_pMessageData == nullptr && size <= kScratchBufferSize) {
        g_pMessageData = g_acMessageDataBuffer;
        message->m_pData = g_acMessageDataBuffer;
    } else {
        message->m_pData = static_cast<uint8_t*>(Tavik_Malloc(size));
        if (message->m_pData == nullptr) {
            message->m_pxNextFree = s_pxMessagePool->m_pxFreeChain;
            s_pxMessagePool->m_pxFreeChain = message;
            --s_pxMessagePool->m_uInUse;
            return nullptr;
        }
    }
    // Senders often leave fields unwritten; a receiver must never read bytes an earlier message left in
    // the scratch room or the heap.
    std::memset(message->m_pData, 0, size);
    message->m_uFlags |= Tavik_Message::kFlagOwnsData;
    return message;
}

void Tavik_Network::ReleaseMessage(Tavik_Message* message) {
    if (message == nullptr || s_pxMessagePool == nullptr) {
        return;
    }
    AllocationLock lock;
    if ((message->m_uFlags & Tavik_Message::kFlagOwnsData) != 0 && message->m_pData != nullptr) {
        if (message->m_pData == g_acMessageDataBuffer) {
            g_pMessageData = nullptr;
        } else {
            Tavik_Free(message->m_pData);
        }
    }
    message->m_pData = nullptr;
    message->m_uSize = 0;
    message->m_uFlags = 0;
    message->m_pxNextFree = s_pxMessagePool->m_pxFreeChain;
    s_pxMessagePool->m_pxFreeChain = message;
    --s_pxMessagePool->m_uInUse;
}

void Tavik_Network::DestroyMessage(Tavik_Message* message) { ReleaseMessage(message); }

uint32_t Tavik_Network::GetMessagesInUse() { return s_pxMessagePool != nullptr ? s_pxMessagePool->m_uInUse : 0; }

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
