// The demo level's enemy wave, "demo_wave": a wave that starts with the level. Two soldiers run across
// the hall on four-second tracks, a trigger event marks 3.0 s, and each soldier is removed at the end of
// its track (flag 0x1000); the log shows each one made and then destroyed.
#pragma once

#include <cstdint>

#include "tools/lib/ChunkWriter.h"

namespace tools {

struct DemoWaveNames {
    static constexpr const char* kWave = "demo_wave";
    static constexpr uint32_t kControllerGuid = 5880;
    static constexpr float kTrackSeconds = 4.0f;
    static constexpr float kTriggerTime = 3.0f;
};

class DemoWaveWriter {
public:
    // The wave's chunks (CUTS, its two NPC actors with their tracks, its trigger event).
    static void Add(ChunkWriter& chunks);
    // The controller that plays it at the level's start.
    static void AddEntities(ChunkWriter& chunks);
};

}  // namespace tools
