#include "tools/lib/DemoGunnerWriter.h"

#include <cmath>

#include "engine/core/Tavik_GetHashID.h"
#include "tools/lib/AIBlockWriter.h"
#include "tools/lib/DemoHeavyMachineGunWriter.h"
#include "tools/lib/DemoInfantryWriter.h"
#include "tools/lib/DemoShowcaseWriter.h"
#include "tools/lib/EntityFileWriter.h"
#include "tools/lib/NPCRecordWriter.h"

namespace tools {

namespace {
constexpr uint32_t kRivuInfantrymanType = 4;
constexpr uint32_t kRifle = 1;
}  // namespace

void DemoGunnerWriter::AddEntities(ChunkWriter& chunks) {
    // He starts at the gun's use place, 1.5 behind it on the floor.
    const auto& gun = DemoHeavyMachineGunPlacement::kPosition;
    const float yaw = DemoHeavyMachineGunPlacement::kRestYaw;
    NPCRecord gunner;
    gunner.actor.charType = kRivuInfantrymanType;
    gunner.actor.skin = Tavik_GetHashID(DemoShowcaseNames::kSoldierSkin);
    gunner.actor.salvage = 10;
    gunner.actor.engine.position = {gun[0] - 1.5f * std::sin(yaw), 0.0f, gun[2] - 1.5f * std::cos(yaw)};
    gunner.templateHash = Tavik_GetHashID(DemoInfantryNames::kTemplate);
    gunner.weaponType = kRifle;
    gunner.weaponRecord = NPCRecordWriter::WeaponRecord(30);
    // The hall is small: he stays on the gun however near the player comes (the level's leave distances),
    // and his rounds go wide of players like the other soldiers'. He is deaf, so the start's grenade
    // blast does not send him off to investigate before he has seen the player across his gun.
    gunner.aiBlock = AIBlockWriter::Block(AIBlockRecord{.teamGuid = DemoInfantryNames::kTeamGuid,
                                                        .guardZoneGuid = DemoInfantryNames::kGuardZoneGuid,
                                                        .combatZoneGuid = DemoInfantryNames::kCombatZoneGuid,
                                                        .emplacementGuid = DemoHeavyMachineGunPlacement::kGuid,
                                                        .goalType = DemoGunnerNames::kGoal,
                                                        .shootToMissMode = 2,
                                                        .leaveEmplacementForward = 1.0f,
                                                        .leaveEmplacementBack = 1.0f,
                                                        .hearingFactor = 0.0f});
    EntityFileWriter::Entity(chunks, {.guid = DemoGunnerNames::kGuid, .type = 0x8001, .data = NPCRecordWriter::Record(gunner)});
}

}  // namespace tools
