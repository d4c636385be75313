#include "engine/resource/Tavik_ChunkLoading_System.h"

Tavik_ProjectChunkParser Tavik_ChunkLoading_System::s_pfnProjectChunkParser = nullptr;

void SetProjectSpecificChunkParser(Tavik_ProjectChunkParser parser) { Tavik_ChunkLoading_System::s_pfnProjectChunkParser = parser; }
