// Objects kept in blocks of a fixed count and addressed by signed integer handles (a block's base plus
// the object's index in it); -1 means none. Blocks are made as they are first needed and live until the
// pool is cleared, so an object's address never changes while its handle is in use.
#pragma once

#include "engine/core/Tavik_Base.h"

#include <new>

#include "engine/core/Tavik_Handle_List.h"

// A block's handle list: the first count entries are the indices in use, the rest are free.
class Tavik_Tracking_Handle_List : public Tavik_Handle_List {
public:
    using Tavik_Handle_List::Tavik_Handle_List;
};

template <typename T>
class Tavik_TrackingHandlePool {
public:
    explicit Tavik_TrackingHandlePool(int32_t iBlockSize) : m_iBlockSize(iBlockSize > 0 ? iBlockSize : 1) {}
    ~Tavik_TrackingHandlePool() { Clear(); }
    Tavik_TrackingHandlePool(const Tavik_TrackingHandlePool&) = delete;
    Tavik_TrackingHandlePool& operator=(const Tavik_TrackingHandlePool&) = delete;

    int32_t GetBlockSize() const { return m_iBlockSize; }

    // A free handle, from the first block with room, or from a new block made the first block; -1 when
    // a new block cannot be allocated. A released handle is the next one its block hands out.
    int32_t AllocateHandle() {
        for (Block* pxBlock = m_pxFirstBlock; pxBlock != nullptr; pxBlock = pxBlock->m_pxNext) {
            const int32_t iIndex = pxBlock->m_xHandles.GetHandle();
            if (iIndex >= 0) {
                return pxBlock->m_iBaseHandle + iIndex;
            }
        }
        Block* pxBlock = MakeBlock();
        if (pxBlock == nullptr) {
            return -1;
        }
        return pxBlock->m_iBaseHandle + pxBlock->m_xHandles.GetHandle();
    }

    // The object of a handle in use, or null.
    T* Lookup(int32_t iHandle) {
        if (iHandle < 0) {
            return nullptr;
        }
        if (iHandle == m_iCachedHandle) {
            return m_pxCachedObject;
        }
        Block* pxBlock = FindBlock(iHandle);
        if (pxBlock == nullptr) {
            return nullptr;
        }
        const int32_t iIndex = iHandle - pxBlock->m_iBaseHandle;
        if (!pxBlock->m_xHandles.IsInUse(iIndex)) {
            return nullptr;
        }
        m_iCachedHandle = iHandle;
        m_pxCachedObject = &pxBlock->m_pxObjects[iIndex];
        return m_pxCachedObject;
    }

    // Hands a handle back; false (and nothing changed) when it was not in use.
    bool ReleaseHandle(int32_t iHandle) {
        if (iHandle == m_iCachedHandle) {
            m_iCachedHandle = -1;
            m_pxCachedObject = nullptr;
        }
        Block* pxBlock = FindBlock(iHandle);
        if (pxBlock == nullptr) {
            return false;
        }
        const int32_t iIndex = iHandle - pxBlock->m_iBaseHandle;
        if (!pxBlock->m_xHandles.IsInUse(iIndex)) {
            return false;
        }
        pxBlock->m_xHandles.ReleaseHandle(iIndex);
        return true;
    }

    bool IsInUse(int32_t iHandle) const {
        const Block* pxBlock = FindBlock(iHandle);
        return pxBlock != nullptr && pxBlock->m_xHandles.IsInUse(iHandle - pxBlock->m_iBaseHandle);
    }

    // Calls fn(object, handle) for every object in use: blocks from the first (newest) to the last,
    // within a block from the last entry in use to the first, so fn may release the object it is given.
    // Stops and returns false when fn returns false.
    template <typename Function>
    bool ForEach(Function&& fn) {
        for (Block* pxBlock = m_pxFirstBlock; pxBlock != nullptr; pxBlock = pxBlock->m_pxNext) {
            for (int32_t iPosition = pxBlock->m_xHandles.GetCountInUse() - 1; iPosition >= 0; --iPosition) {
                const int32_t iIndex = pxBlock->m_xHandles.GetHandleInUse(iPosition);
                if (iIndex < 0) {
                    continue;
                }
                if (!fn(&pxBlock->m_pxObjects[iIndex], pxBlock->m_iBaseHandle + iIndex)) {
                    return false;
                }
            }
        }
        return true;
    }

    int32_t GetCountInUse() const {
        int32_t iCount = 0;
        for (const Block* pxBlock = m_pxFirstBlock; pxBlock != nullptr; pxBlock = pxBlock->m_pxNext) {
            iCount += pxBlock->m_xHandles.GetCountInUse();
        }
        return iCount;
    }

    int32_t GetNumberOfBlocks() const {
        int32_t iCount = 0;
        for (const Block* pxBlock = m_pxFirstBlock; pxBlock != nullptr; pxBlock = pxBlock->m_pxNext) {
            ++iCount;
        }
        return iCount;
    }

    // The base handle of the first block in iteration order (the newest), or -1 without blocks.
    int32_t GetFirstBlockBase() const { return m_pxFirstBlock != nullptr ? m_pxFirstBlock->m_iBaseHandle : -1; }

    // The largest handle in use, or -1.
    int32_t GetLargestHandleInUse() const {
        int32_t iLargest = -1;
        for (const Block* pxBlock = m_pxFirstBlock; pxBlock != nullptr; pxBlock = pxBlock->m_pxNext) {
            for (int32_t iPosition = 0; iPosition < pxBlock->m_xHandles.GetCountInUse(); ++iPosition) {
                const int32_t iHandle = pxBlock->m_iBaseHandle + pxBlock->m_xHandles.GetHandleInUse(iPosition);
                if (iHandle > iLargest) {
                    iLargest = iHandle;
                }
            }
        }
        return iLargest;
    }

    // Frees every block (their objects are destroyed), and every handle with it.
    void Clear() {
        while (m_pxFirstBlock != nullptr) {
            Block* pxNext = m_pxFirstBlock->m_pxNext;
            DestroyBlock(m_pxFirstBlock);
            m_pxFirstBlock = pxNext;
        }
        m_iCachedHandle = -1;
        m_pxCachedObject = nullptr;
    }

private:
    struct Block {
        explicit Block(int32_t iSize) : m_xHandles(iSize) {}
        T* m_pxObjects = nullptr;
        Tavik_Tracking_Handle_List m_xHandles;
        int32_t m_iBaseHandle = 0;
        Block* m_pxNext = nullptr;
    };

    Block* FindBlock(int32_t iHandle) const {
        if (iHandle < 0) {
            return nullptr;
        }
        for (Block* pxBlock = m_pxFirstBlock; pxBlock != nullptr; pxBlock = pxBlock->m_pxNext) {
            if (iHandle >= pxBlock->m_iBaseHandle && iHandle < pxBlock->m_iBaseHandle + m_iBlockSize) {
                return pxBlock;
            }
        }
        return nullptr;
    }

    Block* MakeBlock() {
        // The lowest base from the first handle upwards that no block holds yet; blocks are few, so a
        // rescan per raise is cheap.
        int32_t iBase = m_iFirstHandle;
        for (Block* pxBlock = m_pxFirstBlock; pxBlock != nullptr;) {
            if (pxBlock->m_iBaseHandle == iBase) {
                iBase += m_iBlockSize;
                pxBlock = m_pxFirstBlock;
            } else {
                pxBlock = pxBlock->m_pxNext;
            }
        }
        void* pMemory = Tavik_Malloc(sizeof(Block));
        if (pMemory == nullptr) {
            return nullptr;
        }
        Block* pxBlock = new (pMemory) Block(m_iBlockSize);
        void* pObjects = Tavik_Malloc(sizeof(T) * static_cast<size_t>(m_iBlockSize));
        if (pObjects == nullptr || pxBlock->m_xHandles.GetCapacity() != m_iBlockSize) {
            Tavik_Free(pObjects);
            pxBlock->~Block();
            Tavik_Free(pMemory);
            return nullptr;
        }
        pxBlock->m_pxObjects = static_cast<T*>(pObjects);
        for (int32_t i = 0; i < m_iBlockSize; ++i) {
            new (&pxBlock->m_pxObjects[i]) T();
        }
        pxBlock->m_iBaseHandle = iBase;
        pxBlock->m_pxNext = m_pxFirstBlock;
        m_pxFirstBlock = pxBlock;
        return pxBlock;
    }

    void DestroyBlock(Block* pxBlock) {
        if (pxBlock->m_pxObjects != nullptr) {
            for (int32_t i = 0; i < m_iBlockSize; ++i) {
                pxBlock->m_pxObjects[i].~T();
            }
            Tavik_Free(pxBlock->m_pxObjects);
        }
        pxBlock->~Block();
        Tavik_Free(pxBlock);
    }

    Block* m_pxFirstBlock = nullptr;
    int32_t m_iBlockSize;
    int32_t m_iCachedHandle = -1;
    T* m_pxCachedObject = nullptr;
    int32_t m_iFirstHandle = 0;
};
