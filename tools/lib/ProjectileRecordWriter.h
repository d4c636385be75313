// Writes the save and level records of the server projectiles from a readable description: the
// projectile's block (its version word, the engine projectile's 48-byte record, the game's and the
// engine's physical-object parts) and, for the upgradeable grenades, the block around it:
//
//     tools::ServerProjectilePart grenade;
//     grenade.engine.timer = 3.0f;
//     grenade.physical.position = {3.2f, 0.0f, 6.5f};
//     tools::EntityFileWriter::Entity(chunks, {.guid = 5210, .type = 0x8002,
//                                              .data = tools::ProjectileRecordWriter::UpgradeableGrenade(
//                                                  grenade, {.objectType = 7})});
#pragma once

#include <cstdint>
#include <vector>

#include "tools/lib/DoorRecordWriter.h"
#include "tools/lib/GameObjectRecordWriter.h"
#include "tools/lib/PhysicalObjectRecordWriter.h"

namespace tools {

// The game projectile's block: its version word, the engine projectile's record (owner = the firer,
// timer 0 = none), the game's and the engine's physical-object parts.
struct ServerProjectilePart {
    uint32_t version = 0;
    ProjectilePart engine = {};
    GameObjectPart game = {};
    PhysicalObjectPart physical = {.health = 1.0f, .damageableWord = 0x80000000u};
};

struct UpgradePart {
    uint32_t version = 0;
    uint32_t objectType = 0;
    uint32_t owner = 999;
    std::vector<uint32_t> levels = {0};
};

class ProjectileRecordWriter {
public:
    // The projectile's block.
    static void Projectile(std::vector<uint8_t>& data, const ServerProjectilePart& part);
    // The upgradeable object's block: version, object type, feature count, owner, the levels.
    static void Upgrades(std::vector<uint8_t>& data, const UpgradePart& part);
    // A frag or incendiary grenade: a version word (0), the projectile's block, the upgrades.
    static std::vector<uint8_t> UpgradeableGrenade(const ServerProjectilePart& projectile, const UpgradePart& upgrades,
                                                   uint32_t version = 0);
};

}  // namespace tools
