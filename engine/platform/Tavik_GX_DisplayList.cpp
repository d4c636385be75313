/*
 * Reserves memory for a GPU command list and fills it through a cursor that refuses to run past
 * the end. Initialise sizes and allocates the block, an Iterator set to it takes bytes in from a
 * chunk stream, and Finalize adds the zero padding. The padding rule is written out in both
 * GetReservedSize and Finalize; the two must stay the same, or the padding may no longer fit the
 * room reserved for it.
 */
#include "engine/platform/Tavik_GX_DisplayList.h"

#include <cstring>

#include "engine/platform/Tavik_Wii_MEM2.h"
#include "engine/resource/Tavik_Chunk_Stream.h"

namespace {

constexpr uint32_t kListAlignment = 32;

}  // namespace

// ---- Tavik_GX_DisplayList::Iterator ------------------------------------------------------------------------

void Tavik_GX_DisplayList::Iterator::Set(Tavik_GX_DisplayList& xList) {
    m_pucCursor = static_cast<uint8_t*>(xList.m_pvData);
    m_pucEnd = m_pucCursor != nullptr ? m_pucCursor + xList.m_uSize : nullptr;
}

uint32_t Tavik_GX_DisplayList::Iterator::GetRoomLeft() const {
    return m_pucCursor != nullptr ? static_cast<uint32_t>(m_pucEnd - m_pucCursor) : 0;
}

bool Tavik_GX_DisplayList::Iterator::ReadFromStream(Tavik_Chunk_Stream& xStream, uint32_t uLength) {
    if (uLength == 0) {
        return true;
    }
    if (uLength > GetRoomLeft()) {
        return false;
    }
    if (!xStream.ReadData(m_pucCursor, uLength)) {
        return false;
    }
    m_pucCursor += uLength;
    return true;
}

bool Tavik_GX_DisplayList::Iterator::Finalize(Tavik_GX_DisplayList& xList, bool bPad) {
    if (!bPad) {
        return true;
    }
    const uint8_t* const pucStart = static_cast<const uint8_t*>(xList.m_pvData);
    if (pucStart == nullptr || m_pucCursor == nullptr) {
        return false;
    }
    const uint32_t uOffset = static_cast<uint32_t>(m_pucCursor - pucStart);
    // An offset of 40 gives 32 - 8 = 24 bytes, an offset of 64 a full 32.
    const uint32_t uPadding = kListAlignment - (uOffset % kListAlignment);
    if (uPadding > GetRoomLeft()) {
        return false;
    }
    // Zero is the GPU's no-operation command.
    std::memset(m_pucCursor, 0, uPadding);
    m_pucCursor += uPadding;
    return true;
}

// ---- Tavik_GX_DisplayListBlock -------------------------------------------------------------------------------

uint32_t Tavik_GX_DisplayListBlock::GetReservedSize(uint32_t uSize, bool bPad) {
    if (!bPad) {
        return uSize;
    }
    // Summed in 64 bits so that a size near the top of the range cannot wrap: 0xFFFFFFE0 + 32
    // passes 32 bits and gives 0. A size of 0 with padding still reserves 32 bytes, so 0 here
    // means overflow.
    const uint64_t uPadded = static_cast<uint64_t>(uSize) + (kListAlignment - (uSize % kListAlignment));
    return uPadded > 0xFFFFFFFFu ? 0 : static_cast<uint32_t>(uPadded);
}

bool Tavik_GX_DisplayListBlock::Initialise(uint32_t uSize, bool bPad) {
    Release();
    const uint32_t uReserved = GetReservedSize(uSize, bPad);
    if (uReserved == 0) {
        // Nothing asked for (or a padded size beyond 32 bits): the block stays empty.
        return uSize == 0 && !bPad;
    }
    void* const pvData = Tavik_Wii_MEM2::Allocate(uReserved);
    if (pvData == nullptr) {
        return false;
    }
    m_pvData = pvData;
    m_uSize = uReserved;
    return true;
}

void Tavik_GX_DisplayListBlock::Release() {
    if (m_pvData == nullptr) {
        return;
    }
    Tavik_Wii_MEM2::Free(m_pvData);
    m_pvData = nullptr;
    m_uSize = 0;
}
