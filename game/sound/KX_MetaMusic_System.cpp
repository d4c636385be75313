#include "game/sound/KX_MetaMusic_System.h"

uint32_t KX_MetaMusic_System::GetChunkBufferSize() { return 0; }
void KX_MetaMusic_System::FillInChunkBuffer(uint8_t* /*buffer*/) {}
void KX_MetaMusic_System::InitialiseFromChunkBuffer(Tavik_Chunk_Stream& /*cursor*/) {}
