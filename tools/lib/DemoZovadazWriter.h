// The demo level's Zovadaz launcher: a rocket launcher on a post in the hall's south-east, facing north
// into the hall, away from the player's way; its model (post and tube, the muzzle marker), its pick-up,
// put-down, shoot and death clips, and its level record (entity type 0x8035, version 3).
#pragma once

#include <array>
#include <cstdint>

#include "tools/lib/ChunkWriter.h"

namespace tools {

struct DemoZovadazPlacement {
    static constexpr uint32_t kGuid = 5261;
    static constexpr std::array<float, 3> kPosition = {7.0f, 0.0f, -7.0f};
    static constexpr float kRestYaw = 0.0f;
};

class DemoZovadazWriter {
public:
    // The launcher's skin, mesh, marker and clips.
    static void AddModels(ChunkWriter& chunks);
    static void AddEntities(ChunkWriter& chunks);
};

}  // namespace tools
