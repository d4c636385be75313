#include "tools/lib/DemoEmpWriter.h"

#include "engine/core/Tavik_GetHashID.h"
#include "tools/lib/AIBlockWriter.h"
#include "tools/lib/AIZoneRecordWriter.h"
#include "tools/lib/DemoInfantryWriter.h"
#include "tools/lib/DemoShowcaseWriter.h"
#include "tools/lib/EntityFileWriter.h"
#include "tools/lib/NPCRecordWriter.h"
#include "tools/lib/TriggerRecordWriter.h"

namespace tools {

namespace {
constexpr uint32_t kNoWeapon = 0;

// The EMP goal's block of version 0 carries its three floats: a bare version word is short for it.
std::vector<uint8_t> GoalBlock() {
    std::vector<uint8_t> block;
    TriggerRecordWriter::U32(block, 0);
    for (float value : {0.33f, 0.33f, 0.34f}) {
        TriggerRecordWriter::Float(block, value);
    }
    return block;
}
}  // namespace

void DemoEmpWriter::AddTemplate(std::vector<NPCTemplateRecord>& templates) {
    templates.push_back({.name = DemoEmpNames::kTemplate,
                         .skinHash = Tavik_GetHashID(DemoShowcaseNames::kSoldierSkin),
                         .charType = DemoEmpNames::kCharType,
                         .salvage = 10,
                         .weapon = kNoWeapon,
                         .goals = {DemoEmpNames::kGoal}});
}

void DemoEmpWriter::AddEntities(ChunkWriter& chunks) {
    NPCRecord soldier;
    soldier.actor.charType = DemoEmpNames::kCharType;
    soldier.actor.skin = Tavik_GetHashID(DemoShowcaseNames::kSoldierSkin);
    soldier.actor.salvage = 10;
    // In the hall's south-west corner, first facing the wall: it turns to the hall only once the player
    // has gone north to the crate, more than 15 m off, so it discharges rather than rushing him.
    soldier.actor.engine.position = {-9.5f, 0.0f, -9.5f};
    soldier.templateHash = Tavik_GetHashID(DemoEmpNames::kTemplate);
    soldier.weaponType = kNoWeapon;
    soldier.aiBlock = AIBlockWriter::Block(AIBlockRecord{.teamGuid = DemoEmpNames::kTeamGuid,
                                                         .guardZoneGuid = 999,
                                                         .combatZoneGuid = DemoInfantryNames::kCombatZoneGuid,
                                                         .patrol = {{.position = {-9.5f, 0.0f, -9.5f},
                                                                     .facing = {0.0f, 0.0f, -1.0f},
                                                                     .standTime = 3.0f},
                                                                    {.position = {-9.0f, 0.0f, -9.0f},
                                                                     .facing = {0.70710677f, 0.0f, 0.70710677f},
                                                                     .standTime = 10.0f}},
                                                         .goalType = DemoEmpNames::kGoal,
                                                         .goalBlock = GoalBlock()});
    EntityFileWriter::Entity(chunks, {.guid = DemoEmpNames::kGuid, .type = 0x8001, .data = NPCRecordWriter::Record(soldier)});
    // A team of its own, so the hall team's alarms do not call it before it sees the player itself.
    std::vector<uint8_t> team;
    AITeamRecord teamRecord;
    teamRecord.members.push_back({.guid = DemoEmpNames::kGuid});
    AIZoneRecordWriter::Team(team, teamRecord);
    EntityFileWriter::Entity(chunks, {.guid = DemoEmpNames::kTeamGuid, .type = 0x8003, .flags = 0x2, .data = team});
}

}  // namespace tools
