/*
 * Builds nested blocks by appending to one buffer in reading order. A grenade therefore holds a
 * version word of its own, then the projectile's block with its version word, and last the
 * upgrades' block with another.
 */
#include "tools/lib/ProjectileRecordWriter.h"

#include "tools/lib/TriggerRecordWriter.h"

namespace tools {

namespace {
using W = TriggerRecordWriter;
}  // namespace

void ProjectileRecordWriter::Projectile(std::vector<uint8_t>& data, const ServerProjectilePart& part) {
    W::U32(data, part.version);
    DoorRecordWriter::Projectile(data, part.engine);
    GameObjectRecordWriter::GamePart(data, part.game);
    PhysicalObjectRecordWriter::PhysicalObject(data, part.physical);
}

void ProjectileRecordWriter::Upgrades(std::vector<uint8_t>& data, const UpgradePart& part) {
    W::U32(data, part.version);
    W::U32(data, part.objectType);
    // The count is taken from the list and stands before the owner, the levels after it: levels
    // {2, 0} with owner 999 write 2, 999, 2, 0.
    W::U32(data, static_cast<uint32_t>(part.levels.size()));
    W::U32(data, part.owner);
    for (const uint32_t level : part.levels) {
        W::U32(data, level);
    }
}

std::vector<uint8_t> ProjectileRecordWriter::UpgradeableGrenade(const ServerProjectilePart& projectile,
                                                                const UpgradePart& upgrades, uint32_t version) {
    std::vector<uint8_t> data;
    W::U32(data, version);
    Projectile(data, projectile);
    Upgrades(data, upgrades);
    return data;
}

}  // namespace tools
