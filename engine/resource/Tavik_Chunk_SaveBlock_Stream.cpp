/*
 * Appends chunk data to a save block and overwrites bytes already in it. The position is the
 * block's used byte count, so an offset noted at a chunk's start can later be given to RawWriteAt.
 */
#include "engine/resource/Tavik_Chunk_SaveBlock_Stream.h"

#include <cstring>

#include "engine/resource/Tavik_ProtoSaveBlock.h"

uint32_t Tavik_Chunk_SaveBlock_Stream::GetPosition() const {
    return m_pxBlock != nullptr ? static_cast<uint32_t>(m_pxBlock->GetBytesUsed()) : 0;
}

uint32_t Tavik_Chunk_SaveBlock_Stream::RawRead(uint32_t /*uCount*/, void* /*pDestination*/) { return 0; }

uint32_t Tavik_Chunk_SaveBlock_Stream::RawSkip(uint32_t /*uCount*/) { return 0; }

uint32_t Tavik_Chunk_SaveBlock_Stream::RawWrite(uint32_t uCount, const void* pSource) {
    // AddData takes a signed count, which a larger value would turn negative.
    if (m_pxBlock == nullptr || uCount > 0x7FFFFFFFu) {
        return 0;
    }
    return m_pxBlock->AddData(pSource, static_cast<int32_t>(uCount)) ? uCount : 0;
}

uint32_t Tavik_Chunk_SaveBlock_Stream::RawWriteAt(uint32_t uCount, const void* pSource, uint32_t uPosition) {
    if (m_pxBlock == nullptr) {
        return 0;
    }
    // Summed in 64 bits so it cannot wrap; an overwrite may reach the used end but never extend
    // it.
    const uint64_t uEnd = static_cast<uint64_t>(uPosition) + uCount;
    if (uEnd > static_cast<uint64_t>(m_pxBlock->GetBytesUsed())) {
        return 0;
    }
    std::memcpy(m_pxBlock->GetData() + uPosition, pSource, uCount);
    return uCount;
}
