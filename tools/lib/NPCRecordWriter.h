// Writes a non-player character's level and save record (entity type 0x8001): its version word, the
// server actor's part (version 13: character type, skin, texture, respawn health, salvage, flags, the
// engine actor's word, then the game's and the engine's physical-object parts), and the NPC's own
// fields of version 20. Counts and ids are written as given, so malformed fixtures are descriptions too.
//
//     tools::NPCRecord npc{.actor = {.charType = 4, .skin = 0x0033AFC3}, .staticIds = {7, 0xFFFF, ...}};
//     std::vector<uint8_t> data = tools::NPCRecordWriter::Record(npc);
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "tools/lib/GameObjectRecordWriter.h"
#include "tools/lib/PhysicalObjectRecordWriter.h"

namespace tools {

struct ActorPart {
    uint32_t version = 13;
    uint32_t charType = 4;
    uint32_t skin = 0;
    uint32_t texture = 0;
    float respawnHealth = 100.0f;
    uint32_t salvage = 0;
    uint32_t flags = 0;
    GameObjectPart game = {};
    PhysicalObjectPart engine = {.health = 100.0f, .damageableWord = 0x80000000u};
};

struct NPCRecord {
    uint32_t version = 20;
    // A soldier stands in the humanoid's standing box (row 0), the box every actor is made with: the other
    // side's NPCs (the planted rifle's turret among them) see him and aim at him by it.
    ActorPart actor = {.engine = {.health = 100.0f, .bbIndex = 0, .damageableWord = 0x80000000u}};
    uint32_t templateHash = 0;
    // The flag word as stored, without the fall-direction bit (set from fallDirection): bit 30 active,
    // 29 kept for the record, 28 sticky grenade, 26 damage only from players.
    uint32_t flags = 1u << 30;
    std::optional<std::array<float, 3>> fallDirection = std::nullopt;
    uint32_t weaponType = 0;
    std::vector<uint8_t> weaponRecord = {};  // written only with a weapon type
    std::vector<uint32_t> staticIds = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
    std::vector<uint32_t> aiTriggeredIds = {};
    // The AI block that ends the record (AIBlockWriter); empty: the record stops before it.
    std::vector<uint8_t> aiBlock = {};
    // Override the stored counts (for malformed fixtures); -1: the lists' sizes.
    int64_t staticCountField = -1;
    int64_t aiTriggeredCountField = -1;
};

class NPCRecordWriter {
public:
    // A weapon's own record: its version word and the rounds in it.
    static std::vector<uint8_t> WeaponRecord(uint32_t rounds, uint32_t version = 1);
    // The server actor's part alone.
    static void Actor(std::vector<uint8_t>& data, const ActorPart& part);
    static std::vector<uint8_t> Record(const NPCRecord& record);
};

}  // namespace tools
