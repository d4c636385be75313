/*
 * Fills a save block through the derived class's GetAccessPointer, which does the bounds check and
 * moves the counters, so appended bytes, magic and terminator share one all-or-nothing path.
 */
#include "engine/resource/Tavik_ProtoSaveBlock.h"

#include <cstring>

namespace {

constexpr char kMagic[Tavik_ProtoSaveBlock::MAGIC_SIZE + 1] = "Tavik   ";

char FoldCase(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

void Tavik_ProtoSaveBlock::Clear(bool bWriteMagic) {
    // The counters are reset first because AddData reserves from them. Old bytes stay in the
    // buffer, and a capacity below 8 leaves the block empty, without the magic.
    m_pWritePointer = m_pData;
    m_iBytesFree = m_iCapacity;
    m_iBytesUsed = 0;
    if (bWriteMagic) {
        AddData(kMagic, MAGIC_SIZE);
    }
}

bool Tavik_ProtoSaveBlock::AddData(const void* pSource, int32_t iCount) {
    if (iCount < 0 || (iCount > 0 && pSource == nullptr)) {
        return false;
    }
    if (iCount == 0) {
        return true;
    }
    uint8_t* pDestination = GetAccessPointer(iCount);
    if (pDestination == nullptr) {
        return false;
    }
    std::memcpy(pDestination, pSource, static_cast<size_t>(iCount));
    return true;
}

bool Tavik_ProtoSaveBlock::AddTavikTerminator() {
    uint8_t* pDestination = GetAccessPointer(TERMINATOR_SIZE);
    if (pDestination == nullptr) {
        return false;
    }
    std::memset(pDestination, 0, TERMINATOR_SIZE);
    return true;
}

bool Tavik_ProtoSaveBlock::HasMagic() const {
    // Checks the bytes used, not the capacity, since Clear leaves stale bytes behind.
    if (m_pData == nullptr || m_iBytesUsed < static_cast<int32_t>(MAGIC_SIZE)) {
        return false;
    }
    for (uint32_t i = 0; i < MAGIC_SIZE; ++i) {
        if (FoldCase(static_cast<char>(m_pData[i])) != FoldCase(kMagic[i])) {
            return false;
        }
    }
    return true;
}
