/*
 * Writes the music system's running state as one chunk of a save block and hands it back on
 * loading. The layout of the state belongs to the shared music handler, which both directions
 * call.
 */
#include "engine/resource/Tavik_Chunk_MetaMusic_Ingame_State.h"

#include "engine/resource/Tavik_Chunk_Memory_Stream.h"
#include "engine/resource/Tavik_Chunk_SaveBlock_Stream.h"
#include "engine/sound/Tavik_MetaMusic_System.h"

bool Tavik_Chunk_MetaMusic_Ingame_State::Create(Tavik_ProtoSaveBlock& xBlock) {
    Tavik_Chunk_SaveBlock_Stream xStream(&xBlock);
    bool bOk = xStream.WriteChunk_Start(TAVIK_CHUNK_ID("MMUG"), VERSION, 0);
    bOk = bOk && Tavik_MetaMusic_System::s_xHandler.WriteToChunkStream(xStream);
    // The call stands left of the && so that the chunk's end is handled even when the state failed
    // to write.
    bOk = xStream.WriteChunk_End() && bOk;
    return bOk && !xStream.IsInError();
}

bool Tavik_Chunk_MetaMusic_Ingame_State::Process(const Tavik_Chunk_Header& /*xHeader*/, const uint8_t* pData,
                                                 uint32_t uSize) {
    Tavik_Chunk_Memory_Stream xStream(pData, uSize);
    // A short or damaged state leaves the music stopped rather than failing the whole load.
    Tavik_MetaMusic_System::s_xHandler.ReadFromChunkStream(xStream);
    return true;
}
