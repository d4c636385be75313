/*
 * Accepts the chunk without touching the stream and reports success.
 */
#include "engine/render/Tavik_Chunk_ResourceFileList.h"

bool Tavik_Chunk_ResourceFileList::Process(Tavik_Chunk_Stream& /*xStream*/) { return true; }
