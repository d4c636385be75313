// The demo level's media entities. A one-shot starter switches a look-at trigger on once the opening
// is over; when the player's camera has looked at a point ahead of the start for a second, the trigger
// switches the hall hum's sound controller off, starts a one-shot timeline that switches it on again
// two seconds later, and switches itself off. A fire burns in the hall from the start, and later the
// starter switches on a tannoy of one line (the chip's line, spoken over the hall's speaker).
#pragma once

#include <cstdint>
#include <vector>

#include "tools/lib/ChunkWriter.h"
#include "tools/lib/EntityFileWriter.h"

namespace tools {

struct DemoMediaGuids {
    static constexpr uint32_t kStarter = 5780;
    static constexpr uint32_t kLookAt = 5781;
    static constexpr uint32_t kHumController = 5782;
    static constexpr uint32_t kHumTimeline = 5783;
    static constexpr uint32_t kFire = 5784;
    static constexpr uint32_t kTannoy = 5785;
    // The level's hall hum, the emitter the controller drives.
    static constexpr uint32_t kHallHumEmitter = 6001;
};

class DemoMediaWriter {
public:
    // Seconds of game time before the look-at trigger is switched on, and the hum's silence.
    static constexpr float kLookAtStart = 12.0f;
    static constexpr float kSilenceSeconds = 2.0f;
    static constexpr float kTannoyStart = 40.0f;

    // The entities; their message sets are the blocks from firstBlock on in the level's set 0.
    static void AddEntities(ChunkWriter& chunks, uint16_t firstBlock);
    // The blocks they send, in order, to be placed at firstBlock.
    static std::vector<std::vector<StaticMessageRecord>> MessageBlocks();
};

}  // namespace tools
