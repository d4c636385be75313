// The demo level's grenade corner: a second explosive crate left of the start, in the opening view, with
// a frag grenade record lying a unit in front of it that nobody threw and that has three seconds left on
// its fuse. The opening cutscene clears story projectiles as it takes the camera, so the blast that
// destroys the crate comes from the frag grenade the shipped input script throws at it once the cutscene
// is over. The grenade's model (a small box under the frag grenade's model hash) and its ticking fuse
// sound go into the level file; the crate's and the grenade's records into the level file and the entity
// file alike.
#pragma once

#include <array>
#include <cstdint>

#include "tools/lib/ChunkWriter.h"

namespace tools {

struct DemoGrenadePlacement {
    static constexpr uint32_t kCrateGuid = 5550;
    static constexpr uint32_t kGrenadeGuid = 5551;
    static constexpr std::array<float, 3> kCrate = {-5.5f, 0.0f, 6.5f};
    // On the floor a unit in front of the crate, towards the start.
    static constexpr std::array<float, 3> kGrenade = {-5.5f, 0.0f, 5.5f};
    static constexpr float kCrateHealth = 40.0f;
    static constexpr float kFuseLeft = 3.0f;
    static constexpr uint32_t kTickSound = 1367;
};

class DemoGrenadeWriter {
public:
    // The grenade's model and the fuse tick's sample (looping clicks, four a second).
    static void AddModels(ChunkWriter& chunks);
    static void AddSounds(ChunkWriter& chunks);
    // The crate's and the grenade's level records.
    static void AddEntities(ChunkWriter& chunks);
};

}  // namespace tools
