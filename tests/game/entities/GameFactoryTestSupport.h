// The entity tests' world stands in for the game's hooks; tests of the game's own kinds hand the level
// records and the first messages of unknown GUIDs to the game's real factories instead.
#pragma once

#include "engine/entity/Tavik_Chunk_Entity.h"
#include "engine/net/Tavik_Message.h"
#include "engine/resource/Tavik_Chunk_Stream.h"
#include "game/core/KX_Entity_System.h"
#include "game/core/KX_LevelEntityFactory.h"
#include "tests/engine/entity/Tavik_ChunkEntityTestHooks.h"
#include "tests/engine/entity/Tavik_EntityTestSupport.h"

namespace game_object_test {

// For the rest of the test; the world's tear-down clears both hooks.
inline void UseTheGamesFactories() {
    entity_test::ServerChunkHook() = [](const Tavik_Chunk_Entity& record, Tavik_Chunk_Stream& data) {
        return KX_LevelEntityFactory::MakeServerEntity(record.GetGuid(), record.GetType(), data);
    };
    entity_test::ClientCreateHook() = [](const Tavik_Message* message) {
        return KX_Entity_System::ClientCreateEntity(message);
    };
}

}  // namespace game_object_test
