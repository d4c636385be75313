/*
 * Answers false for every chunk and leaves the stream where it was.
 */
#include "engine/render/Tavik_Chunk_LightVisibilities.h"

bool Tavik_Chunk_LightVisibilities::Process(Tavik_Chunk_Stream& /*xStream*/) const { return false; }
