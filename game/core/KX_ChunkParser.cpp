#include "game/core/KX_ChunkParser.h"

#include "engine/resource/Tavik_ChunkLoading_System.h"
#include "engine/resource/Tavik_Chunk_File_Stream.h"
#include "game/ai/KX_Chunk_AI_Locations.h"
#include "game/core/KX_Chunk_GameState.h"
#include "game/core/KX_Chunk_GameStats.h"
#include "game/hud/KX_Chunk_HUDMap.h"
#include "game/ai/KX_Chunk_NPCTemplate.h"
#include "game/core/KX_Chunk_PlayerSetup.h"
#include "game/core/KX_Chunk_Subtitles.h"
#include "game/vehicles/KX_Chunk_VehicleTrack.h"

namespace {

struct GameTag {
    uint32_t uID;
    uint32_t uHeaderSize;
    Tavik_ChunkReader pfnReader;
};

// The checkpoint-only music chunk is not among them: level files never hold it.
const GameTag kGameTags[] = {
    {TAVIK_CHUNK_ID("ailc"), 16, &Tavik_RunChunkReader<KX_Chunk_AI_Locations>},
    {TAVIK_CHUNK_ID("plrd"), 20, &Tavik_RunChunkReader<KX_Chunk_PlayerSetup>},
    {TAVIK_CHUNK_ID("vtrk"), 16, &Tavik_RunChunkReader<KX_Chunk_VehicleTrack>},
    {TAVIK_CHUNK_ID("hmap"), 16, &Tavik_RunChunkReader<KX_Chunk_HUDMap>},
    {TAVIK_CHUNK_ID("gsts"), 16, &Tavik_RunChunkReader<KX_Chunk_GameStats>},
    {TAVIK_CHUNK_ID("subt"), 16, &Tavik_RunChunkReader<KX_Chunk_Subtitles>},
    {TAVIK_CHUNK_ID("npct"), 20, &Tavik_RunChunkReader<KX_Chunk_NPCTemplate>},
    {TAVIK_CHUNK_ID("gmst"), 24, &Tavik_RunChunkReader<KX_Chunk_GameState>},
};

}  // namespace

bool KX_ChunkParser(Tavik_Chunk_Header* pxHeader, Tavik_Chunk_File_Stream* pxStream) {
    if (pxHeader == nullptr || pxStream == nullptr) {
        return false;
    }
    for (const GameTag& xTag : kGameTags) {
        if (xTag.uID != pxHeader->GetID()) {
            continue;
        }
        // A reader's refusal costs only its own chunk: the loader skips to the chunk's end.
        if (pxStream->ReadChunk_GetNextHeader(*pxHeader, xTag.uHeaderSize)) {
            xTag.pfnReader(*pxHeader, *pxStream);
        }
        return true;
    }
    return false;
}
