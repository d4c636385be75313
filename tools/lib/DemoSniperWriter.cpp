/*
 * Adds one sniper to the demo level in two halves: a template appended to the caller's list, and a
 * placed NPC entity written to the level's chunks. The entity points at its template by the hash
 * of the template's name, so both halves take that name from the same constant. Nothing is kept
 * between the two calls.
 */
#include "tools/lib/DemoSniperWriter.h"

#include "engine/core/Tavik_GetHashID.h"
#include "tools/lib/AIBlockWriter.h"
#include "tools/lib/DemoInfantryWriter.h"
#include "tools/lib/DemoShowcaseWriter.h"
#include "tools/lib/EntityFileWriter.h"
#include "tools/lib/NPCRecordWriter.h"

namespace tools {

namespace {
// The demo disc carries no NPC sniper rifle: the sniper fires the soldiers' rifle.
constexpr uint32_t kRifle = 1;
}  // namespace

void DemoSniperWriter::AddTemplate(std::vector<NPCTemplateRecord>& templates) {
    templates.push_back({.name = DemoSniperNames::kTemplate,
                         .skinHash = Tavik_GetHashID(DemoShowcaseNames::kSoldierSkin),
                         .charType = DemoSniperNames::kCharType,
                         .salvage = 10,
                         .weapon = kRifle,
                         .goals = {DemoSniperNames::kGoal}});
}

void DemoSniperWriter::AddEntities(ChunkWriter& chunks) {
    NPCRecord sniper;
    // Character type, skin, salvage, weapon and goal are written out here as well as in the
    // template, so a change to one of them belongs in both places.
    sniper.actor.charType = DemoSniperNames::kCharType;
    sniper.actor.skin = Tavik_GetHashID(DemoShowcaseNames::kSoldierSkin);
    sniper.actor.salvage = 10;
    // This is also the first patrol point below, so the sniper starts on its post. Both facings
    // are the unit diagonal towards negative x and z, which from (9, 9) points at the hall's
    // origin.
    sniper.actor.engine.position = {9.0f, 0.0f, 9.0f};
    sniper.templateHash = Tavik_GetHashID(DemoSniperNames::kTemplate);
    sniper.weaponType = kRifle;
    sniper.weaponRecord = NPCRecordWriter::WeaponRecord(30);
    // Its post is two points a step apart, both looking across the hall to the start; its rounds go wide
    // of players like the other soldiers'.
    sniper.aiBlock = AIBlockWriter::Block(AIBlockRecord{.teamGuid = DemoInfantryNames::kTeamGuid,
                                                        .guardZoneGuid = 999,
                                                        .combatZoneGuid = DemoInfantryNames::kCombatZoneGuid,
                                                        .patrol = {{.position = {9.0f, 0.0f, 9.0f},
                                                                    .facing = {-0.70710677f, 0.0f, -0.70710677f},
                                                                    .standTime = 5.0f},
                                                                   {.position = {8.5f, 0.0f, 9.0f},
                                                                    .facing = {-0.70710677f, 0.0f, -0.70710677f},
                                                                    .standTime = 5.0f}},
                                                        .goalType = DemoSniperNames::kGoal,
                                                        .shootToMissMode = 2});
    // The record is turned into bytes here, so every field of the sniper has to be set before this
    // call.
    EntityFileWriter::Entity(chunks, {.guid = DemoSniperNames::kGuid, .type = 0x8001, .data = NPCRecordWriter::Record(sniper)});
}

}  // namespace tools
