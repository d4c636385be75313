// The demo level's patrol boat: a looping water route out beyond the hall's east wall, the boat that
// sails it (active from the start, shelling from the route's second point on, one shell every three
// seconds), the bomb target it shells, further out still so that nothing of the hall is hit, and its
// engine sound. The log names each shell it lobs and each burst.
#pragma once

#include <cstdint>

#include "tools/lib/ChunkWriter.h"

namespace tools {

struct DemoPatrolBoatNames {
    static constexpr const char* kTrack = "demo_boat_route";
    static constexpr uint32_t kBoatGuid = 5970;
    static constexpr uint32_t kTargetGuid = 5971;
    static constexpr uint32_t kEngineSound = 1756;
    static constexpr float kShellInterval = 3.0f;
};

class DemoPatrolBoatWriter {
public:
    static void AddTrack(ChunkWriter& chunks);
    static void AddSounds(ChunkWriter& chunks);
    // The boat and its bomb target.
    static void AddEntities(ChunkWriter& chunks);
};

}  // namespace tools
