// The demo level's EMP soldier: a soldier of character type 16 that thinks with the EMP goal (11) and
// fights with its pulse instead of a gun. It waits outside the hall until late in the demo, when a time
// trigger has a spawner bring it into the hall's south-east corner in a team of its own: the player by
// then stands by the west wall, more than 15 m off, so it charges and discharges its pulse rather than
// rushing him.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/lib/ChunkWriter.h"
#include "tools/lib/DemoNPCWriter.h"
#include "tools/lib/EntityFileWriter.h"

namespace tools {

struct DemoEmpNames {
    static constexpr const char* kTemplate = "Demo_EMP_Soldier";
    static constexpr uint32_t kGuid = 5745;
    static constexpr uint32_t kTeamGuid = 5705;
    static constexpr uint32_t kCharType = 16;
    static constexpr uint16_t kGoal = 11;
    static constexpr uint32_t kSpawnerGuid = 5746;
    static constexpr uint32_t kTimerGuid = 5747;
    // Game seconds from the start of play until the spawner brings the soldier in.
    static constexpr float kArrivalSeconds = 26.0f;
};

class DemoEmpWriter {
public:
    static void AddTemplate(std::vector<NPCTemplateRecord>& templates);
    // The soldier's record, its team's, its spawner's and the time trigger's whose set (the block at
    // firstBlock in the level's set 0) triggers the spawner.
    static void AddEntities(ChunkWriter& chunks, uint16_t firstBlock);
    // The block the time trigger sends, to be placed at firstBlock.
    static std::vector<std::vector<StaticMessageRecord>> MessageBlocks();
};

}  // namespace tools
