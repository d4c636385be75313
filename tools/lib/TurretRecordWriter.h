// Writes the level and save records of the automated turrets from readable descriptions: the turret's
// part (version 3: flags, allegiance group, a count of message-set indices and the indices) in front of
// the physical-object parts, and the pill box's part (version 4: broken, wake delay) in front of that.
// Versions, counts and indices are written as given, so malformed fixtures are descriptions too:
//
//     std::vector<uint8_t> pillBox = tools::TurretRecordWriter::PillBoxRecord({.turret = {.group = 2}});
//     tools::EntityFileWriter::Entity(chunks, {.guid = 7000, .type = 0x8028, .data = pillBox});
#pragma once

#include <cstdint>
#include <vector>

#include "tools/lib/GameObjectRecordWriter.h"
#include "tools/lib/PhysicalObjectRecordWriter.h"

namespace tools {

struct AutomatedTurretRecord {
    uint32_t version = 3;
    uint32_t flags = 0;                 // bit 31 active; 30 has target; 29 disabled; 28 targeting off; 27, 26 ignores
    uint32_t group = 0;                 // allegiance group
    int64_t count = -1;                 // the count word; -1 writes the number of indices
    std::vector<uint16_t> messageSets = {0xFFFF, 0xFFFF};
    GameObjectPart game = {};
    PhysicalObjectPart engine = {.health = 100.0f, .bbIndex = 9, .damageableWord = 0x80000000u};
};

struct PillBoxRecord {
    uint32_t version = 4;
    uint32_t broken = 0;
    float wakeDelay = 0.0f;
    AutomatedTurretRecord turret = {};
};

class TurretRecordWriter {
public:
    // A version other than 3 writes the version word alone.
    static std::vector<uint8_t> TurretRecord(const AutomatedTurretRecord& record);
    // A version other than 4 writes the version word alone.
    static std::vector<uint8_t> PillBoxRecord(const tools::PillBoxRecord& record);
};

}  // namespace tools
