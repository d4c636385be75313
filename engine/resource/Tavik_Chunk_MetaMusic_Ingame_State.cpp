#include "engine/resource/Tavik_Chunk_MetaMusic_Ingame_State.h"

#include "engine/resource/Tavik_Chunk_Memory_Stream.h"
#include "engine/resource/Tavik_Chunk_SaveBlock_Stream.h"

bool Tavik_Chunk_MetaMusic_Ingame_State::Create(Tavik_ProtoSaveBlock& xBlock) {
    Tavik_Chunk_SaveBlock_Stream xStream(&xBlock);
    bool bOk = xStream.WriteChunk_Start(TAVIK_CHUNK_ID("MMUG"), VERSION, 0);
    // The music handler writes its state here (WriteToChunkStream) once the music system is built.
    bOk = xStream.WriteChunk_End() && bOk;
    return bOk && !xStream.IsInError();
}

bool Tavik_Chunk_MetaMusic_Ingame_State::Process(const Tavik_Chunk_Header& /*xHeader*/, const uint8_t* pData,
                                                 uint32_t uSize) {
    Tavik_Chunk_Memory_Stream xStream(pData, uSize);
    // The music handler reads its state from the stream (ReadFromChunkStream) once the music system is built.
    (void)xStream;
    return true;
}
