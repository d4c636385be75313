// The demo level's infantry: the three soldiers of the hall's AI team (5710 to 5712), Rivu infantrymen
// on the infantryman goal, and what puts them on guard at the first frame of play: a starter of their
// own that assigns them the hall's guard and combat zones (until their records carry their AI's block).
#pragma once

#include <cstdint>
#include <vector>

#include "tools/lib/ChunkWriter.h"
#include "tools/lib/EntityFileWriter.h"
#include "tools/lib/DemoNPCWriter.h"

namespace tools {

struct DemoInfantryNames {
    static constexpr const char* kTemplate = "Demo_Rivu_Infantry";
    static constexpr uint32_t kPatrollerGuid = 5710;
    static constexpr uint32_t kGuardGuids[] = {5711, 5712};
    static constexpr uint32_t kStarterGuid = 5720;
    static constexpr uint32_t kGuardZoneGuid = 5700;
    static constexpr uint32_t kCombatZoneGuid = 5701;
    // The starter's block of static-message set 0: after the opening cutscene's.
    static constexpr uint16_t kSetupBlock = 13;
};

class DemoInfantryWriter {
public:
    // The infantry template: the showcase soldier's skin and rifle, and goal type 0.
    static void AddTemplate(std::vector<NPCTemplateRecord>& templates);
    // The three soldiers' records and their starter.
    static void AddEntities(ChunkWriter& chunks);
    // The starter's message block (kSetupBlock).
    static std::vector<std::vector<StaticMessageRecord>> MessageBlocks();
};

}  // namespace tools
