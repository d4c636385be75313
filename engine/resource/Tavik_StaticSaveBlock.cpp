/*
 * Backs a save block with one aligned allocation and hands out its bytes front to back, keeping
 * used plus free equal to the capacity.
 */
#include "engine/resource/Tavik_StaticSaveBlock.h"

Tavik_StaticSaveBlock::Tavik_StaticSaveBlock(int32_t iCapacity) {
    if (iCapacity > 0) {
        m_pData = static_cast<uint8_t*>(Tavik_Memalign(16, static_cast<size_t>(iCapacity)));
    }
    // Must precede Clear, which copies the capacity into the free count.
    m_iCapacity = m_pData != nullptr ? iCapacity : 0;
    Clear(true);
}

Tavik_StaticSaveBlock::~Tavik_StaticSaveBlock() { Tavik_Free(m_pData); }

uint8_t* Tavik_StaticSaveBlock::GetAccessPointer(int32_t iCount) {
    if (iCount < 0 || iCount > m_iBytesFree) {
        return nullptr;
    }
    uint8_t* pStart = m_pWritePointer;
    m_pWritePointer += iCount;
    m_iBytesFree -= iCount;
    m_iBytesUsed += iCount;
    return pStart;
}
