// The game's level entity factory hooks, as the entity tests define them.
#include "tests/engine/entity/Tavik_ChunkEntityTestHooks.h"

#include <string>

#include "tests/engine/entity/Tavik_EntityTestSupport.h"

// Passes each of the game's two factory hooks on to the callback a test has set, after recording
// the call with the record's GUID; with no callback set the answer is false, so the record counts
// as not taken.
bool Tavik_Chunk_Entity::Project_Process(Tavik_Chunk_Stream& xData) const {
    entity_test::Record("game server hook " + std::to_string(GetGuid()));
    return entity_test::ServerChunkHook() ? entity_test::ServerChunkHook()(*this, xData) : false;
}

bool Tavik_Chunk_Entity::Project_ProcessClientEntities(Tavik_Chunk_Stream& xData) const {
    entity_test::Record("game client hook " + std::to_string(GetGuid()));
    return entity_test::ClientChunkHook() ? entity_test::ClientChunkHook()(*this, xData) : false;
}
