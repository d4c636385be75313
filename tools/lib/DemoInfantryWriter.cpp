#include "tools/lib/DemoInfantryWriter.h"

#include <array>

#include "engine/core/Tavik_GetHashID.h"
#include "tools/lib/DemoNPCWriter.h"
#include "tools/lib/DemoShowcaseWriter.h"
#include "tools/lib/LogicBlockWriter.h"
#include "tools/lib/NPCRecordWriter.h"
#include "tools/lib/VolumeTimeTriggerWriter.h"

namespace tools {

namespace {

constexpr uint32_t kRivuInfantrymanType = 4;
constexpr uint32_t kInfantrymanGoal = 0;
constexpr uint32_t kRifle = 1;
constexpr uint16_t kTimelineTriggerType = 42;
constexpr uint16_t kZoneAssignment = 0x8012;

void Soldier(ChunkWriter& chunks, uint32_t guid, const std::array<float, 3>& position) {
    NPCRecord soldier;
    soldier.actor.charType = kRivuInfantrymanType;
    soldier.actor.skin = Tavik_GetHashID(DemoShowcaseNames::kSoldierSkin);
    soldier.actor.salvage = 10;
    soldier.actor.engine.position = position;
    soldier.templateHash = Tavik_GetHashID(DemoInfantryNames::kTemplate);
    soldier.weaponType = kRifle;
    soldier.weaponRecord = NPCRecordWriter::WeaponRecord(30);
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
    // The patroller north of the start, the two guards at the hall's southern guard points.
    Soldier(chunks, DemoInfantryNames::kPatrollerGuid, {0.0f, 0.0f, 7.0f});
    Soldier(chunks, DemoInfantryNames::kGuardGuids[0], {5.0f, 0.0f, -5.0f});
    Soldier(chunks, DemoInfantryNames::kGuardGuids[1], {-5.0f, 0.0f, -5.0f});
    EntityFileWriter::Entity(
        chunks, {.guid = DemoInfantryNames::kStarterGuid,
                 .type = kTimelineTriggerType,
                 .data = VolumeTimeTriggerWriter::TimelineTriggerRecord(
                     {}, {.entries = {{.id = 1, .time = 0.0f, .messageSet = DemoInfantryNames::kSetupBlock}}})});
}

std::vector<std::vector<StaticMessageRecord>> DemoInfantryWriter::MessageBlocks() {
    std::vector<uint8_t> zones = LogicBlockWriter::MessageWord(0);
    const std::vector<uint8_t> guids =
        LogicBlockWriter::MessageWords(DemoInfantryNames::kCombatZoneGuid, DemoInfantryNames::kGuardZoneGuid);
    zones.insert(zones.end(), guids.begin(), guids.end());
    std::vector<StaticMessageRecord> block;
    block.push_back({.id = kZoneAssignment, .destination = DemoInfantryNames::kPatrollerGuid, .data = zones});
    for (uint32_t guid : DemoInfantryNames::kGuardGuids) {
        block.push_back({.id = kZoneAssignment, .destination = guid, .data = zones});
    }
    return {block};
}

}  // namespace tools
