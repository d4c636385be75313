/*
 * Ties the hmap chunk tag to its map reader through a static table, whose length Register computes
 * from its size.
 */
#include "game/hud/KX_HUD_ChunkReaders.h"

#include "engine/resource/Tavik_ChunkLoading_System.h"
#include "game/core/KX_ChunkParser.h"
#include "game/hud/KX_Chunk_HUDMap.h"

namespace {

const KX_GameChunkTag kTags[] = {
    {TAVIK_CHUNK_ID("hmap"), 16, &Tavik_RunChunkReader<KX_Chunk_HUDMap>},
};

}  // namespace

void KX_HUD_ChunkReaders::Register() { KX_ChunkParser_RegisterTags(kTags, sizeof kTags / sizeof kTags[0]); }
