// The demo level's player set-up and the rifle's sounds: a player-setup chunk ("plrd", version 7) for the
// local player with the items the level unlocks and the batches it starts with, and sound-bank samples for
// the rifle's three firing variants (1309-1311) and its empty click (1312).
#pragma once

#include <cstdint>
#include <vector>

#include "tools/lib/ChunkWriter.h"

namespace tools {

struct PlayerSetupRecord {
    uint32_t playerGuid = 1000;
    float maxHealth = 100.0f;
    std::vector<uint32_t> availableItems;
    // (item, batches) pairs; every other item starts at 0 batches.
    std::vector<std::pair<uint32_t, uint32_t>> batches;
};

namespace PlayerSetupWriter {
// One "plrd" chunk of version 7: the maximum health, the forty item flags, the forty batch counts.
void Write(ChunkWriter& chunks, const PlayerSetupRecord& record);
}  // namespace PlayerSetupWriter

constexpr uint32_t kRifleShotSound = 1309;
constexpr uint32_t kRifleShotVariants = 3;
constexpr uint32_t kRifleEmptySound = 1312;

// The demo's set-up: rifle and sniper ammunition, frag grenades and micro mines available, four batches
// of rifle ammunition and two frag grenades to start with, and the underslung grenade launcher (item 23)
// with a batch of its shells (item 5).
PlayerSetupRecord DemoPlayerSetup();
void AddDemoPlayerSetup(ChunkWriter& chunks);
// Three shots, each a noise burst of its own pitch, and a dry click.
void AddRifleSounds(ChunkWriter& chunks);

}  // namespace tools
