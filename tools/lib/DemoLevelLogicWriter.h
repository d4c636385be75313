// The demo level's level logic: a checkpoint around the start that the player reaches on the first frame
// of play (the game saves its checkpoint); its trigger set switches on a two-second time trigger that
// shows its countdown on the HUD and holds through the opening cutscene; when it runs out it triggers an
// NPC spawner, which brings a second Rivu soldier, written inactive far outside the hall, into play
// beside the showcase soldier.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/lib/ChunkWriter.h"
#include "tools/lib/EntityFileWriter.h"

namespace tools {

struct DemoLevelLogicGuids {
    static constexpr uint32_t kCheckpoint = 5750;
    static constexpr uint32_t kTimer = 5751;
    static constexpr uint32_t kSpawner = 5752;
    static constexpr uint32_t kSpawnedNPC = 5753;
};

class DemoLevelLogicWriter {
public:
    static constexpr float kTimerSeconds = 2.0f;

    // The entities; their message sets are the blocks from firstBlock on in the level's set 0.
    static void AddEntities(ChunkWriter& chunks, uint16_t firstBlock);
    // The blocks they send, in order, to be placed at firstBlock.
    static std::vector<std::vector<StaticMessageRecord>> MessageBlocks();
};

}  // namespace tools
