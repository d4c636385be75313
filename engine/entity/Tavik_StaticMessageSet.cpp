/*
 * Keeps two parallel tables, one of message arrays and one of their lengths, indexed by block
 * number within the set. SetupStorageSpace must size them before SetBlock can store anything,
 * because an index at or past the block count is turned away. Replacing, deleting and shutting
 * down all share FreeBlock, which leaves a null array and a zero count behind.
 */
#include "engine/entity/Tavik_StaticMessageSet.h"

#include <new>

#include "engine/core/Tavik_ResourceAllocator.h"

bool Tavik_StaticMessageSet::SetupStorageSpace(uint16_t uCount) {
    // A set that is filled again must not leak what it held.
    Shutdown();
    if (uCount == 0) {
        return true;
    }
    Tavik_ResourceAllocator::PushResource(TAVIK_RESOURCE_TYPE_STATIC_MESSAGE);
    m_ppxBlocks = new (std::nothrow) Tavik_StaticMessage*[uCount];
    m_pucMessageCounts = new (std::nothrow) uint8_t[uCount];
    // Popped before the failure test, so both exits leave the resource stack balanced.
    Tavik_ResourceAllocator::PopResource();
    if (m_ppxBlocks == nullptr || m_pucMessageCounts == nullptr) {
        // One table may have been obtained without the other; delete[] accepts the null one.
        delete[] m_ppxBlocks;
        delete[] m_pucMessageCounts;
        m_ppxBlocks = nullptr;
        m_pucMessageCounts = nullptr;
        return false;
    }
    // The new tables start uninitialised, and FreeBlock would take a stray value for an array to
    // delete.
    for (uint32_t uBlock = 0; uBlock < uCount; ++uBlock) {
        m_ppxBlocks[uBlock] = nullptr;
        m_pucMessageCounts[uBlock] = 0;
    }
    m_uBlockCount = uCount;
    return true;
}

void Tavik_StaticMessageSet::Shutdown() {
    Tavik_ResourceAllocator::PushResource(TAVIK_RESOURCE_TYPE_STATIC_MESSAGE);
    for (uint32_t uBlock = 0; uBlock < m_uBlockCount; ++uBlock) {
        FreeBlock(uBlock);
    }
    delete[] m_ppxBlocks;
    delete[] m_pucMessageCounts;
    Tavik_ResourceAllocator::PopResource();
    m_ppxBlocks = nullptr;
    m_pucMessageCounts = nullptr;
    m_uBlockCount = 0;
}

const Tavik_StaticMessage* Tavik_StaticMessageSet::GetBlock(uint32_t uBlock) const {
    return uBlock < m_uBlockCount ? m_ppxBlocks[uBlock] : nullptr;
}

uint8_t Tavik_StaticMessageSet::GetMessageCount(uint32_t uBlock) const {
    return uBlock < m_uBlockCount && m_ppxBlocks[uBlock] != nullptr ? m_pucMessageCounts[uBlock] : 0;
}

const Tavik_StaticMessage* Tavik_StaticMessageSet::GetMessage(uint32_t uBlock, uint32_t uIndex) const {
    // A block that is empty or out of range counts as 0 messages, so this one test also guards the
    // table access below.
    if (uIndex >= GetMessageCount(uBlock)) {
        return nullptr;
    }
    return &m_ppxBlocks[uBlock][uIndex];
}

void Tavik_StaticMessageSet::SetBlock(uint32_t uBlock, Tavik_StaticMessage* pxMessages, uint8_t ucCount) {
    if (uBlock >= m_uBlockCount) {
        return;
    }
    FreeBlock(uBlock);
    m_ppxBlocks[uBlock] = pxMessages;
    m_pucMessageCounts[uBlock] = pxMessages != nullptr ? ucCount : 0;
}

bool Tavik_StaticMessageSet::DeleteBlock(uint32_t uBlock) {
    if (GetMessageCount(uBlock) == 0) {
        return false;
    }
    Tavik_ResourceAllocator::PushResource(TAVIK_RESOURCE_TYPE_STATIC_MESSAGE);
    FreeBlock(uBlock);
    Tavik_ResourceAllocator::PopResource();
    return true;
}

// Does no bounds check: callers pass an index below the block count. Each message's data goes
// first, since the pointer to it lives in the array deleted afterwards.
void Tavik_StaticMessageSet::FreeBlock(uint32_t uBlock) {
    Tavik_StaticMessage* const pxMessages = m_ppxBlocks[uBlock];
    if (pxMessages != nullptr) {
        for (uint32_t uIndex = 0; uIndex < m_pucMessageCounts[uBlock]; ++uIndex) {
            if (pxMessages[uIndex].m_pData != nullptr) {
                Tavik_ResourceAllocator::DeallocateMemoryBlock(pxMessages[uIndex].m_pData);
            }
        }
        delete[] pxMessages;
    }
    m_ppxBlocks[uBlock] = nullptr;
    m_pucMessageCounts[uBlock] = 0;
}
