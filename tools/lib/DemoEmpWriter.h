// The demo level's EMP soldier: a soldier of character type 16 that thinks with the EMP goal (11) and
// fights with its pulse instead of a gun. It guards the hall's far corner in a team of its own.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/lib/ChunkWriter.h"
#include "tools/lib/DemoNPCWriter.h"

namespace tools {

struct DemoEmpNames {
    static constexpr const char* kTemplate = "Demo_EMP_Soldier";
    static constexpr uint32_t kGuid = 5745;
    static constexpr uint32_t kTeamGuid = 5705;
    static constexpr uint32_t kCharType = 16;
    static constexpr uint16_t kGoal = 11;
};

class DemoEmpWriter {
public:
    static void AddTemplate(std::vector<NPCTemplateRecord>& templates);
    // The soldier's record and its team's.
    static void AddEntities(ChunkWriter& chunks);
};

}  // namespace tools
