// The demo level's squad: the templates of a sergeant, a shotgun-man and an elite soldier, and a second
// AI team of two elites (5720, 5721) guarding the hall's middle near its corner cover. The hall's first
// team takes the sergeant (5711, its leader) and the shotgun-man (5712) as two of its three soldiers.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/lib/ChunkWriter.h"
#include "tools/lib/DemoNPCWriter.h"

namespace tools {

struct DemoSquadNames {
    static constexpr const char* kSergeantTemplate = "Demo_Rivu_Sergeant";
    static constexpr const char* kShotgunmanTemplate = "Demo_Rivu_Shotgunman";
    static constexpr const char* kEliteTemplate = "Demo_Dovure";
    static constexpr uint32_t kSergeantGuid = 5711;
    static constexpr uint32_t kShotgunmanGuid = 5712;
    static constexpr uint32_t kEliteGuids[] = {5720, 5721};
    static constexpr uint32_t kEliteTeamGuid = 5704;
    static constexpr uint32_t kSergeantType = 9;
    static constexpr uint32_t kEliteType = 18;
    static constexpr uint16_t kSergeantGoal = 5;
    static constexpr uint16_t kShotgunmanGoal = 7;
    static constexpr uint16_t kEliteGoal = 13;
};

class DemoSquadWriter {
public:
    // The three squad templates: goal 5 for the sergeant, 7 for the shotgun-man, 13 for the elite.
    static void AddTemplates(std::vector<NPCTemplateRecord>& templates);
    // The elites' team and their records.
    static void AddEntities(ChunkWriter& chunks);
};

}  // namespace tools
