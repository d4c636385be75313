/*
 * Declines every chunk without reading from the stream.
 */
#include "engine/render/Tavik_Chunk_MaterialNames.h"

bool Tavik_Chunk_MaterialNames::Process(Tavik_Chunk_Stream& /*xStream*/) { return false; }
