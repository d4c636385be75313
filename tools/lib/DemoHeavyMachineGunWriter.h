// The demo level's heavy machine gun: an emplacement a few metres ahead and right of the start, facing west across
// the start, where its gunner (the demo's emplacement gunner) fires it at the player, with its two details of base, swivel and gun, their
// markers (the swivel's and the gun's mounts, the muzzle, the two casing ports), rest and firing clips,
// and its level record (entity type 0x8019, version 3).
#pragma once

#include <array>
#include <cstdint>

#include "tools/lib/ChunkWriter.h"

namespace tools {

struct DemoHeavyMachineGunPlacement {
    static constexpr uint32_t kGuid = 5260;
    // The pivot stands 1.1 above the floor (y grows downwards).
    static constexpr std::array<float, 3> kPosition = {3.0f, -1.1f, 2.0f};
    // Facing -x (its forward axis is (sin yaw, 0, cos yaw)).
    static constexpr float kRestYaw = -1.57079633f;
};

class DemoHeavyMachineGunWriter {
public:
    // Skins, meshes, markers and clips.
    static void AddModels(ChunkWriter& chunks);
    static void AddEntities(ChunkWriter& chunks);
};

}  // namespace tools
