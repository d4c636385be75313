#include "tools/lib/DemoInfantryWriter.h"

#include <array>

#include "engine/core/Tavik_GetHashID.h"
#include "tools/lib/AIBlockWriter.h"
#include "tools/lib/DemoNPCWriter.h"
#include "tools/lib/DemoShowcaseWriter.h"
#include "tools/lib/DemoSquadWriter.h"
#include "tools/lib/NPCRecordWriter.h"

namespace tools {

namespace {

constexpr uint32_t kRivuInfantrymanType = 4;
constexpr uint32_t kInfantrymanGoal = 0;
constexpr uint32_t kRifle = 1;

void Soldier(ChunkWriter& chunks, uint32_t guid, const std::array<float, 3>& position, uint32_t guardZoneGuid,
             const std::vector<AIPatrolPointRecord>& patrol, uint32_t charType = kRivuInfantrymanType,
             const char* templateName = DemoInfantryNames::kTemplate, uint16_t goalType = kInfantrymanGoal) {
    NPCRecord soldier;
    soldier.actor.charType = charType;
    soldier.actor.skin = Tavik_GetHashID(DemoShowcaseNames::kSoldierSkin);
    soldier.actor.salvage = 10;
    soldier.actor.engine.position = position;
    soldier.templateHash = Tavik_GetHashID(templateName);
    soldier.weaponType = kRifle;
    soldier.weaponRecord = NPCRecordWriter::WeaponRecord(30);
    // The level's AI block names the goal the soldier thinks with. Their rifles are real: the demo's
    // soldiers keep the player pinned down with shots that go wide (shoot-to-miss mode 2: at players), so
    // the walk to the crate survives their bursts.
    soldier.aiBlock = AIBlockWriter::Block(AIBlockRecord{.teamGuid = DemoInfantryNames::kTeamGuid,
                                                         .guardZoneGuid = guardZoneGuid,
                                                         .combatZoneGuid = DemoInfantryNames::kCombatZoneGuid,
                                                         .patrol = patrol,
                                                         .goalType = goalType,
                                                         .shootToMissMode = 2});
    EntityFileWriter::Entity(chunks, {.guid = guid, .type = 0x8001, .data = NPCRecordWriter::Record(soldier)});
}

}  // namespace

void DemoInfantryWriter::AddTemplate(std::vector<NPCTemplateRecord>& templates) {
    templates.push_back({.name = DemoInfantryNames::kTemplate,
                         .skinHash = Tavik_GetHashID(DemoShowcaseNames::kSoldierSkin),
                         .charType = kRivuInfantrymanType,
                         .salvage = 10,
                         .weapon = kRifle,
                         .goals = {kInfantrymanGoal}});
}

void DemoInfantryWriter::AddEntities(ChunkWriter& chunks) {
    // The patroller north of the start, the two guards at the hall's southern guard points: the squad's
    // sergeant, who leads the team, and its shotgun-man.
    Soldier(chunks, DemoInfantryNames::kPatrollerGuid, {0.0f, 0.0f, 7.0f}, 999, PatrolRoute());
    Soldier(chunks, DemoSquadNames::kSergeantGuid, {5.0f, 0.0f, -5.0f}, DemoInfantryNames::kGuardZoneGuid, {},
            DemoSquadNames::kSergeantType, DemoSquadNames::kSergeantTemplate, DemoSquadNames::kSergeantGoal);
    Soldier(chunks, DemoSquadNames::kShotgunmanGuid, {-5.0f, 0.0f, -5.0f}, DemoInfantryNames::kGuardZoneGuid, {},
            kRivuInfantrymanType, DemoSquadNames::kShotgunmanTemplate, DemoSquadNames::kShotgunmanGoal);
}

std::vector<AIPatrolPointRecord> DemoInfantryWriter::PatrolRoute() {
    // East along the north row and back, looking along the way it walks next.
    return {{.position = {0.0f, 0.0f, 6.0f}, .facing = {1.0f, 0.0f, 0.0f}, .standTime = 2.0f},
            {.position = {6.0f, 0.0f, 6.0f}, .facing = {-1.0f, 0.0f, 0.0f}, .standTime = 2.0f},
            {.position = {-6.0f, 0.0f, 6.0f}, .facing = {1.0f, 0.0f, 0.0f}, .standTime = 2.0f}};
}

}  // namespace tools
