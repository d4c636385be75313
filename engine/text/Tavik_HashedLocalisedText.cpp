/*
 * Keeps one set of UTF-16 strings and finds each by a 32-bit key through a binary tree.
 * AllocateStorage must run first: it makes the pointer array, the tree and the text buffer as one
 * unit. AddString then ties a key to the next free array index, and GetString goes from key to
 * tree node to index to pointer. The set's state is static, and replacing or freeing it ends the
 * life of the texts in its buffer.
 */
#include "engine/text/Tavik_HashedLocalisedText.h"

#include <new>

#include "engine/resource/Tavik_ChunkLoading_System.h"
#include "engine/text/Tavik_Chunk_HashedLocalisedText.h"

int32_t Tavik_HashedLocalisedText::s_iArraySize = 0;
const char16_t** Tavik_HashedLocalisedText::s_pwszStrings = nullptr;
char16_t* Tavik_HashedLocalisedText::s_pcStringBuffer = nullptr;
uint32_t Tavik_HashedLocalisedText::s_uStringBufferUnits = 0;
Tavik_HashedLocalisedText_Tree* Tavik_HashedLocalisedText::s_pxHashTree = nullptr;

// ---- The hash tree ----------------------------------------------------------------------------------

Tavik_HashedLocalisedText_Tree* Tavik_HashedLocalisedText_Tree::Create(int32_t iCapacity) {
    if (iCapacity <= 0) {
        return nullptr;
    }
    Tavik_HashedLocalisedText_Tree* pxTree = new (std::nothrow) Tavik_HashedLocalisedText_Tree();
    if (pxTree == nullptr) {
        return nullptr;
    }
    // The nodes start uninitialised; Insert fills all four fields before it links a node, so Find
    // never reads an unset one.
    pxTree->m_pxNodes = new (std::nothrow) Node[static_cast<uint32_t>(iCapacity)];
    if (pxTree->m_pxNodes == nullptr) {
        delete pxTree;
        return nullptr;
    }
    pxTree->m_iCapacity = iCapacity;
    return pxTree;
}

Tavik_HashedLocalisedText_Tree::~Tavik_HashedLocalisedText_Tree() { delete[] m_pxNodes; }

const Tavik_HashedLocalisedText_Tree::Node* Tavik_HashedLocalisedText_Tree::Find(uint32_t uKey) const {
    // Iterative: hashes added in ascending order make the tree a list as long as the set.
    const Node* pxNode = m_pxRoot;
    while (pxNode != nullptr) {
        if (uKey == pxNode->m_uKey) {
            return pxNode;
        }
        pxNode = uKey < pxNode->m_uKey ? pxNode->m_pxLeft : pxNode->m_pxRight;
    }
    return nullptr;
}

bool Tavik_HashedLocalisedText_Tree::Insert(uint32_t uKey, int32_t iValue) {
    if (m_iNumEntries >= m_iCapacity || m_iNumEntries >= m_iMaxEntries) {
        return false;
    }
    // The entry count is also the index of the next unused node. The block never grows or moves,
    // so the links between nodes stay valid.
    Node* pxNew = &m_pxNodes[m_iNumEntries];
    pxNew->m_uKey = uKey;
    pxNew->m_iValue = iValue;
    pxNew->m_pxLeft = nullptr;
    pxNew->m_pxRight = nullptr;
    // Walks the address of a link rather than a node, so an empty tree needs no special case. With
    // keys 5, 3 and 4 added in turn, 4 goes left at 5, then right at 3, and lands in 3's right
    // link.
    Node** ppxLink = &m_pxRoot;
    while (*ppxLink != nullptr) {
        ppxLink = uKey < (*ppxLink)->m_uKey ? &(*ppxLink)->m_pxLeft : &(*ppxLink)->m_pxRight;
    }
    *ppxLink = pxNew;
    ++m_iNumEntries;
    return true;
}

// ---- The set ------------------------------------------------------------------------------------------

void Tavik_HashedLocalisedText::Initialise() {
    FreeSet();
    Tavik_ChunkLoading_System::SetChunkReader(TAVIK_CHUNK_ID("HTXT"),
                                              &Tavik_RunChunkReader<Tavik_Chunk_HashedLocalisedText>);
}

void Tavik_HashedLocalisedText::Shutdown() { FreeSet(); }

const char16_t* Tavik_HashedLocalisedText::GetString(uint32_t uHash) {
    if (s_pxHashTree == nullptr || s_pwszStrings == nullptr) {
        return nullptr;
    }
    const Tavik_HashedLocalisedText_Tree::Node* pxNode = s_pxHashTree->Find(uHash);
    if (pxNode == nullptr || pxNode->m_iValue < 0 || pxNode->m_iValue >= s_iArraySize) {
        return nullptr;
    }
    return s_pwszStrings[pxNode->m_iValue];
}

bool Tavik_HashedLocalisedText::OwnsText(const char16_t* pwszText) {
    return pwszText != nullptr && s_pcStringBuffer != nullptr && pwszText >= s_pcStringBuffer &&
           pwszText < s_pcStringBuffer + s_uStringBufferUnits;
}

bool Tavik_HashedLocalisedText::AllocateStorage(int32_t iCount, uint32_t uBufferSize) {
    FreeSet();
    if (iCount <= 0) {
        return false;
    }
    s_pwszStrings = new (std::nothrow) const char16_t*[static_cast<uint32_t>(iCount)]();
    s_pxHashTree = Tavik_HashedLocalisedText_Tree::Create(iCount);
    // Rounds bytes up to whole 16-bit units, so 7 bytes give 4 units.
    const uint32_t uUnits = (uBufferSize + 1u) / 2u;
    s_pcStringBuffer = new (std::nothrow) char16_t[uUnits > 0 ? uUnits : 1]();
    if (s_pwszStrings == nullptr || s_pxHashTree == nullptr || s_pcStringBuffer == nullptr) {
        FreeSet();
        return false;
    }
    s_iArraySize = iCount;
    s_uStringBufferUnits = uUnits;
    return true;
}

bool Tavik_HashedLocalisedText::AddString(uint32_t uHash, const char16_t* pwszString) {
    if (s_pxHashTree == nullptr || s_pwszStrings == nullptr || s_pxHashTree->GetNumEntries() >= s_iArraySize) {
        return false;
    }
    // Insert would accept an equal key and hang it to the right, where Find, stopping at the first
    // match, could not reach it.
    if (s_pxHashTree->Find(uHash) != nullptr) {
        return false;
    }
    const int32_t iIndex = s_pxHashTree->GetNumEntries();
    if (!s_pxHashTree->Insert(uHash, iIndex)) {
        return false;
    }
    // Just the pointer is kept, and FreeSet does not delete the string itself, so the text must
    // live as long as the set, as it does inside the set's buffer.
    s_pwszStrings[iIndex] = pwszString;
    return true;
}

// Also runs on a half-built set: deleting null does nothing, and nulling each pointer makes a
// repeated call harmless.
void Tavik_HashedLocalisedText::FreeSet() {
    delete[] s_pcStringBuffer;
    s_pcStringBuffer = nullptr;
    s_uStringBufferUnits = 0;
    delete[] s_pwszStrings;
    s_pwszStrings = nullptr;
    delete s_pxHashTree;
    s_pxHashTree = nullptr;
    s_iArraySize = 0;
}
