/*
 * Ties the "vtrk" chunk tag to the reader for KX_Chunk_VehicleTrack, and passes that table to the
 * game's chunk parser on Register.
 */
#include "game/vehicles/KX_Vehicle_ChunkReaders.h"

#include "engine/resource/Tavik_ChunkLoading_System.h"
#include "game/core/KX_ChunkParser.h"
#include "game/vehicles/KX_Chunk_VehicleTrack.h"

namespace {

const KX_GameChunkTag kTags[] = {
    {TAVIK_CHUNK_ID("vtrk"), 16, &Tavik_RunChunkReader<KX_Chunk_VehicleTrack>},
};

}  // namespace

void KX_Vehicle_ChunkReaders::Register() { KX_ChunkParser_RegisterTags(kTags, sizeof kTags / sizeof kTags[0]); }
