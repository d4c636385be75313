/*
 * Writes the demo's EMP soldier into a level as four linked entities: the soldier, its team, a
 * spawner and a time trigger. When the timer's 26 seconds run out it sends the message block at
 * firstBlock, that message triggers the spawner, and the spawner brings in the soldier by guid and
 * template name. The caller has to place the result of MessageBlocks at the same firstBlock it
 * gives AddEntities, and to add the template too, or the chain breaks.
 */
#include "tools/lib/DemoEmpWriter.h"

#include "engine/core/Tavik_GetHashID.h"
#include "tools/lib/AIBlockWriter.h"
#include "tools/lib/AIZoneRecordWriter.h"
#include "tools/lib/DemoInfantryWriter.h"
#include "tools/lib/DemoShowcaseWriter.h"
#include "tools/lib/EntityFileWriter.h"
#include "tools/lib/LevelLogicRecordWriter.h"
#include "tools/lib/NPCRecordWriter.h"
#include "tools/lib/TriggerRecordWriter.h"
#include "tools/lib/VolumeTimeTriggerWriter.h"

namespace tools {

namespace {
constexpr uint32_t kNoWeapon = 0;
constexpr uint16_t kNPCType = 0x8001;
constexpr uint16_t kTeamType = 0x8003;
constexpr uint16_t kSpawnerType = 0x8023;
constexpr uint16_t kTimeTriggerType = 1;
constexpr uint16_t kTrigger = 5;
// The hall's south-east corner, and the way to the player's spot by the west wall late in the demo.
constexpr std::array<float, 3> kCorner = {9.5f, 0.0f, -9.5f};
// Unit length, as 0.64 + 0.36 = 1; it points west and somewhat north, out of the corner into the
// hall.
constexpr std::array<float, 3> kTowardsPlayer = {-0.8f, 0.0f, 0.6f};

// The EMP goal's block of version 0 carries its three floats: a bare version word is short for it.
std::vector<uint8_t> GoalBlock() {
    // The version word comes first, then the floats, 16 bytes in all; the three values add up to
    // 1.
    std::vector<uint8_t> block;
    TriggerRecordWriter::U32(block, 0);
    for (float value : {0.33f, 0.33f, 0.34f}) {
        TriggerRecordWriter::Float(block, value);
    }
    return block;
}
}  // namespace

// Skin, character type, salvage, weapon and goal are repeated in the soldier's own record in
// AddEntities, so a change here belongs there too.
void DemoEmpWriter::AddTemplate(std::vector<NPCTemplateRecord>& templates) {
    templates.push_back({.name = DemoEmpNames::kTemplate,
                         .skinHash = Tavik_GetHashID(DemoShowcaseNames::kSoldierSkin),
                         .charType = DemoEmpNames::kCharType,
                         .salvage = 10,
                         .weapon = kNoWeapon,
                         .goals = {DemoEmpNames::kGoal}});
}

void DemoEmpWriter::AddEntities(ChunkWriter& chunks, uint16_t firstBlock) {
    NPCRecord soldier;
    soldier.actor.charType = DemoEmpNames::kCharType;
    soldier.actor.skin = Tavik_GetHashID(DemoShowcaseNames::kSoldierSkin);
    soldier.actor.salvage = 10;
    // Inactive, far outside the hall, until the spawner brings it.
    soldier.actor.engine.position = {0.0f, 0.0f, -210.0f};
    soldier.flags = 0;
    soldier.templateHash = Tavik_GetHashID(DemoEmpNames::kTemplate);
    soldier.weaponType = kNoWeapon;
    // The team guid here and the member guid in the team's record point at each other and have to
    // agree. The single patrol point is the spawner's own position, so the soldier is posted where
    // it arrives.
    soldier.aiBlock = AIBlockWriter::Block(AIBlockRecord{.teamGuid = DemoEmpNames::kTeamGuid,
                                                         .guardZoneGuid = 999,
                                                         .combatZoneGuid = DemoInfantryNames::kCombatZoneGuid,
                                                         .patrol = {{.position = kCorner,
                                                                     .facing = kTowardsPlayer,
                                                                     .standTime = 10.0f}},
                                                         .goalType = DemoEmpNames::kGoal,
                                                         .goalBlock = GoalBlock()});
    EntityFileWriter::Entity(chunks, {.guid = DemoEmpNames::kGuid, .type = kNPCType, .data = NPCRecordWriter::Record(soldier)});
    // A team of its own, so the hall team's alarms do not call it before it sees the player itself.
    std::vector<uint8_t> team;
    AITeamRecord teamRecord;
    teamRecord.members.push_back({.guid = DemoEmpNames::kGuid});
    AIZoneRecordWriter::Team(team, teamRecord);
    EntityFileWriter::Entity(chunks, {.guid = DemoEmpNames::kTeamGuid, .type = kTeamType, .flags = 0x2, .data = team});

    EntityFileWriter::Entity(chunks, {.guid = DemoEmpNames::kSpawnerGuid,
                                      .type = kSpawnerType,
                                      .flags = 0x2,
                                      .data = LevelLogicRecordWriter::Spawner({.position = kCorner,
                                                                               .npcs = {DemoEmpNames::kGuid},
                                                                               .templateName = DemoEmpNames::kTemplate})});
    std::vector<uint8_t> timer = VolumeTimeTriggerWriter::TimeTriggerRecord(
        {.active = true}, {.triggerSet = firstBlock},
        {.duration = DemoEmpNames::kArrivalSeconds, .timeLeft = DemoEmpNames::kArrivalSeconds});
    // These words follow the trigger's record in the same buffer, so they have to be appended
    // before the entity takes it.
    LevelLogicRecordWriter::Words(timer, {2, 1});
    EntityFileWriter::Entity(chunks, {.guid = DemoEmpNames::kTimerGuid, .type = kTimeTriggerType, .flags = 0x2,
                                      .data = timer});
}

// The outer list holds blocks, the inner one a block's messages: one block with one message, so it
// takes up a single index.
std::vector<std::vector<StaticMessageRecord>> DemoEmpWriter::MessageBlocks() {
    return {{{.id = kTrigger, .destination = DemoEmpNames::kSpawnerGuid}}};
}

}  // namespace tools
