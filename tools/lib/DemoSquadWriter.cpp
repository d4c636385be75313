#include "tools/lib/DemoSquadWriter.h"

#include <array>

#include "engine/core/Tavik_GetHashID.h"
#include "tools/lib/AIBlockWriter.h"
#include "tools/lib/AIZoneRecordWriter.h"
#include "tools/lib/DemoInfantryWriter.h"
#include "tools/lib/DemoShowcaseWriter.h"
#include "tools/lib/EntityFileWriter.h"
#include "tools/lib/NPCRecordWriter.h"

namespace tools {

namespace {

constexpr uint32_t kRifle = 1;
constexpr uint16_t kTeamType = 0x8003;
constexpr uint16_t kNPCType = 0x8001;

}  // namespace

void DemoSquadWriter::AddTemplates(std::vector<NPCTemplateRecord>& templates) {
    const uint32_t skin = Tavik_GetHashID(DemoShowcaseNames::kSoldierSkin);
    templates.push_back({.name = DemoSquadNames::kSergeantTemplate,
                         .skinHash = skin,
                         .charType = DemoSquadNames::kSergeantType,
                         .salvage = 10,
                         .weapon = kRifle,
                         .goals = {DemoSquadNames::kSergeantGoal}});
    // The shotgun-man carries the rifle of the demo disc; its goal makes it charge.
    templates.push_back({.name = DemoSquadNames::kShotgunmanTemplate,
                         .skinHash = skin,
                         .charType = 4,
                         .salvage = 10,
                         .weapon = kRifle,
                         .goals = {DemoSquadNames::kShotgunmanGoal}});
    templates.push_back({.name = DemoSquadNames::kEliteTemplate,
                         .skinHash = skin,
                         .charType = DemoSquadNames::kEliteType,
                         .salvage = 10,
                         .weapon = kRifle,
                         .goals = {DemoSquadNames::kEliteGoal}});
}

void DemoSquadWriter::AddEntities(ChunkWriter& chunks) {
    // Two elites on the hall's east side, a few metres from the two east corners' cover, holding the
    // hall's guard zone inside its combat zone; the player's grenade lands in the far north-west, so
    // they fight in turns rather than flee it.
    const std::array<std::array<float, 3>, 2> positions = {{{7.0f, 0.0f, -6.0f}, {7.0f, 0.0f, 6.0f}}};
    for (uint32_t index = 0; index < 2; ++index) {
        NPCRecord elite;
        elite.actor.charType = DemoSquadNames::kEliteType;
        elite.actor.skin = Tavik_GetHashID(DemoShowcaseNames::kSoldierSkin);
        elite.actor.salvage = 10;
        elite.actor.engine.position = positions[index];
        elite.templateHash = Tavik_GetHashID(DemoSquadNames::kEliteTemplate);
        elite.weaponType = kRifle;
        elite.weaponRecord = NPCRecordWriter::WeaponRecord(30);
        elite.aiBlock = AIBlockWriter::Block(AIBlockRecord{.teamGuid = DemoSquadNames::kEliteTeamGuid,
                                                           .guardZoneGuid = DemoInfantryNames::kGuardZoneGuid,
                                                           .combatZoneGuid = DemoInfantryNames::kCombatZoneGuid,
                                                           .goalType = DemoSquadNames::kEliteGoal,
                                                           // Like the hall's soldiers, their rounds go wide of players.
                                                           .shootToMissMode = 2});
        EntityFileWriter::Entity(chunks, {.guid = DemoSquadNames::kEliteGuids[index],
                                          .type = kNPCType,
                                          .data = NPCRecordWriter::Record(elite)});
    }
    std::vector<uint8_t> team;
    AITeamRecord teamRecord;
    for (uint32_t guid : DemoSquadNames::kEliteGuids) {
        teamRecord.members.push_back({.guid = guid});
    }
    AIZoneRecordWriter::Team(team, teamRecord);
    EntityFileWriter::Entity(chunks, {.guid = DemoSquadNames::kEliteTeamGuid, .type = kTeamType, .flags = 0x2, .data = team});
}

}  // namespace tools
