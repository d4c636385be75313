// The demo level's rocket: a support-armour rocket record already in flight when the level starts,
// crossing the hall at 20 units a second towards a point on the back wall (it steers from its first
// frame: its timer is past the straight half second) with no target entity. Its model (a small box
// skin under the rocket's skin hash) and its flight sound go into the level file; its record into the
// level file and the entity file alike.
#pragma once

#include <array>
#include <cstdint>

#include "tools/lib/ChunkWriter.h"

namespace tools {

struct DemoRocketPlacement {
    static constexpr uint32_t kRocketGuid = 5560;
    static constexpr uint16_t kRocketType = 0x803E;
    static constexpr uint32_t kSkinHash = 0x06824DCBu;
    static constexpr uint32_t kFlightSound = 1385;
    // From the hall's front right corner, head high, towards the left half of the back wall (z = 10).
    static constexpr std::array<float, 3> kStart = {8.0f, -3.0f, -8.0f};
    static constexpr std::array<float, 3> kTarget = {-4.0f, -2.5f, 10.0f};
    static constexpr float kSpeed = 20.0f;
    static constexpr float kTimerLeft = 59.0f;
};

class DemoRocketWriter {
public:
    // The rocket's skin (one bone, a small box) and its flight sound.
    static void AddModels(ChunkWriter& chunks);
    static void AddSounds(ChunkWriter& chunks);
    // The rocket's level record.
    static void AddEntities(ChunkWriter& chunks);
};

}  // namespace tools
