/*
 * Connects four kinds of level chunk to the classes that read them: a constant table pairs each
 * chunk id with its reader, and registration hands that table to the chunk parser.
 */
#include "game/core/KX_Core_ChunkReaders.h"

#include "engine/resource/Tavik_ChunkLoading_System.h"
#include "game/core/KX_ChunkParser.h"
#include "game/core/KX_Chunk_GameState.h"
#include "game/core/KX_Chunk_GameStats.h"
#include "game/core/KX_Chunk_PlayerSetup.h"
#include "game/core/KX_Chunk_Subtitles.h"

namespace {

const KX_GameChunkTag kTags[] = {
    {TAVIK_CHUNK_ID("plrd"), 20, &Tavik_RunChunkReader<KX_Chunk_PlayerSetup>},  // the header adds the player id
    {TAVIK_CHUNK_ID("gsts"), 16, &Tavik_RunChunkReader<KX_Chunk_GameStats>},
    {TAVIK_CHUNK_ID("subt"), 16, &Tavik_RunChunkReader<KX_Chunk_Subtitles>},
    {TAVIK_CHUNK_ID("gmst"), 24, &Tavik_RunChunkReader<KX_Chunk_GameState>},  // the header adds the level status
};

}  // namespace

// The row count is computed from the table, so a new row needs no other change.
void KX_Core_ChunkReaders::Register() { KX_ChunkParser_RegisterTags(kTags, sizeof kTags / sizeof kTags[0]); }
