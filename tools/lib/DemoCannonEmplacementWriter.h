// The demo level's flak cannon, ahead of the start and left of the explosive crate, and its hell cannon,
// outside the hall beyond its north wall: their skinned parts drawn as boxes with the markers the guns look for (the tripod's top,
// the barrel mount, the gunner's place, the muzzles), their rest, pose, firing, elevation and recoil
// clips, and their level records (entity types 0x800B and 0x8039, version 3). The flak cannon's
// line-of-sight box (10 across, 4 high) leaves out the start; the hell cannon's (40 across, from a unit
// above its base to 30 below) would stand in every low sight line of the hall, so it stands outside.
#pragma once

#include <array>
#include <cstdint>

#include "tools/lib/ChunkWriter.h"

namespace tools {

struct DemoFlakCannonPlacement {
    static constexpr uint32_t kGuid = 5284;
    // Standing on the floor (y grows downwards), facing the middle of the hall.
    static constexpr std::array<float, 3> kPosition = {-1.0f, 0.0f, 5.5f};
    static constexpr float kRestYaw = 0.0f;
};

struct DemoHellCannonPlacement {
    static constexpr uint32_t kGuid = 5285;
    static constexpr std::array<float, 3> kPosition = {0.0f, 0.0f, 45.0f};
    static constexpr float kRestYaw = 3.14159265f;
};

class DemoCannonEmplacementWriter {
public:
    // Skins, meshes, markers and clips of both guns.
    static void AddModels(ChunkWriter& chunks);
    static void AddEntities(ChunkWriter& chunks);
};

}  // namespace tools
