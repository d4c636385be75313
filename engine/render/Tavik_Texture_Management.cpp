/*
 * Keeps the registry of textures: a tree from name hash to index and name, a handle list that
 * gives out the indices, and arrays of load state and flags addressed by index. A new name gets a
 * node and an index at once and reaches the platform loader later, when LoadTextures walks the
 * tree. Initialise has to run first, since registration fails without the tree and the handle
 * list. The reset group current when a batch loads decides how long its textures live, so code
 * that switches groups loads the pending ones before and after the switch.
 */
#include "engine/render/Tavik_Texture_Management.h"

#include <new>

#include "engine/core/Tavik_GetHashID.h"
#include "engine/core/Tavik_Handle_List.h"
#include "engine/core/Tavik_Thread_System.h"
#include "engine/render/Tavik_Chunk_ResourceFile.h"
#include "engine/render/Tavik_ConsoleResource_Store.h"
#include "engine/render/Tavik_Chunk_ResourceFileList.h"
#include "engine/render/Tavik_Chunk_TextureFlags.h"
#include "engine/render/Tavik_Chunk_TextureNames.h"
#include "engine/resource/Tavik_ChunkLoading_System.h"

// The name tree: an unbalanced binary search tree on the hash (smaller to the left), one node per hash.
// While a traversal runs it is busy: removals wait in a queue until the traversal ends, and insertions
// are refused.
class Tavik_TextureTree {
public:
    // Data pointers handed out by Find and Insert stay valid until that hash is removed, because
    // Remove relinks nodes and does not copy their contents.
    struct Node {
        uint32_t uHash = 0;
        Tavik_TextureTreeData xData;
        Node* pxLeft = nullptr;
        Node* pxRight = nullptr;
    };
    using Callback = bool (*)(uint32_t uHash, Tavik_TextureTreeData& xData, void* pParam);

    ~Tavik_TextureTree() {
        Free(m_pxRoot);
        Tavik_Free(m_puQueuedRemovals);
    }

    Tavik_TextureTreeData* Find(uint32_t uHash) {
        for (Node* pxNode = m_pxRoot; pxNode != nullptr;) {
            if (uHash == pxNode->uHash) {
                return &pxNode->xData;
            }
            pxNode = uHash < pxNode->uHash ? pxNode->pxLeft : pxNode->pxRight;
        }
        return nullptr;
    }

    // A new zeroed node for the hash, or null when the hash is present, the tree is busy or memory ran out.
    Tavik_TextureTreeData* Insert(uint32_t uHash) {
        if (m_bBusy) {
            return nullptr;
        }
        // Walking by the address of the link makes an empty tree and a missing child the same
        // case: the new node is a leaf written into the null link that ended the search.
        Node** ppxLink = &m_pxRoot;
        while (*ppxLink != nullptr) {
            if (uHash == (*ppxLink)->uHash) {
                return nullptr;
            }
            ppxLink = uHash < (*ppxLink)->uHash ? &(*ppxLink)->pxLeft : &(*ppxLink)->pxRight;
        }
        Node* pxNode = new (std::nothrow) Node;
        if (pxNode == nullptr) {
            return nullptr;
        }
        pxNode->uHash = uHash;
        *ppxLink = pxNode;
        ++m_uNodeCount;
        return &pxNode->xData;
    }

    // Does nothing when the hash is absent, so a hash queued twice during a traversal is harmless
    // the second time. While the tree is busy the node stays linked and can still be found.
    void Remove(uint32_t uHash) {
        if (m_bBusy) {
            Queue(uHash);
            return;
        }
        Node** ppxLink = &m_pxRoot;
        while (*ppxLink != nullptr && (*ppxLink)->uHash != uHash) {
            ppxLink = uHash < (*ppxLink)->uHash ? &(*ppxLink)->pxLeft : &(*ppxLink)->pxRight;
        }
        Node* pxNode = *ppxLink;
        if (pxNode == nullptr) {
            return;
        }
        if (pxNode->pxLeft == nullptr) {
            *ppxLink = pxNode->pxRight;
        } else if (pxNode->pxRight == nullptr) {
            *ppxLink = pxNode->pxLeft;
        } else {
            // The smallest node of the right subtree takes the removed node's place.
            Node** ppxSuccessor = &pxNode->pxRight;
            while ((*ppxSuccessor)->pxLeft != nullptr) {
                ppxSuccessor = &(*ppxSuccessor)->pxLeft;
            }
            // Example: removing 50 with children 30 and 70, where 70 has the left child 60: 70's
            // left link takes over 60's right child, then 60 adopts 30 and 70 and moves into 50's
            // link.
            Node* pxSuccessor = *ppxSuccessor;
            *ppxSuccessor = pxSuccessor->pxRight;
            pxSuccessor->pxLeft = pxNode->pxLeft;
            // When the successor is the removed node's own right child, the unlinking above has
            // just rewritten pxNode->pxRight. Read before that, it would make the successor point
            // to itself.
            pxSuccessor->pxRight = pxNode->pxRight;
            *ppxLink = pxSuccessor;
        }
        delete pxNode;
        --m_uNodeCount;
    }

    // Left subtree, right subtree, then the node; stops as soon as a callback answers false.
    void Traverse(Callback pfnCallback, void* pParam) {
        // Saved so that a nested traversal leaves the tree busy for the outer one; the queue is
        // worked off when the outermost traversal ends.
        const bool bWasBusy = m_bBusy;
        m_bBusy = true;
        Visit(m_pxRoot, pfnCallback, pParam);
        m_bBusy = bWasBusy;
        if (!m_bBusy) {
            // The tree is no longer busy here, so these calls unlink at once and do not add to the
            // queue being read.
            for (uint32_t uIndex = 0; uIndex < m_uQueuedCount; ++uIndex) {
                Remove(m_puQueuedRemovals[uIndex]);
            }
            m_uQueuedCount = 0;
        }
    }

    bool IsBusy() const { return m_bBusy; }
    uint32_t GetNodeCount() const { return m_uNodeCount; }

private:
    static void Free(Node* pxNode) {
        if (pxNode != nullptr) {
            Free(pxNode->pxLeft);
            Free(pxNode->pxRight);
            delete pxNode;
        }
    }

    static bool Visit(Node* pxNode, Callback pfnCallback, void* pParam) {
        if (pxNode == nullptr) {
            return true;
        }
        // One false answer short-circuits every level up to the root, so no further callback runs,
        // not even for the parents of that node.
        return Visit(pxNode->pxLeft, pfnCallback, pParam) && Visit(pxNode->pxRight, pfnCallback, pParam) &&
               pfnCallback(pxNode->uHash, pxNode->xData, pParam);
    }

    // The queue grows to the node count, which bounds the removals one traversal can ask for.
    void Queue(uint32_t uHash) {
        if (m_uQueuedCount == m_uQueueCapacity) {
            // Example: with 5 nodes and no queue yet, the first removal makes room for 5. If
            // hashes are queued repeatedly and those 5 places are used up, the capacity becomes 6.
            const uint32_t uCapacity = m_uNodeCount > m_uQueueCapacity ? m_uNodeCount : m_uQueueCapacity + 1;
            auto* puGrown = static_cast<uint32_t*>(Tavik_Malloc(uCapacity * sizeof(uint32_t)));
            if (puGrown == nullptr) {
                return;
            }
            for (uint32_t uIndex = 0; uIndex < m_uQueuedCount; ++uIndex) {
                puGrown[uIndex] = m_puQueuedRemovals[uIndex];
            }
            Tavik_Free(m_puQueuedRemovals);
            m_puQueuedRemovals = puGrown;
            m_uQueueCapacity = uCapacity;
        }
        m_puQueuedRemovals[m_uQueuedCount++] = uHash;
    }

    Node* m_pxRoot = nullptr;
    uint32_t m_uNodeCount = 0;
    bool m_bBusy = false;
    uint32_t* m_puQueuedRemovals = nullptr;
    uint32_t m_uQueuedCount = 0;
    uint32_t m_uQueueCapacity = 0;
};

Tavik_Mutex Tavik_Texture_Management::s_xMutex;
int64_t Tavik_Texture_Management::s_iMutexOwner = -1;
int32_t Tavik_Texture_Management::s_iMutexCount = 0;
int32_t Tavik_Texture_Management::Loaded[MAX_TEXTURES];
uint32_t Tavik_Texture_Management::TextureFlags[MAX_TEXTURES];
Tavik_TextureTree* Tavik_Texture_Management::s_pxTextureTree = nullptr;
Tavik_Handle_List* Tavik_Texture_Management::s_pxTextureHandleList = nullptr;
int32_t Tavik_Texture_Management::NumberOfTextures = 0;
bool Tavik_Texture_Management::s_bTexturesAddedSinceLastLoad = false;
int32_t* Tavik_Texture_Management::ConversionList = nullptr;
int32_t Tavik_Texture_Management::ConversionListSize = 0;
uint32_t Tavik_Texture_Management::s_uCurResetGroup = Tavik_Texture_Management::INITIAL_RESET_GROUP;
int32_t Tavik_Texture_Management::s_iLastAddedTextureID = -1;
Tavik_TextureTreeData* Tavik_Texture_Management::s_pxFoundData = nullptr;

namespace {

// Holds the texture lock for one scope.
class TextureLock {
public:
    TextureLock() { Tavik_Texture_Management::Lock(); }
    ~TextureLock() { Tavik_Texture_Management::Unlock(); }
    TextureLock(const TextureLock&) = delete;
    TextureLock& operator=(const TextureLock&) = delete;
};

bool IsValidIndex(int32_t iIndex) { return iIndex >= 0 && iIndex < Tavik_Texture_Management::MAX_TEXTURES; }

// The data of a registered index, found by walking the tree (there is no index table).
Tavik_TextureTreeData* FindDataOfIndex(int32_t iIndex) {
    // Cleared first because the callback writes the pointer on a hit alone, and a stale one would
    // look like a match. The result passes through a shared static, so the callers hold the
    // texture lock.
    Tavik_Texture_Management::s_pxFoundData = nullptr;
    if (Tavik_Texture_Management::s_pxTextureTree != nullptr) {
        Tavik_Texture_Management::s_pxTextureTree->Traverse(Tavik_Texture_Management::GetTextureTreeDataCallback,
                                                            &iIndex);
    }
    return Tavik_Texture_Management::s_pxFoundData;
}

bool LoadTexturesVisitor(uint32_t uHash, Tavik_TextureTreeData& xData, void* /*pParam*/) {
    return Tavik_Texture_Management::LoadTexturesCallback(uHash, xData);
}

}  // namespace

// The owning thread enters again by counting, which lets Reset hold the lock while DestroyTexture
// takes it too. Another thread fails the owner test and waits at the mutex.
void Tavik_Texture_Management::Lock() {
    const Tavik_ThreadID iCaller = Tavik_Thread_System::Platform_GetCurrentThreadID();
    if (s_iMutexOwner == iCaller && s_iMutexCount > 0) {
        ++s_iMutexCount;
        return;
    }
    s_xMutex.Platform_Lock();
    s_iMutexOwner = iCaller;
    s_iMutexCount = 1;
}

void Tavik_Texture_Management::Unlock() {
    if (s_iMutexCount <= 0) {
        return;
    }
    if (--s_iMutexCount == 0) {
        // The owner is cleared while the mutex is still held; after the release another thread may
        // already have recorded itself here.
        s_iMutexOwner = Tavik_Thread_System::Platform_GetInvalidThreadID();
        s_xMutex.Platform_Unlock();
    }
}

// Can be called again: the old tree, handle list and conversion list are released first and every
// index goes back to free. The chunk readers are in place before the two platform hooks run.
void Tavik_Texture_Management::Initialise() {
    delete s_pxTextureTree;
    delete s_pxTextureHandleList;
    s_pxTextureTree = new (std::nothrow) Tavik_TextureTree;
    s_pxTextureHandleList = new (std::nothrow) Tavik_Handle_List(MAX_TEXTURES);
    NumberOfTextures = 0;
    Tavik_Free(ConversionList);
    ConversionList = nullptr;
    ConversionListSize = 0;
    s_uCurResetGroup = INITIAL_RESET_GROUP;
    s_iLastAddedTextureID = -1;
    s_bTexturesAddedSinceLastLoad = false;
    for (int32_t iIndex = 0; iIndex < MAX_TEXTURES; ++iIndex) {
        Loaded[iIndex] = LOAD_STATE_FREE;
        TextureFlags[iIndex] = 0;
    }
    using Loader = Tavik_ChunkLoading_System;
    Loader::SetChunkReader(TAVIK_CHUNK_ID("RSCF"), &Tavik_RunChunkReader<Tavik_Chunk_ResourceFile>);
    Loader::SetChunkReader(TAVIK_CHUNK_ID("RSFL"), &Tavik_RunChunkReader<Tavik_Chunk_ResourceFileList>);
    Loader::SetChunkReader(TAVIK_CHUNK_ID("TEXT"), &Tavik_RunChunkReader<Tavik_Chunk_TextureNames>);
    Loader::SetChunkReader(TAVIK_CHUNK_ID("TXFL"), &Tavik_RunChunkReader<Tavik_Chunk_TextureFlags>);
    Platform_Initialise();
    PlatformProject_Initialise();
}

int32_t Tavik_Texture_Management::AddTextureWithResetGroup(const char* pszName, uint32_t uGroup, bool* pbNew) {
    if (pszName == nullptr || pszName[0] == '\0') {
        return -1;
    }
    TextureLock xLock;
    // Example: with group 3 current, a call for group 1 loads what is pending under 3, switches to
    // 1, registers and loads the new texture, then returns to 3. When the groups are equal, both
    // loads are skipped.
    const uint32_t uOldGroup = s_uCurResetGroup;
    if (uGroup != s_uCurResetGroup) {
        // What was registered so far loads under the old group.
        LoadTextures();
        s_uCurResetGroup = uGroup;
    }
    const uint32_t uHash = Tavik_GetHashID_IgnoreExtension(pszName);
    int32_t iIndex = uHash != 0 ? GetIndexFromHashID(uHash) : -1;
    // Tells whether the name was unknown at this point, so it is also true when the registration
    // below fails and the result is -1.
    if (pbNew != nullptr) {
        *pbNew = iIndex == -1;
    }
    if (iIndex == -1 && NumberOfTextures < MAX_TEXTURES && s_pxTextureTree != nullptr &&
        s_pxTextureHandleList != nullptr) {
        // The node comes before the handle, so a refused insertion uses up no index. If the handle
        // or the copy of the name fails, the node is taken out again and no entry without an index
        // stays in the tree.
        Tavik_TextureTreeData* pxData = s_pxTextureTree->Insert(uHash);
        if (pxData != nullptr) {
            iIndex = s_pxTextureHandleList->GetHandle();
            if (iIndex < 0 || !pxData->m_xName.Set(pszName)) {
                s_pxTextureHandleList->ReleaseHandle(iIndex);
                s_pxTextureTree->Remove(uHash);
                iIndex = -1;
            } else {
                pxData->m_iIndex = iIndex;
                pxData->m_uHash = uHash;
                ++NumberOfTextures;
                Loaded[iIndex] = LOAD_STATE_REGISTERED;
                TextureFlags[iIndex] = 0;
                s_bTexturesAddedSinceLastLoad = true;
                s_iLastAddedTextureID = iIndex;
            }
        }
    }
    if (s_uCurResetGroup != uOldGroup) {
        // The new texture loads at once, under its own group.
        LoadTextures();
        s_uCurResetGroup = uOldGroup;
    }
    return iIndex;
}

// Passing the current group means no switch, so nothing loads here. A failed registration stores
// -1 in the list, and two file entries naming the same texture store the same index.
int32_t Tavik_Texture_Management::AddTexture(const char* pszName, int32_t iFileIndex) {
    TextureLock xLock;
    const int32_t iIndex = AddTextureWithResetGroup(pszName, s_uCurResetGroup, nullptr);
    // The file's numbering comes from outside data: an entry beyond the list is not written.
    if (ConversionList != nullptr && iFileIndex >= 0 && iFileIndex < ConversionListSize) {
        ConversionList[iFileIndex] = iIndex;
    }
    return iIndex;
}

// Each batch passes every node on, since the load state is not tested here. The true answer keeps
// the traversal going.
bool Tavik_Texture_Management::LoadTexturesCallback(uint32_t /*uHash*/, Tavik_TextureTreeData& xData) {
    Platform_LoadTexture(xData.m_xName, xData.m_iIndex);
    return true;
}

bool Tavik_Texture_Management::GetTextureTreeDataCallback(uint32_t /*uHash*/, Tavik_TextureTreeData& xData,
                                                          void* pParam) {
    if (xData.m_iIndex == *static_cast<const int32_t*>(pParam)) {
        s_pxFoundData = &xData;
        return false;
    }
    return true;
}

void Tavik_Texture_Management::LoadTextures() {
    TextureLock xLock;
    if (!s_bTexturesAddedSinceLastLoad || s_pxTextureTree == nullptr) {
        return;
    }
    // Cleared before the walk, so a LoadTextures call made from within a load returns at once and
    // does not start a nested walk.
    s_bTexturesAddedSinceLastLoad = false;
    s_pxTextureTree->Traverse(LoadTexturesVisitor, nullptr);
}

bool Tavik_Texture_Management::LoadTavikFileUsingResetGroup(const char* pszFileName, uint32_t uGroup) {
    const uint32_t uRemembered = s_uCurResetGroup;
    // Pending textures load before the switch, or they would take the file's group: ones meant for
    // group 3 would outlive Reset if the file were loaded under group 1.
    if (uGroup != s_uCurResetGroup) {
        LoadTextures();
        s_uCurResetGroup = uGroup;
    }
    const bool bResult = Tavik_ChunkLoading_System::LoadTavikFile(pszFileName, nullptr);
    if (s_uCurResetGroup != uRemembered) {
        // Everything the file registered loads under its group.
        LoadTextures();
        s_uCurResetGroup = uRemembered;
    }
    return bResult;
}

void Tavik_Texture_Management::DestroyTexture(int32_t iIndex) {
    TextureLock xLock;
    if (s_pxTextureTree == nullptr || !IsValidIndex(iIndex)) {
        return;
    }
    const Tavik_TextureTreeData* pxData = FindDataOfIndex(iIndex);
    if (pxData == nullptr) {
        return;
    }
    // Copied out because the tree owns pxData: Remove may delete the node, and the pointer must
    // not be read after that.
    const uint32_t uHash = pxData->m_uHash;
    Platform_DestroyTexture(iIndex);
    Loaded[iIndex] = LOAD_STATE_FREE;
    s_pxTextureTree->Remove(uHash);
    if (s_pxTextureHandleList != nullptr) {
        s_pxTextureHandleList->ReleaseHandle(iIndex);
    }
    if (s_iLastAddedTextureID == iIndex) {
        s_iLastAddedTextureID = -1;
    }
    --NumberOfTextures;
}

void Tavik_Texture_Management::Reset() {
    TextureLock xLock;
    for (int32_t iIndex = 0; iIndex < MAX_TEXTURES; ++iIndex) {
        // State 1 (the permanent group) and -1 (free) are passed over. A texture still at 0 has no
        // group recorded in its state, so it goes as well. Walking the indices and not the tree
        // means the removals need not wait for a traversal to end.
        if (Loaded[iIndex] == LOAD_STATE_REGISTERED || Loaded[iIndex] >= 2) {
            DestroyTexture(iIndex);
        }
    }
    Tavik_Free(ConversionList);
    ConversionList = nullptr;
    ConversionListSize = 0;
    // What this system's resource-file reader kept for the renderers goes with the level.
    Tavik_ConsoleResource_Store::Reset();
    Platform_Reset();
}

void Tavik_Texture_Management::Shutdown() {
    TextureLock xLock;
    // Permanent textures go too, and unregistered indices are ignored. DestroyTexture finds its
    // entry through the tree, so the tree and the handle list are deleted after this loop.
    for (int32_t iIndex = 0; iIndex < MAX_TEXTURES; ++iIndex) {
        DestroyTexture(iIndex);
    }
    NumberOfTextures = 0;
    delete s_pxTextureTree;
    s_pxTextureTree = nullptr;
    delete s_pxTextureHandleList;
    s_pxTextureHandleList = nullptr;
    Tavik_Free(ConversionList);
    ConversionList = nullptr;
    ConversionListSize = 0;
    Tavik_ConsoleResource_Store::Shutdown();
    Platform_Shutdown();
}

void Tavik_Texture_Management::NewConversionList(int32_t iCount) {
    TextureLock xLock;
    Tavik_Free(ConversionList);
    ConversionList = nullptr;
    ConversionListSize = 0;
    if (iCount <= 0) {
        return;
    }
    ConversionList = static_cast<int32_t*>(Tavik_Malloc(static_cast<size_t>(iCount) * sizeof(int32_t)));
    if (ConversionList == nullptr) {
        return;
    }
    // Entries the file never fills read as no texture rather than as whatever the heap held.
    for (int32_t iEntry = 0; iEntry < iCount; ++iEntry) {
        ConversionList[iEntry] = -1;
    }
    // Set last, so the early returns above leave a size of 0 and a null list, which AddTexture and
    // ConvertIndex both treat as no list.
    ConversionListSize = iCount;
}

// The two kinds of miss differ: in a list of 4 whose entry 2 was never filled, number 2 gives -1
// and number 4 gives 0.
int32_t Tavik_Texture_Management::ConvertIndex(int32_t iFileIndex) {
    if (ConversionList == nullptr || iFileIndex < 0 || iFileIndex >= ConversionListSize) {
        return 0;
    }
    return ConversionList[iFileIndex];
}

int32_t Tavik_Texture_Management::GetIndexFromHashID(uint32_t uHash) {
    // Hash 0 stands for no texture, matching the 0 that GetHashIDFromIndex gives for index -1.
    if (uHash == 0 || s_pxTextureTree == nullptr) {
        return -1;
    }
    const Tavik_TextureTreeData* pxData = s_pxTextureTree->Find(uHash);
    return pxData != nullptr ? pxData->m_iIndex : -1;
}

uint32_t Tavik_Texture_Management::GetHashIDFromIndex(int32_t iIndex) {
    if (iIndex == -1) {
        return 0;
    }
    // The search by index can visit every node, while a lookup by hash follows a single path down
    // the tree.
    TextureLock xLock;
    const Tavik_TextureTreeData* pxData = FindDataOfIndex(iIndex);
    return pxData != nullptr ? Tavik_GetHashID_IgnoreExtension(pxData->m_xName.GetText()) : 0;
}
