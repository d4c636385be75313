// Loads resource files chunk by chunk.
// Not built yet: a shell with its real name, so start-up, reset, shutdown and the frame order run.
#pragma once

#include "engine/core/Tavik_Base.h"

class Tavik_Chunk_File_Stream;

// The game's parser for chunk tags the engine does not know: the header buffer holds the tag already
// read; returns whether it took the chunk.
using Tavik_ProjectChunkParser = bool (*)(uint8_t* headerBuffer, Tavik_Chunk_File_Stream* stream);

class Tavik_ChunkLoading_System {
public:
    static Tavik_ProjectChunkParser s_pfnProjectChunkParser;
};

void SetProjectSpecificChunkParser(Tavik_ProjectChunkParser parser);
