/*
 * Hands out list nodes from two pools and pairs each node with an entry array allocated separately
 * from the heap. Both kinds of node go through the same Allocate and Free, which differ only in
 * the pool passed in, so a node must go back through the call that matches its origin. Every live
 * node of either kind is also threaded onto one doubly linked list headed by s_pxAllocated, which
 * lets Shutdown find arrays the pools know nothing about.
 */
#include "engine/entity/Tavik_ClassifiedList_System.h"

#include <cstring>
#include <new>

#include "engine/entity/Tavik_ResizingMempool.h"

Tavik_ResizingMempool* Tavik_ClassifiedList_System::s_pxClassifiedNodePool{};
Tavik_ResizingMempool* Tavik_ClassifiedList_System::s_pxClassificationNodePool{};
Tavik_ClassifiedList_ClassificationNode* Tavik_ClassifiedList_System::s_pxAllocated{};

// A pool that already exists is kept, so a repeated call is harmless and also retries a pool that
// could not be made before. A failed allocation leaves the pointer null, which Allocate answers
// with null.
void Tavik_ClassifiedList_System::Initialise() {
    if (s_pxClassifiedNodePool == nullptr) {
        s_pxClassifiedNodePool = new (std::nothrow)
            Tavik_ResizingMempool(kPendingSetsPerBlock, sizeof(Tavik_ClassifiedList_ClassificationNode));
    }
    if (s_pxClassificationNodePool == nullptr) {
        s_pxClassificationNodePool = new (std::nothrow)
            Tavik_ResizingMempool(kClassificationNodesPerBlock, sizeof(Tavik_ClassifiedList_ClassificationNode));
    }
}

void Tavik_ClassifiedList_System::Shutdown() {
    // The pools go whole; the entry arrays of lists that still hold entities go with them.
    while (s_pxAllocated != nullptr) {
        // The links live inside pool memory, so this loop has to finish before the pools are
        // deleted below.
        Tavik_ClassifiedList_ClassificationNode* const node = s_pxAllocated;
        s_pxAllocated = node->m_pxNextAllocated;
        Tavik_Free(node->m_pxEntries);
        node->m_pxEntries = nullptr;
    }
    delete s_pxClassifiedNodePool;
    s_pxClassifiedNodePool = nullptr;
    delete s_pxClassificationNodePool;
    s_pxClassificationNodePool = nullptr;
}

Tavik_ClassifiedList_ClassificationNode* Tavik_ClassifiedList_System::AllocatePendingSet() {
    return Allocate(s_pxClassifiedNodePool);
}

Tavik_ClassifiedList_ClassificationNode* Tavik_ClassifiedList_System::AllocateClassificationNode() {
    return Allocate(s_pxClassificationNodePool);
}

void Tavik_ClassifiedList_System::FreePendingSet(Tavik_ClassifiedList_ClassificationNode* node) {
    Free(s_pxClassifiedNodePool, node);
}

void Tavik_ClassifiedList_System::FreeClassificationNode(Tavik_ClassifiedList_ClassificationNode* node) {
    Free(s_pxClassificationNodePool, node);
}

Tavik_ClassifiedList_ClassificationNode* Tavik_ClassifiedList_System::Allocate(Tavik_ResizingMempool* pool) {
    if (pool == nullptr) {
        return nullptr;
    }
    // The pool slot is taken first and given back if the array cannot be had, so a failure leaves
    // nothing half made.
    void* const memory = pool->Allocate();
    if (memory == nullptr) {
        return nullptr;
    }
    auto* const entries =
        static_cast<Tavik_ClassifiedList_Entry*>(Tavik_Malloc(sizeof(Tavik_ClassifiedList_Entry) * kFirstEntryCapacity));
    if (entries == nullptr) {
        pool->Release(memory);
        return nullptr;
    }
    // The empty braces zero every field, so the count, the classification and both links start
    // clear; the node then becomes the new head of the allocated list.
    auto* const node = new (memory) Tavik_ClassifiedList_ClassificationNode{};
    node->m_pxEntries = entries;
    node->m_uCapacity = kFirstEntryCapacity;
    node->m_pxNextAllocated = s_pxAllocated;
    if (s_pxAllocated != nullptr) {
        s_pxAllocated->m_pxPrevAllocated = node;
    }
    s_pxAllocated = node;
    return node;
}

void Tavik_ClassifiedList_System::Free(Tavik_ResizingMempool* pool, Tavik_ClassifiedList_ClassificationNode* node) {
    // After Shutdown the pools are null, so a list that frees its node late does nothing here: the
    // array is already freed and the node's memory went with its pool.
    if (node == nullptr || pool == nullptr) {
        return;
    }
    (node->m_pxPrevAllocated != nullptr ? node->m_pxPrevAllocated->m_pxNextAllocated : s_pxAllocated) =
        node->m_pxNextAllocated;
    // A node without a predecessor was the head, so its successor has just become s_pxAllocated
    // and must get a null back link.
    if (node->m_pxNextAllocated != nullptr) {
        node->m_pxNextAllocated->m_pxPrevAllocated = node->m_pxPrevAllocated;
    }
    Tavik_Free(node->m_pxEntries);
    pool->Release(node);
}

bool Tavik_ClassifiedList_System::ReserveEntry(Tavik_ClassifiedList_ClassificationNode* node) {
    if (node->m_uCount < node->m_uCapacity) {
        return true;
    }
    // Dividing by both 2 and the entry size keeps the doubled byte count within 32 bits, not just
    // the doubled capacity.
    if (node->m_uCapacity > UINT32_MAX / 2 / sizeof(Tavik_ClassifiedList_Entry)) {
        return false;
    }
    const uint32_t capacity = node->m_uCapacity * 2;
    auto* const entries =
        static_cast<Tavik_ClassifiedList_Entry*>(Tavik_Malloc(sizeof(Tavik_ClassifiedList_Entry) * capacity));
    if (entries == nullptr) {
        return false;
    }
    // The old array is freed only after its entries are copied. Growth (8, 16, 32 and so on) moves
    // the array, so pointers into it must be fetched again after this call.
    std::memcpy(entries, node->m_pxEntries, sizeof(Tavik_ClassifiedList_Entry) * node->m_uCount);
    Tavik_Free(node->m_pxEntries);
    node->m_pxEntries = entries;
    node->m_uCapacity = capacity;
    return true;
}
