// The demo level's drone launcher: a launcher buried in the hall's floor, armed by the level logic's
// timer, with its team of four drones and a lead drone waiting inside it. Once it is armed its head
// sweeps the floor; the player crossing the head's facing (or stepping close) launches the team, whose
// lead chases and zaps him while the drones dive at him and blow up. The models the game knows only
// by hash: the launcher's body, head and overlay with their clips (the emerge clip ends with the crush
// event), the drone and the lead drone with theirs.
#pragma once

#include <array>
#include <cstdint>

#include "tools/lib/ChunkWriter.h"

namespace tools {

struct DemoDroneNames {
    static constexpr uint32_t kLauncherGuid = 5900;
    static constexpr uint32_t kTeamGuid = 5901;
    static constexpr uint32_t kLeadGuid = 5902;
    static constexpr uint32_t kDroneGuids[4] = {5903, 5904, 5905, 5906};
    // In the hall's south-west quarter, its head first facing the start. Its range reaches neither the
    // start nor where the player shoots the explosive crate, only the low wall he then backs to: the
    // drones come after his rounds have broken the crate, and their blasts cannot set it off first.
    static constexpr std::array<float, 3> kLauncherPosition = {-8.0f, 0.0f, -3.0f};
    static constexpr float kLaunchRange = 8.0f;
};

class DemoDroneWriter {
public:
    static void AddModels(ChunkWriter& chunks);
    // The swarm's loops and calls, the launcher's grind, the lead's zap and hum: plain tones.
    static void AddSounds(ChunkWriter& chunks);
    // The launcher, its team and the team's five drones (waiting in the launcher, below the floor).
    static void AddEntities(ChunkWriter& chunks);
};

}  // namespace tools
