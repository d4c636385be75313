// The game's parser of the chunk types only the game understands.
// Not built yet: a shell with its real name (takes no chunk, so the loader skips them).
#pragma once

#include "engine/core/Tavik_Base.h"

class Tavik_Chunk_File_Stream;

bool KX_ChunkParser(uint8_t* headerBuffer, Tavik_Chunk_File_Stream* stream);
