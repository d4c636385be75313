// Owner of the pooled nodes of every classified entity list: one pool of entity nodes (blocks of 256)
// and one of classification nodes (blocks of 64). Initialise runs before any entity exists.
#pragma once

#include "engine/core/Tavik_Base.h"

class Tavik_ResizingMempool;

// One entity in a classified list. The entity pointer is stored untyped so that the lists of every
// entity class share the pool; each list casts back to its own type.
struct Tavik_ClassifiedList_Node {
    void* m_pEntity;
    Tavik_ClassifiedList_Node* m_pxNext;
    uint8_t m_uRemoved;
};

// One classification of a classified list with the chain of its entities.
struct Tavik_ClassifiedList_ClassificationNode {
    uint32_t m_uClassification;
    Tavik_ClassifiedList_ClassificationNode* m_pxNext;
    Tavik_ClassifiedList_Node* m_pxHead;
};

class Tavik_ClassifiedList_System {
public:
    static constexpr uint32_t kClassifiedNodesPerBlock = 256;
    static constexpr uint32_t kClassificationNodesPerBlock = 64;

    static void Initialise();
    static void Shutdown();

    // Null before Initialise, after Shutdown, or when no memory is left.
    static Tavik_ClassifiedList_Node* AllocateClassifiedNode();
    static void FreeClassifiedNode(void* node);
    static Tavik_ClassifiedList_ClassificationNode* AllocateClassificationNode();
    static void FreeClassificationNode(void* node);

    static Tavik_ResizingMempool* s_pxClassifiedNodePool;
    static Tavik_ResizingMempool* s_pxClassificationNodePool;
};
