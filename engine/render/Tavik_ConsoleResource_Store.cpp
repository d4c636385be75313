/*
 * Keeps copies of console resource bytes in one singly linked list per kind, in loading order.
 * Keep completes a node before linking it at the end, so GetLast finds the newest and ReleaseLast
 * can drop just that one. The lists own both nodes and bytes, so a pointer from GetFirst or
 * GetLast must not be used once its node is released.
 */
#include "engine/render/Tavik_ConsoleResource_Store.h"

#include <new>

#include "engine/resource/Tavik_Chunk_Stream.h"

Tavik_ConsoleResource_Store::Resource* Tavik_ConsoleResource_Store::s_apxResources[KIND_COUNT] = {};

namespace {

// Takes the link by reference and leaves it null, so it can empty a whole list from its head or
// cut off the tail behind a node.
void FreeList(Tavik_ConsoleResource_Store::Resource*& pxFirst) {
    while (pxFirst != nullptr) {
        Tavik_ConsoleResource_Store::Resource* pxNext = pxFirst->m_pxNext;
        Tavik_Free(pxFirst->m_pBytes);
        delete pxFirst;
        pxFirst = pxNext;
    }
}

}  // namespace

bool Tavik_ConsoleResource_Store::Keep(uint32_t uKind, const char* pszName, uint32_t uVersion, uint32_t uFlags,
                                       Tavik_Chunk_Stream& xStream, uint32_t uSize) {
    if (uKind >= KIND_COUNT || uSize > xStream.GetChunkBytesLeft()) {
        return false;
    }
    Resource* pxResource = new (std::nothrow) Resource;
    if (pxResource == nullptr) {
        return false;
    }
    // A resource of size 0 is kept too, as a node for which no bytes are allocated.
    if (uSize > 0) {
        pxResource->m_pBytes = static_cast<uint8_t*>(Tavik_Malloc(uSize));
        if (pxResource->m_pBytes == nullptr || !xStream.ReadData(pxResource->m_pBytes, uSize)) {
            Tavik_Free(pxResource->m_pBytes);
            delete pxResource;
            return false;
        }
    }
    pxResource->m_xName.Set(pszName);
    pxResource->m_uVersion = uVersion;
    pxResource->m_uFlags = uFlags;
    pxResource->m_uSize = uSize;
    // A level has one geometry: a new one frees the one before.
    if (uKind == KIND_LEVEL_GEOMETRY) {
        // Done only when the new bytes are complete, so a failed allocation or read leaves the old
        // geometry in place.
        FreeList(s_apxResources[uKind]);
    }
    // Walks to the null link that ends the list. For an empty list that is the head itself, so the
    // first node needs no case of its own.
    Resource** ppxLink = &s_apxResources[uKind];
    while (*ppxLink != nullptr) {
        ppxLink = &(*ppxLink)->m_pxNext;
    }
    *ppxLink = pxResource;
    return true;
}

const Tavik_ConsoleResource_Store::Resource* Tavik_ConsoleResource_Store::GetFirst(uint32_t uKind) {
    return uKind < KIND_COUNT ? s_apxResources[uKind] : nullptr;
}

uint32_t Tavik_ConsoleResource_Store::GetCount(uint32_t uKind) {
    uint32_t uCount = 0;
    for (const Resource* pxResource = GetFirst(uKind); pxResource != nullptr; pxResource = pxResource->m_pxNext) {
        ++uCount;
    }
    return uCount;
}

// Null for an empty list as well as for an unknown kind.
const Tavik_ConsoleResource_Store::Resource* Tavik_ConsoleResource_Store::GetLast(uint32_t uKind) {
    const Resource* pxResource = GetFirst(uKind);
    while (pxResource != nullptr && pxResource->m_pxNext != nullptr) {
        pxResource = pxResource->m_pxNext;
    }
    return pxResource;
}

void Tavik_ConsoleResource_Store::ReleaseLast(uint32_t uKind) {
    if (uKind >= KIND_COUNT || s_apxResources[uKind] == nullptr) {
        return;
    }
    // Stops at the link that points to the last node. With three nodes that is the second one's
    // m_pxNext, so freeing from there removes the third and leaves the second as the end.
    Resource** ppxLink = &s_apxResources[uKind];
    while ((*ppxLink)->m_pxNext != nullptr) {
        ppxLink = &(*ppxLink)->m_pxNext;
    }
    FreeList(*ppxLink);
}

void Tavik_ConsoleResource_Store::Release(uint32_t uKind) {
    if (uKind < KIND_COUNT) {
        FreeList(s_apxResources[uKind]);
    }
}

void Tavik_ConsoleResource_Store::Reset() {
    for (Resource*& pxFirst : s_apxResources) {
        FreeList(pxFirst);
    }
}
