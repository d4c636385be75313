// The demo level's dressing: a distance fog volume round the start that tints the hall a warm amber
// while the camera is near it, and an objective marker by the hall's far end that the trigger circuit's
// first round switches on.
#pragma once

#include <array>
#include <cstdint>

#include "tools/lib/ChunkWriter.h"

namespace tools {

struct DemoPeripheryGuids {
    static constexpr uint32_t kFogVolume = 5792;
    static constexpr uint32_t kMarker = 5793;
};

class DemoPeripheryWriter {
public:
    static constexpr float kFogInnerRadius = 5.0f;
    static constexpr float kFogOuterRadius = 10.0f;
    // Where the objective marker stands: beyond the middle of the hall's north wall.
    static constexpr std::array<float, 3> kMarkerPosition = {0.0f, -1.0f, 12.0f};

    // The fog volume (both halves) and the marker's server half.
    static void AddEntities(ChunkWriter& chunks);
};

}  // namespace tools
