#include "game/core/KX_Chunk_GameStats.h"

#include "engine/resource/Tavik_Chunk_Stream.h"
#include "game/core/KX_GameStats.h"

bool KX_Chunk_GameStats::Process(Tavik_Chunk_Stream& xStream) {
    if (m_xHeader.GetVersion() > 0) {
        return false;
    }
    // The block's own version word says how long it is (60 or 64 bytes); at most the block is read.
    uint8_t aucBlock[KX_GameStats::kBlockSize] = {};
    const uint32_t uLeft = xStream.GetChunkBytesLeft();
    const uint32_t uSize = uLeft < sizeof aucBlock ? uLeft : static_cast<uint32_t>(sizeof aucBlock);
    if (!xStream.ReadData(aucBlock, uSize)) {
        return false;
    }
    return KX_GameStats::InitialiseFromChunkBuffer(aucBlock, uSize);
}

bool KX_Chunk_GameStats::Process(const Tavik_Chunk_Header& /*xHeader*/, const uint8_t* pData, uint32_t uSize) {
    KX_GameStats::InitialiseFromChunkBuffer(pData, uSize);
    return true;
}
