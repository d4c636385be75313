#include "tools/lib/DemoNPCWriter.h"

#include <cmath>

#include "engine/core/Tavik_GetHashID.h"
#include "tools/lib/DemoEmpWriter.h"
#include "tools/lib/DemoSniperWriter.h"
#include "tools/lib/DemoInfantryWriter.h"
#include "tools/lib/DemoSquadWriter.h"
#include "tools/lib/DemoShowcaseWriter.h"
#include "tools/lib/DemoTurretWriter.h"
#include "tools/lib/EntityFileWriter.h"
#include "tools/lib/NPCRecordWriter.h"
#include "tools/lib/ResourceFileWriter.h"
#include "tools/lib/AIOrderWriter.h"
#include "tools/lib/SkeletalChunkWriter.h"

namespace tools {

namespace {

constexpr uint32_t kTemplateBytes = 124;
constexpr uint32_t kNameBytes = 32;
constexpr uint32_t kMaxGoals = 8;
constexpr uint32_t kRifle = 1;
constexpr uint32_t kRifleTurretType = 5;
constexpr uint32_t kTurretWeapon = 22;
constexpr uint32_t kTurretGoal = 1;
constexpr uint32_t kRivuInfantrymanType = 4;

}  // namespace

void DemoNPCWriter::Templates(ChunkWriter& chunks, const std::vector<NPCTemplateRecord>& templates) {
    chunks.Begin("npct", 8, 0, {static_cast<uint32_t>(templates.size())});
    for (const NPCTemplateRecord& record : templates) {
        uint8_t name[kNameBytes] = {};
        for (size_t index = 0; index < record.name.size() && index + 1 < kNameBytes; ++index) {
            name[index] = static_cast<uint8_t>(record.name[index]);
        }
        chunks.Bytes(name, kNameBytes);
        chunks.U32(0);  // the name hash, recomputed when the chunk is read
        chunks.U32(record.skinHash).U32(record.charType).U32(record.texture).U32(record.salvage);
        chunks.Float(record.health).Float(record.minSpeed).Float(record.maxSpeed);
        chunks.Float(record.hearingRange).Float(record.sightRange).Float(record.fieldOfView);
        chunks.U8(0).U8(0).U8(0).U8(0);  // touch flag and padding
        chunks.U32(record.weapon).U32(0);
        const uint32_t goals = record.goals.size() < kMaxGoals ? static_cast<uint32_t>(record.goals.size()) : kMaxGoals;
        chunks.U32(goals);
        for (uint32_t index = 0; index < kMaxGoals; ++index) {
            chunks.U32(index < goals ? record.goals[index] : 0u);
        }
    }
    chunks.End();
    static_assert(kNameBytes + 4 * 15 + 4 * kMaxGoals == kTemplateBytes);
}

std::vector<uint8_t> DemoNPCWriter::TemplateFile() {
    const uint32_t soldierSkin = Tavik_GetHashID(DemoShowcaseNames::kSoldierSkin);
    std::vector<NPCTemplateRecord> templates = {
        // The planted rifle: the turret's own weapon and mind on the pedestal or on the tripod that unfolds.
        {.name = DemoNPCNames::kTurretTemplate, .skinHash = Tavik_GetHashID(DemoTurretNames::kPedestalSkin),
         .charType = kRifleTurretType, .health = 50.0f, .minSpeed = 0.0f, .maxSpeed = 0.0f, .weapon = kTurretWeapon,
         .goals = {kTurretGoal}},
        {.name = DemoNPCNames::kTripodTemplate, .skinHash = Tavik_GetHashID(DemoTurretNames::kTripodSkin),
         .charType = kRifleTurretType, .health = 50.0f, .minSpeed = 0.0f, .maxSpeed = 0.0f, .weapon = kTurretWeapon,
         .goals = {kTurretGoal}},
        {.name = DemoNPCNames::kRivuTemplate, .skinHash = soldierSkin, .charType = kRivuInfantrymanType, .salvage = 10,
         .weapon = kRifle},
    };
    DemoInfantryWriter::AddTemplate(templates);
    DemoSquadWriter::AddTemplates(templates);
    DemoEmpWriter::AddTemplate(templates);
    DemoSniperWriter::AddTemplate(templates);
    ChunkWriter chunks;
    Templates(chunks, templates);
    chunks.Terminator();
    return ResourceFileWriter::Store(chunks.Data(), ResourceFileWriter::Storage::Plain);
}

void DemoNPCWriter::AddTemplates(ChunkWriter& chunks) {
    const uint32_t soldierSkin = Tavik_GetHashID(DemoShowcaseNames::kSoldierSkin);
    // One state, one primary number, no secondary layers: the rest animation is the soldier's idle.
    SkeletalChunkWriter::ExportedAnimationTable(
        chunks, {.tableHash = soldierSkin,
                 .states = 1,
                 .rows = 1,
                 .columns = 1,
                 .entries = {Tavik_GetHashID(DemoShowcaseNames::kSoldierIdle)}});
}

void DemoNPCWriter::AddEntities(ChunkWriter& chunks) {
    // Where the showcase soldier stood: a few units along +z from the start, turned to face it. He wears
    // the soldier's second fabric, so the level shows the skin in both.
    NPCRecord soldier;
    soldier.actor.charType = kRivuInfantrymanType;
    soldier.actor.skin = Tavik_GetHashID(DemoShowcaseNames::kSoldierSkin);
    soldier.actor.texture = Tavik_GetHashID_IgnoreExtension(DemoShowcaseNames::kSoldierSecondTexture);
    soldier.actor.salvage = 10;
    soldier.actor.engine.position = {0.0f, 0.0f, 4.0f};
    soldier.actor.engine.rotation = {0.0f, 1.0f, 0.0f, 0.0f};  // half a turn about y
    soldier.templateHash = Tavik_GetHashID(DemoNPCNames::kRivuTemplate);
    soldier.weaponType = kRifle;
    soldier.weaponRecord = NPCRecordWriter::WeaponRecord(30);
    soldier.aiBlock = AIBlockWriter::Block(DemoNPCNames::kTeamGuid, DemoNPCNames::kGuardZoneGuid,
                                           DemoNPCNames::kCombatZoneGuid, PatrolRoute());
    EntityFileWriter::Entity(chunks, {.guid = DemoNPCNames::kGuid, .type = 0x8001, .data = NPCRecordWriter::Record(soldier)});
}

std::vector<AIPatrolPointRecord> DemoNPCWriter::PatrolRoute() {
    // A triangle in front of the start, each point looking on to the next.
    return {{.position = {0.0f, 0.0f, 4.0f}, .facing = {1.0f, 0.0f, 0.0f}, .standTime = 2.0f},
            {.position = {4.0f, 0.0f, 6.0f}, .facing = {-1.0f, 0.0f, 0.0f}, .standTime = 2.0f},
            {.position = {-4.0f, 0.0f, 6.0f}, .facing = {0.0f, 0.0f, -1.0f}, .standTime = 2.0f}};
}

std::vector<uint8_t> DemoNPCWriter::OrderPayload() {
    // Go to the point at a run and hold it (arrival action 0).
    return AIOrderWriter::GetToPosition({.position = {DemoNPCNames::kOrderedPoint[0], DemoNPCNames::kOrderedPoint[1],
                                                      DemoNPCNames::kOrderedPoint[2]},
                                         .flags = 0x1,
                                         .speed = 1,
                                         .arrivalAction = 0});
}

}  // namespace tools
