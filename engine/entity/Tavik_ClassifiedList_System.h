// Owner of the pooled nodes of every classified entity list: one pool of pending sets (one for each list
// that holds entities, blocks of 16) and one of classification nodes (blocks of 64), and the entry arrays
// both kinds hold. Initialise runs before any entity exists.
#pragma once

#include "engine/core/Tavik_Base.h"

class Tavik_ResizingMempool;

// One entity of a classification. The entity pointer is stored untyped so that the lists of every entity
// class share the pools; each list casts back to its own type.
struct Tavik_ClassifiedList_Entry {
    void* m_pEntity;
    uint8_t m_uRemoved;
};

// One classification of a classified list, or a list's pending set (classification 0, never linked in
// among the classifications). Its entities sit side by side in one array, the oldest first: the walk goes
// from the back, so the newest comes first, and a walk reads the array in memory order rather than
// following a chain of nodes made in creation order.
struct Tavik_ClassifiedList_ClassificationNode {
    uint32_t m_uClassification;
    uint32_t m_uCount;
    uint32_t m_uCapacity;
    Tavik_ClassifiedList_ClassificationNode* m_pxNext;
    Tavik_ClassifiedList_Entry* m_pxEntries;
    // Every node handed out and not freed, so that Shutdown frees the arrays of lists that still hold
    // entities.
    Tavik_ClassifiedList_ClassificationNode* m_pxPrevAllocated;
    Tavik_ClassifiedList_ClassificationNode* m_pxNextAllocated;
};

class Tavik_ClassifiedList_System {
public:
    static constexpr uint32_t kPendingSetsPerBlock = 16;
    static constexpr uint32_t kClassificationNodesPerBlock = 64;
    static constexpr uint32_t kFirstEntryCapacity = 8;

    static void Initialise();
    static void Shutdown();

    // An empty node with room for at least one entry. Null before Initialise, after Shutdown, or when no
    // memory is left.
    static Tavik_ClassifiedList_ClassificationNode* AllocatePendingSet();
    static Tavik_ClassifiedList_ClassificationNode* AllocateClassificationNode();
    // Free the node and its entries.
    static void FreePendingSet(Tavik_ClassifiedList_ClassificationNode* node);
    static void FreeClassificationNode(Tavik_ClassifiedList_ClassificationNode* node);
    // Room for one more entry (the array doubles, keeping its entries in order); false when no memory is
    // left, the entries then as they were.
    static bool ReserveEntry(Tavik_ClassifiedList_ClassificationNode* node);

    static Tavik_ResizingMempool* s_pxClassifiedNodePool;  // the pending sets
    static Tavik_ResizingMempool* s_pxClassificationNodePool;

private:
    static Tavik_ClassifiedList_ClassificationNode* Allocate(Tavik_ResizingMempool* pool);
    static void Free(Tavik_ResizingMempool* pool, Tavik_ClassifiedList_ClassificationNode* node);

    static Tavik_ClassifiedList_ClassificationNode* s_pxAllocated;
};
