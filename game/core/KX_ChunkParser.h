// The game's parser of the chunk types only the game understands: the loader hands it every tag the
// engine does not know, with only the id read.
#pragma once

#include "engine/core/Tavik_Base.h"

class Tavik_Chunk_File_Stream;
class Tavik_Chunk_Header;

// True when the tag is one of the game's (its header was read and its reader ran, whatever the reader
// answered); false, with nothing read, for any other tag, which the loader then skips.
bool KX_ChunkParser(Tavik_Chunk_Header* pxHeader, Tavik_Chunk_File_Stream* pxStream);
