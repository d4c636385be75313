/*
 * Frames the music rules' state as one checkpoint chunk. KX_MetaMusic_System decides the size and
 * layout of the bytes; Create asks for both and writes them, and Process hands a chunk's data to
 * it as a stream.
 */
#include "game/sound/KX_Chunk_MetaMusic_InGameState.h"

#include <new>

#include "engine/resource/Tavik_Chunk_Memory_Stream.h"
#include "engine/resource/Tavik_ProtoSaveBlock.h"
#include "engine/resource/Tavik_Chunk_SaveBlock_Stream.h"
#include "game/sound/KX_MetaMusic_System.h"

bool KX_Chunk_MetaMusic_InGameState::Process(const Tavik_Chunk_Header& /*xHeader*/, const uint8_t* pData,
                                             uint32_t uSize) {
    Tavik_Chunk_Memory_Stream xCursor(pData, uSize);
    KX_MetaMusic_System::InitialiseFromChunkBuffer(xCursor);
    return true;
}

bool KX_Chunk_MetaMusic_InGameState::Create(Tavik_ProtoSaveBlock& xBlock) {
    const uint32_t uStateSize = KX_MetaMusic_System::GetChunkBufferSize();
    Tavik_Chunk_SaveBlock_Stream xStream(&xBlock);
    bool bOk = xStream.WriteChunk_Start(TAVIK_CHUNK_ID("kxmm"), VERSION, 0);
    if (bOk && uStateSize > 0) {
        // Zero-filled, and nothrow so that a failed allocation is reported as false.
        uint8_t* pState = new (std::nothrow) uint8_t[uStateSize]();
        if (pState == nullptr) {
            return false;
        }
        KX_MetaMusic_System::FillInChunkBuffer(pState);
        bOk = xStream.WriteData(pState, uStateSize);
        delete[] pState;
    }
    // WriteChunk_End stands left of && so that it runs even after a failed write.
    bOk = xStream.WriteChunk_End() && bOk;
    return bOk && !xStream.IsInError();
}
