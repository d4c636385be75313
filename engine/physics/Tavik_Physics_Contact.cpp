/*
 * Hands out contacts from one shared block pool and counts those in use. Initialise has to run
 * before Create can succeed, and each contact must come back through Destroy, because Reset frees
 * memory only at a count of zero. Shutdown drops the pool whatever the count is, so nodes have to
 * give up their contacts before it.
 */
#include "engine/physics/Tavik_Physics_Contact.h"

#include <new>

#include "engine/core/Tavik_MemoryManagement_System.h"
#include "engine/entity/Tavik_ResizingMempool.h"

Tavik_ResizingMempool* Tavik_Physics_Contact::s_pxContactPool = nullptr;
uint32_t Tavik_Physics_Contact::s_uNumberInUse = 0;

void Tavik_Physics_Contact::Initialise() {
    if (s_pxContactPool != nullptr) {
        return;
    }
    void* pMemory = Tavik_Malloc(sizeof(Tavik_ResizingMempool));
    if (pMemory == nullptr) {
        return;
    }
    // Built by placement new in engine memory, which is why Shutdown runs the destructor by hand
    // before Tavik_Free.
    s_pxContactPool = new (pMemory) Tavik_ResizingMempool(kContactsPerBlock, sizeof(Tavik_Physics_Contact));
    s_uNumberInUse = 0;
}

void Tavik_Physics_Contact::Reset() {
    // The pool gives a block back as soon as it empties, so with nothing in use there is nothing left
    // to free; with contacts still in use freeing would leave nodes holding freed memory.
    if (s_pxContactPool != nullptr && s_uNumberInUse == 0) {
        s_pxContactPool->FreeAll();
    }
}

void Tavik_Physics_Contact::Shutdown() {
    if (s_pxContactPool == nullptr) {
        return;
    }
    s_pxContactPool->~Tavik_ResizingMempool();
    Tavik_Free(s_pxContactPool);
    s_pxContactPool = nullptr;
    s_uNumberInUse = 0;
}

Tavik_Physics_Contact* Tavik_Physics_Contact::Create() {
    if (s_pxContactPool == nullptr) {
        return nullptr;
    }
    void* pMemory = s_pxContactPool->Allocate();
    if (pMemory == nullptr) {
        return nullptr;
    }
    // Counted only once the pool has delivered, so a failed allocation leaves the count right.
    ++s_uNumberInUse;
    return new (pMemory) Tavik_Physics_Contact;
}

void Tavik_Physics_Contact::Destroy(Tavik_Physics_Contact* pxContact) {
    if (pxContact == nullptr || s_pxContactPool == nullptr) {
        return;
    }
    pxContact->~Tavik_Physics_Contact();
    s_pxContactPool->Release(pxContact);
    // The test keeps the unsigned count from wrapping round below zero.
    if (s_uNumberInUse > 0) {
        --s_uNumberInUse;
    }
}

uint32_t Tavik_Physics_Contact::GetNumberOfBlocks() {
    return s_pxContactPool != nullptr ? s_pxContactPool->GetBlockCount() : 0;
}
