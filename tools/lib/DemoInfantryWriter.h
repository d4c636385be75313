// The demo level's infantry: the three soldiers of the hall's AI team (5710 to 5712): a Rivu infantryman
// on the infantryman goal, the squad's sergeant and its shotgun-man. Their records' AI blocks put them in the team and the hall's combat zone; the
// two guards hold the guard zone and the patroller walks a route along the hall's north side.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/lib/AIBlockWriter.h"
#include "tools/lib/ChunkWriter.h"
#include "tools/lib/EntityFileWriter.h"
#include "tools/lib/DemoNPCWriter.h"

namespace tools {

struct DemoInfantryNames {
    static constexpr const char* kTemplate = "Demo_Rivu_Infantry";
    static constexpr uint32_t kPatrollerGuid = 5710;
    static constexpr uint32_t kGuardGuids[] = {5711, 5712};
    static constexpr uint32_t kTeamGuid = 5703;
    static constexpr uint32_t kGuardZoneGuid = 5700;
    static constexpr uint32_t kCombatZoneGuid = 5701;
};

class DemoInfantryWriter {
public:
    // The infantry template: the showcase soldier's skin and rifle, and goal type 0.
    static void AddTemplate(std::vector<NPCTemplateRecord>& templates);
    // The three soldiers' records.
    static void AddEntities(ChunkWriter& chunks);
    // The patroller's route: three points along the hall's north row of waypoints.
    static std::vector<AIPatrolPointRecord> PatrolRoute();
};

}  // namespace tools
