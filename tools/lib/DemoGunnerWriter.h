// The demo level's emplacement gunner: a Rivu infantryman on the emplacement gunner's goal (8), a member
// of the hall's AI team, whose AI block names the hall's guard zone and the heavy machine gun by the
// start as his post. He stands behind the gun, and once he has seen the player he mans it and fires it.
#pragma once

#include <cstdint>

#include "tools/lib/ChunkWriter.h"

namespace tools {

struct DemoGunnerNames {
    static constexpr uint32_t kGuid = 5759;
    static constexpr uint16_t kGoal = 8;
};

class DemoGunnerWriter {
public:
    static void AddEntities(ChunkWriter& chunks);
};

}  // namespace tools
