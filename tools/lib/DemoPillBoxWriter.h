// The demo level's pill box: a bunker gun buried by the hall's north wall, between the door and the wall
// lamp, told by its record to ignore every allegiance group, so that it never fires on anyone and only
// sweeps its arc. The trigger circuit's starter wakes it while the player peeks over the low wall: it
// rises grinding out of the floor behind the flak cannon, breaks through and sweeps its red laser sight. The
// models the game knows only by hash: the bunker body, the turning gun with the marker its exposed part
// hangs on and its muzzle, the exposed part (whole and broken), and their rise and idle clips (the
// body's rise ends with the emergence event). The earth cover and its clip are the drone launcher's
// overlay, and the rise's grinding loop (sound 0x558) is the launcher's, which the disc already carries.
#pragma once

#include <array>
#include <cstdint>

#include "tools/lib/ChunkWriter.h"

namespace tools {

struct DemoPillBoxNames {
    static constexpr uint32_t kGuid = 6010;
    // On the floor (y points down), more than 3 units from the lamp, the flak cannon, the open door, the
    // barrel and the soldiers' patrol points, so that its break-out crushes none of them.
    static constexpr std::array<float, 3> kPosition = {-0.5f, 0.0f, 9.1f};
    // Facing the hall (south).
    static constexpr float kRestYaw = 3.14159265f;
    // Seconds of game time after the start of play when the starter wakes it: after the crate has
    // gone and the tannoy's announcement (40 s) has ended, while the player looks north over the wall.
    static constexpr float kWakeTime = 41.0f;
    // The rise clip's length and the fraction of it at which the pill box breaks through.
    static constexpr float kRiseSeconds = 3.0f;
    static constexpr float kEmergeFraction = 0.85f;
};

class DemoPillBoxWriter {
public:
    static void AddModels(ChunkWriter& chunks);
    // The pill box, buried and inactive.
    static void AddEntities(ChunkWriter& chunks);
};

}  // namespace tools
