/*
 * Ties two chunk tags to the readers that load them and hands the table to the game's chunk
 * parser.
 */
#include "game/ai/KX_AI_ChunkReaders.h"

#include "engine/resource/Tavik_ChunkLoading_System.h"
#include "game/core/KX_ChunkParser.h"
#include "game/ai/KX_Chunk_AI_Locations.h"
#include "game/ai/KX_Chunk_NPCTemplate.h"

namespace {

const KX_GameChunkTag kTags[] = {
    {TAVIK_CHUNK_ID("ailc"), 16, &Tavik_RunChunkReader<KX_Chunk_AI_Locations>},
    {TAVIK_CHUNK_ID("npct"), 20, &Tavik_RunChunkReader<KX_Chunk_NPCTemplate>},  // the header adds the record count
};

}  // namespace

// The count comes from the array size, so a new row needs no change here.
void KX_AI_ChunkReaders::Register() { KX_ChunkParser_RegisterTags(kTags, sizeof kTags / sizeof kTags[0]); }
