// The demo level's sniper: a Rivu sniper (character type 13) on the sniper goal (9), a member of the
// hall's AI team, keeping its post in the hall's north-east corner across from the start. When it sees
// the player it marks him with its aim beam and fires at the marked point.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/lib/ChunkWriter.h"
#include "tools/lib/DemoNPCWriter.h"

namespace tools {

struct DemoSniperNames {
    static constexpr const char* kTemplate = "Demo_Rivu_Sniper";
    static constexpr uint32_t kGuid = 5713;
    static constexpr uint32_t kCharType = 13;
    static constexpr uint16_t kGoal = 9;
};

class DemoSniperWriter {
public:
    static void AddTemplate(std::vector<NPCTemplateRecord>& templates);
    static void AddEntities(ChunkWriter& chunks);
};

}  // namespace tools
