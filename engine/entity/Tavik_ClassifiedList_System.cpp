#include "engine/entity/Tavik_ClassifiedList_System.h"

#include <new>

#include "engine/entity/Tavik_ResizingMempool.h"

Tavik_ResizingMempool* Tavik_ClassifiedList_System::s_pxClassifiedNodePool{};
Tavik_ResizingMempool* Tavik_ClassifiedList_System::s_pxClassificationNodePool{};

void Tavik_ClassifiedList_System::Initialise() {
    if (s_pxClassifiedNodePool == nullptr) {
        s_pxClassifiedNodePool = new (std::nothrow)
            Tavik_ResizingMempool(kClassifiedNodesPerBlock, sizeof(Tavik_ClassifiedList_Node));
    }
    if (s_pxClassificationNodePool == nullptr) {
        s_pxClassificationNodePool = new (std::nothrow)
            Tavik_ResizingMempool(kClassificationNodesPerBlock, sizeof(Tavik_ClassifiedList_ClassificationNode));
    }
}

void Tavik_ClassifiedList_System::Shutdown() {
    delete s_pxClassifiedNodePool;
    s_pxClassifiedNodePool = nullptr;
    delete s_pxClassificationNodePool;
    s_pxClassificationNodePool = nullptr;
}

Tavik_ClassifiedList_Node* Tavik_ClassifiedList_System::AllocateClassifiedNode() {
    if (s_pxClassifiedNodePool == nullptr) {
        return nullptr;
    }
    void* const memory = s_pxClassifiedNodePool->Allocate();
    return memory != nullptr ? new (memory) Tavik_ClassifiedList_Node{} : nullptr;
}

void Tavik_ClassifiedList_System::FreeClassifiedNode(void* node) {
    if (s_pxClassifiedNodePool != nullptr) {
        s_pxClassifiedNodePool->Release(node);
    }
}

Tavik_ClassifiedList_ClassificationNode* Tavik_ClassifiedList_System::AllocateClassificationNode() {
    if (s_pxClassificationNodePool == nullptr) {
        return nullptr;
    }
    void* const memory = s_pxClassificationNodePool->Allocate();
    return memory != nullptr ? new (memory) Tavik_ClassifiedList_ClassificationNode{} : nullptr;
}

void Tavik_ClassifiedList_System::FreeClassificationNode(void* node) {
    if (s_pxClassificationNodePool != nullptr) {
        s_pxClassificationNodePool->Release(node);
    }
}
