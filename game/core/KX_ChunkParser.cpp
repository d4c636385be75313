#include "game/core/KX_ChunkParser.h"

bool KX_ChunkParser(uint8_t* /*headerBuffer*/, Tavik_Chunk_File_Stream* /*stream*/) { return false; }
