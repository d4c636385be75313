#include "tools/lib/DemoLevelLogicWriter.h"

#include "engine/core/Tavik_GetHashID.h"
#include "tools/lib/DemoDrillProbeWriter.h"
#include "tools/lib/DemoDroneWriter.h"
#include "tools/lib/DemoNPCWriter.h"
#include "tools/lib/DemoBombardmentWriter.h"
#include "tools/lib/DemoVehicleWriter.h"
#include "tools/lib/DemoShowcaseWriter.h"
#include "tools/lib/LevelLogicRecordWriter.h"
#include "tools/lib/NPCRecordWriter.h"
#include "tools/lib/VolumeTimeTriggerWriter.h"

namespace tools {

namespace {

constexpr uint16_t kCheckpointType = 0x8010;
constexpr uint16_t kTimeTriggerType = 1;
constexpr uint16_t kSpawnerType = 0x8023;
constexpr uint16_t kNPCType = 0x8001;
constexpr uint16_t kActivate = 3;
constexpr uint16_t kTrigger = 5;
constexpr uint16_t kPlayerMaxHealth = 0x802D;
constexpr uint32_t kDemoPlayerGuid = 1000;
constexpr uint32_t kPlayersInPerson = 1;
constexpr uint32_t kRifle = 1;
constexpr uint32_t kRivuInfantrymanType = 4;

// The blocks after firstBlock.
enum : uint16_t { kCheckpointSet = 0, kTimerSet = 1 };

}  // namespace

void DemoLevelLogicWriter::AddEntities(ChunkWriter& chunks, uint16_t firstBlock) {
    // Around the start point at the origin (y points down: the feet stand at 0).
    std::vector<uint8_t> checkpoint = VolumeTimeTriggerWriter::AdvancedVolumeTriggerRecord(
        {}, {.triggerSet = static_cast<uint16_t>(firstBlock + kCheckpointSet)},
        {.objectMask = kPlayersInPerson, .volumes = {{.box = {-2.0f, 2.0f, -3.0f, 1.0f, -2.0f, 2.0f}}}});
    LevelLogicRecordWriter::Words(checkpoint, {1});
    EntityFileWriter::Entity(chunks, {.guid = DemoLevelLogicGuids::kCheckpoint, .type = kCheckpointType, .flags = 0x2,
                                      .data = checkpoint});

    // Off until the checkpoint switches it on, so that its countdown goes to the HUD.
    std::vector<uint8_t> timer = VolumeTimeTriggerWriter::TimeTriggerRecord(
        {.active = false}, {.triggerSet = static_cast<uint16_t>(firstBlock + kTimerSet)},
        {.duration = kTimerSeconds, .timeLeft = kTimerSeconds});
    LevelLogicRecordWriter::Words(timer, {2, 1});
    EntityFileWriter::Entity(chunks, {.guid = DemoLevelLogicGuids::kTimer, .type = kTimeTriggerType, .flags = 0x2,
                                      .data = timer});

    // Beside the showcase soldier, facing the start like him (half a turn about y).
    EntityFileWriter::Entity(
        chunks, {.guid = DemoLevelLogicGuids::kSpawner,
                 .type = kSpawnerType,
                 .flags = 0x2,
                 .data = LevelLogicRecordWriter::Spawner({.orientation = {-1, 0, 0, 0, 1, 0, 0, 0, -1},
                                                          .position = {2.5f, 0.0f, 5.0f},
                                                          .npcs = {DemoLevelLogicGuids::kSpawnedNPC},
                                                          .templateName = DemoNPCNames::kRivuTemplate})});

    // The second soldier: inactive, far outside the hall until the spawner brings him.
    NPCRecord soldier;
    soldier.actor.charType = kRivuInfantrymanType;
    soldier.actor.skin = Tavik_GetHashID(DemoShowcaseNames::kSoldierSkin);
    soldier.actor.salvage = 10;
    soldier.actor.engine.position = {0.0f, 0.0f, -200.0f};
    soldier.templateHash = Tavik_GetHashID(DemoNPCNames::kRivuTemplate);
    soldier.flags = 0;
    soldier.weaponType = kRifle;
    soldier.weaponRecord = NPCRecordWriter::WeaponRecord(30);
    EntityFileWriter::Entity(chunks, {.guid = DemoLevelLogicGuids::kSpawnedNPC, .type = kNPCType,
                                      .data = NPCRecordWriter::Record(soldier)});
}

std::vector<std::vector<StaticMessageRecord>> DemoLevelLogicWriter::MessageBlocks() {
    return {
        // The checkpoint at the start also makes the demo's player tough enough to walk through the
        // soldiers' opening bursts on any difficulty: a ceiling of 1000 health, filled (0x802D).
        {{.id = kActivate, .destination = DemoLevelLogicGuids::kTimer},
         {.id = kPlayerMaxHealth, .destination = kDemoPlayerGuid, .data = {0x44, 0x7A, 0x00, 0x00, 1}}},
        // The timer also wakes the troop dropship, which flies in over the hall, and the attack dropship,
        // which bombards beyond it (after the opening cutscene, which would clear its missiles). It arms
        // the drone launcher in the hall's floor too, and switches on the drill probe under its north-west
        // corner.
        {{.id = kTrigger, .destination = DemoLevelLogicGuids::kSpawner},
         {.id = kActivate, .destination = DemoVehicleNames::kVirudGuid},
         {.id = kActivate, .destination = DemoBombardmentNames::kDropshipGuid},
         {.id = kActivate, .destination = DemoDroneNames::kLauncherGuid},
         {.id = kActivate, .destination = DemoDrillProbeNames::kProbeGuid}},
    };
}

}  // namespace tools
