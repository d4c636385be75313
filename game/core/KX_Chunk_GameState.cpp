/*
 * Restores and saves the level status held in KX_Game_Core; both Process forms go through
 * TakeStatus, which leaves the status untouched when the version differs.
 */
#include "game/core/KX_Chunk_GameState.h"

#include "engine/resource/Tavik_Chunk_SaveBlock_Stream.h"
#include "game/core/KX_Game_Core.h"

bool KX_Chunk_GameState::TakeStatus(const Tavik_Chunk_Header& xHeader) {
    if (xHeader.GetVersion() != VERSION) {
        return false;
    }
    KX_Game_Core::s_eLevelStatus = static_cast<int32_t>(xHeader.GetExtraWord(0));
    return true;
}

bool KX_Chunk_GameState::Process(Tavik_Chunk_Stream& /*xStream*/) { return TakeStatus(m_xHeader); }

bool KX_Chunk_GameState::Process(const Tavik_Chunk_Header& xHeader, const uint8_t* /*pData*/, uint32_t /*uSize*/) {
    return TakeStatus(xHeader);
}

bool KX_Chunk_GameState::Create(Tavik_ProtoSaveBlock& xBlock) {
    Tavik_Chunk_SaveBlock_Stream xStream(&xBlock);
    bool bOk = xStream.WriteChunk_Start(TAVIK_CHUNK_ID("gmst"), VERSION, 0);
    // The write stands left of the && so that it runs even after an earlier failure; the started
    // chunk is therefore still ended, and bOk remembers the failure.
    bOk = xStream.WriteS32(KX_Game_Core::s_eLevelStatus) && bOk;
    bOk = xStream.WriteS32(-1) && bOk;
    bOk = xStream.WriteChunk_End() && bOk;
    return bOk && !xStream.IsInError();
}
