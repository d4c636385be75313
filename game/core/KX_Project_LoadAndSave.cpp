// The game's side of the engine's level quick save: the game's own chunks of a checkpoint (the game
// state and statistics ahead of the engine's chunks; the players, the engine's music state once more and
// the game's music state after them), reading them
// back, and the game's resets before a restore.
#include "engine/entity/Tavik_LoadAndSave.h"

#include "engine/core/Tavik_DataReader.h"
#include "engine/render/Tavik_FullScreenSFX_System.h"
#include "engine/resource/Tavik_Chunk_Header.h"
#include "engine/resource/Tavik_Chunk_MetaMusic_Ingame_State.h"
#include "engine/resource/Tavik_ProtoSaveBlock.h"
#include "engine/sound/Tavik_MetaMusic_System.h"
#include "engine/sound/Tavik_Sound_DialogueController.h"
#include "game/core/KX_Chunk_GameState.h"
#include "game/core/KX_Chunk_GameStats.h"
#include "game/core/KX_GameStats.h"
#include "game/core/KX_Game_Core.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/sound/KX_Chunk_MetaMusic_InGameState.h"
#include "game/vehicles/KX_ServerEntity_Cutscene_Actor_SimpleVehicle.h"
#include "game/weapons/KX_Upgradeable_Object.h"

namespace {

// Each returns false when a chunk does not fit, which fails the save.
bool AddHeaderChunks(Tavik_ProtoSaveBlock& block) {
    return KX_Chunk_GameState::Create(block) && KX_GameStats::CreateChunk(block);
}

bool AddBodyChunks(Tavik_ProtoSaveBlock& block) {
    // Each local player keeps its client-side state (inventory, weapons, HUD, chips) in an entity chunk.
    // A checkpoint's chunk order holds the engine's music state a second time, between the players and
    // the game's music chunk, so a restore reads the game's music state over the engine's.
    return KX_ClientActor_Player::CreateChunksForAllPlayers(block) && Tavik_Chunk_MetaMusic_Ingame_State::Create(block) &&
           KX_Chunk_MetaMusic_InGameState::Create(block);
}

// A game chunk of a checkpoint (stored tags "tsmg", "stsg" and "mmxk"): the reader holds the chunk's own
// bytes only, from its id on, and is read to its end.
bool LoadGameChunk(const Tavik_Chunk_Header& header, Tavik_DataReader& chunk) {
    const uint8_t* const bytes = chunk.GetCurrent();
    const uint32_t size = chunk.BytesLeft();
    const uint32_t id = header.GetID();
    if (bytes == nullptr || size < Tavik_Chunk_Header::COMMON_SIZE) {
        return false;
    }
    if (id == TAVIK_CHUNK_ID("gmst")) {
        // Its status lives in a header longer than the common 16 bytes.
        Tavik_Chunk_Header fullHeader;
        if (size < KX_Chunk_GameState::HEADER_SIZE || !fullHeader.ReadFrom(bytes, KX_Chunk_GameState::HEADER_SIZE)) {
            return false;
        }
        KX_Chunk_GameState::Process(fullHeader, bytes + KX_Chunk_GameState::HEADER_SIZE,
                                    size - KX_Chunk_GameState::HEADER_SIZE);
    } else if (id == TAVIK_CHUNK_ID("gsts")) {
        KX_Chunk_GameStats::Process(header, bytes + Tavik_Chunk_Header::COMMON_SIZE,
                                    size - Tavik_Chunk_Header::COMMON_SIZE);
    } else if (id == TAVIK_CHUNK_ID("kxmm")) {
        KX_Chunk_MetaMusic_InGameState::Process(header, bytes + Tavik_Chunk_Header::COMMON_SIZE,
                                                size - Tavik_Chunk_Header::COMMON_SIZE);
    } else {
        return false;
    }
    return chunk.Skip(size);
}

}  // namespace

// The game's chunks describe a game being played: outside one (the in-game core down) a quick save holds
// the engine's chunks only.
bool Tavik_LoadAndSave::Project_AddHeader(Tavik_ProtoSaveBlock& xBlock) {
    // A chunk that does not fit fails the save, so the checkpoint is never cut short.
    return !KX_Game_Core::s_bIsInitialised || AddHeaderChunks(xBlock);
}

bool Tavik_LoadAndSave::Project_SaveToBuffer(Tavik_ProtoSaveBlock& xBlock) {
    return !KX_Game_Core::s_bIsInitialised || AddBodyChunks(xBlock);
}

bool Tavik_LoadAndSave::Project_LoadFromBuffer(const Tavik_Chunk_Header& xHeader, Tavik_DataReader& xChunk) {
    return LoadGameChunk(xHeader, xChunk);
}

void Tavik_LoadAndSave::Project_ResetBeforeLoad() {
    KX_Upgradeable_Object::Initialise();
    KX_ClientActor_Player::ResetAllPlayers();
    Tavik_MetaMusic_System::StopTrack(true);
    Tavik_Sound_DialogueController::DestroyAllDialogue();
    Tavik_FullScreenSFX_System::Reset();
    Tavik_FullScreenSFX_System::Reset();
    KX_Game_Core::RequestGameTimeScale(1.0f, 0);
    KX_ServerEntity_Cutscene_Actor_SimpleVehicle::s_eStoredHealthSource = 0;
}
