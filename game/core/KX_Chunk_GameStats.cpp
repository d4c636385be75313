#include "game/core/KX_Chunk_GameStats.h"

#include "engine/resource/Tavik_Chunk_Stream.h"
#include "game/core/KX_GameStats.h"

bool KX_Chunk_GameStats::Process(Tavik_Chunk_Stream& xStream) {
    if (m_xHeader.GetVersion() > 0) {
        return false;
    }
    uint8_t aucBlock[KX_GameStats::kBlockSize];
    if (!xStream.ReadData(aucBlock, sizeof aucBlock)) {
        return false;
    }
    return KX_GameStats::InitialiseFromChunkBuffer(aucBlock, sizeof aucBlock);
}

bool KX_Chunk_GameStats::Process(const Tavik_Chunk_Header& /*xHeader*/, const uint8_t* pData, uint32_t uSize) {
    return KX_GameStats::InitialiseFromChunkBuffer(pData, uSize);
}
