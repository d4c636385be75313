#include "engine/core/Tavik_Handle_List.h"

Tavik_Handle_List::Tavik_Handle_List(int32_t iCapacity) {
    if (iCapacity <= 0) {
        return;
    }
    m_piFreeHandles = static_cast<int32_t*>(Tavik_Malloc(sizeof(int32_t) * static_cast<size_t>(iCapacity)));
    if (m_piFreeHandles == nullptr) {
        return;
    }
    m_iCapacity = iCapacity;
    for (int32_t i = 0; i < iCapacity; ++i) {
        m_piFreeHandles[i] = i;
    }
}

Tavik_Handle_List::~Tavik_Handle_List() { Tavik_Free(m_piFreeHandles); }

int32_t Tavik_Handle_List::GetHandle() {
    if (m_iCountInUse >= m_iCapacity) {
        return -1;
    }
    return m_piFreeHandles[m_iCountInUse++];
}

bool Tavik_Handle_List::IsInUse(int32_t iHandle) const {
    if (iHandle < 0 || iHandle >= m_iCapacity) {
        return false;
    }
    // The handles in use are the first m_iCountInUse entries; a handle is free when it sits behind them.
    for (int32_t i = m_iCountInUse; i < m_iCapacity; ++i) {
        if (m_piFreeHandles[i] == iHandle) {
            return false;
        }
    }
    return true;
}

void Tavik_Handle_List::ReleaseHandle(int32_t iHandle) {
    if (m_iCountInUse == 0 || !IsInUse(iHandle)) {
        return;
    }
    // Keep the free part a set: move the released handle to the boundary, then shrink the used part.
    for (int32_t i = 0; i < m_iCountInUse; ++i) {
        if (m_piFreeHandles[i] == iHandle) {
            m_piFreeHandles[i] = m_piFreeHandles[m_iCountInUse - 1];
            break;
        }
    }
    --m_iCountInUse;
    m_piFreeHandles[m_iCountInUse] = iHandle;
}
