// Writes the Zizadozor's level and save record: its version word, the game's and the engine's
// physical-object parts, then (for version 0) each turret's health, aim yaw and sweep-fire byte padded to
// twelve bytes. The version is written as given, so a record of another version is the base parts alone:
//
//     std::vector<uint8_t> machine = tools::ZizadozorRecordWriter::Record({.turrets = {{.sweepFire = 1}, {}}});
//     tools::EntityFileWriter::Entity(chunks, {.guid = 6100, .type = 0x8047, .data = machine});
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "tools/lib/GameObjectRecordWriter.h"
#include "tools/lib/PhysicalObjectRecordWriter.h"

namespace tools {

struct ZizadozorTurretRecord {
    float health = 90.0f;
    float yaw = 0.0f;
    uint8_t sweepFire = 0;  // nonzero: sweep and fire while no target is found
};

struct ZizadozorRecord {
    uint32_t version = 0;
    GameObjectPart game = {};
    PhysicalObjectPart engine = {.health = 100.0f, .shapeHash = 0xDE910C03u, .skinHash = 0x6D5F0EFBu,
                                 .animationHash = 0x581FF49Au, .secondAnimationWord = 0x874F6287u, .bbIndex = 17,
                                 .damageableWord = 0x80000000u, .flags = 0x400};
    std::array<ZizadozorTurretRecord, 2> turrets = {};
};

class ZizadozorRecordWriter {
public:
    static std::vector<uint8_t> Record(const ZizadozorRecord& record);
};

}  // namespace tools
