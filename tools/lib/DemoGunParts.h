// What the demo's gun emplacements are built from: one-bone skins drawn as grey boxes with their markers,
// one-bone rest and recoil clips, and the usable part of a gun's level record with its gunner's place.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Tavik_Vector_3.h"
#include "tools/lib/ChunkWriter.h"
#include "tools/lib/SkeletalChunkWriter.h"

namespace tools {

struct DemoGunPart {
    std::string skin;
    // Each a box's lowest and highest corners; at least one.
    std::vector<std::pair<Tavik_Vector_3, Tavik_Vector_3>> boxes;
    std::vector<MarkerRecord> markers;
};

class DemoGunParts {
public:
    // A one-bone skin drawn as the part's boxes in the props' grey barrel metal, with a collision box
    // and a section box round them all, and the part's markers.
    static void AddPart(ChunkWriter& chunks, const DemoGunPart& part);
    // A marker of the name, unturned.
    static MarkerRecord Marker(const std::string& name, const Tavik_Vector_3& position);
    // A one-bone clip: the bone still, or (with a recoil) kicked back along z and returned over the clip.
    static ClipRecord Clip(const std::string& name, float duration, float recoil);
    // The usable static object record of a gun at the place facing yaw (forward (sin yaw, 0, cos yaw)),
    // 500 health, switched on: its gunner stands 1.5 behind it on the floor, in a use volume round there.
    static std::vector<uint8_t> UsableRecord(const std::array<float, 3>& place, float yaw);
};

}  // namespace tools
