/*
 * Hands the chunk, header included, to the engine's subtitle reader and returns its answer.
 */
#include "game/core/KX_Chunk_Subtitles.h"

#include "engine/text/Tavik_Chunk_FMVSubtitles.h"

bool KX_Chunk_Subtitles::Process(Tavik_Chunk_Stream& xStream) {
    Tavik_Chunk_FMVSubtitles xReader(m_xHeader);
    return xReader.Process(xStream);
}
