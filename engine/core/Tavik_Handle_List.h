// A small pool of integer handles 0 .. capacity-1: taking returns a free one (or -1 when all are in
// use), releasing hands it back. The file layer uses one of capacity 2 for its open files.
#pragma once

#include "engine/core/Tavik_Base.h"

class Tavik_Handle_List {
public:
    // The free list starts as 0, 1, ... capacity-1. A capacity the allocator cannot meet leaves an
    // empty list from which every take fails.
    explicit Tavik_Handle_List(int32_t iCapacity);
    ~Tavik_Handle_List();
    Tavik_Handle_List(const Tavik_Handle_List&) = delete;
    Tavik_Handle_List& operator=(const Tavik_Handle_List&) = delete;

    // The next free handle, or -1 when every handle is in use.
    int32_t GetHandle();
    // Hands a handle back. Does nothing for -1, for a handle outside the list, or when no handle is
    // in use, so that a double release cannot hand the same handle out twice.
    void ReleaseHandle(int32_t iHandle);
    // Whether the handle is currently taken.
    bool IsInUse(int32_t iHandle) const;

    // The handles in use are positions 0 .. count-1, in no promised order; a release moves the last of
    // them into the released one's place, so walking from the last position to the first survives
    // releases of the handle just visited. -1 outside the handles in use.
    int32_t GetHandleInUse(int32_t iPosition) const {
        return iPosition >= 0 && iPosition < m_iCountInUse ? m_piFreeHandles[iPosition] : -1;
    }
    int32_t GetCapacity() const { return m_iCapacity; }
    int32_t GetCountInUse() const { return m_iCountInUse; }

private:
    int32_t* m_piFreeHandles = nullptr;
    int32_t m_iCapacity = 0;
    int32_t m_iCountInUse = 0;
};
