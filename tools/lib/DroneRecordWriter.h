// Writes the level and save records of the drone family from readable descriptions: the drone team
// (version 1, or version 0 without the hidden flag), the drone (its part first, then the game's and
// the engine's physical-object parts), the lead drone (the drone's record and the lead's part) and the
// drone launcher (its version word, the physical-object parts, then its own part; version 2 has no
// weak-point points). Versions and counts are written as given, so malformed fixtures are descriptions
// too:
//
//     std::vector<uint8_t> team = tools::DroneRecordWriter::TeamRecord({.members = {6100, 6101}});
//     tools::EntityFileWriter::Entity(chunks, {.guid = 6000, .type = 0x8017, .data = team});
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "tools/lib/GameObjectRecordWriter.h"
#include "tools/lib/PhysicalObjectRecordWriter.h"

namespace tools {

struct DroneTeamRecord {
    uint32_t version = 1;
    uint32_t state = 0;                 // 0 dormant, 1 searching, 2 attacking, 3 scrambled
    std::vector<uint32_t> members = {}; // up to twelve; the rest of the slots are written as 999
    std::array<float, 3> launchPosition = {0.0f, 0.0f, 0.0f};
    float targetRadius = 10.0f;
    bool hidden = false;                // written from version 1 on
};

struct DroneRecord {
    uint32_t version = 2;
    uint32_t team = 999;
    uint32_t version0Word = 0;          // the word version 0 carries before the team
    GameObjectPart game = {};
    PhysicalObjectPart engine = {.health = 25.0f, .damageableWord = 0x80000000u};
};

struct LeadDroneRecord {
    DroneRecord drone = {};
    uint32_t leadVersion = 2;           // written when the drone's version is 2 or more
    float wanderRadius = 10.0f;         // written when the lead's version is 2
    float attackCooldown = 3.0f;
};

struct DroneLauncherRecord {
    uint32_t version = 3;
    GameObjectPart game = {};
    PhysicalObjectPart engine = {.health = 120.0f, .damageableWord = 0x80000000u};
    uint32_t state = 0;                 // 0 hidden, 1 armed, 2 launched
    uint32_t team = 999;
    float armTimer = 0.0f;
    float launchRange = 10.0f;
    float weakPointPoints = 20.0f;      // written from version 3 on
    uint32_t flags = 0;                 // bits 31-27: disabled, AI off, targeting off, groups 2 and 1 ignored
};

class DroneRecordWriter {
public:
    static constexpr uint32_t kMaxMembers = 12;

    static std::vector<uint8_t> TeamRecord(const DroneTeamRecord& record);
    static std::vector<uint8_t> DroneRecord(const tools::DroneRecord& record);
    static std::vector<uint8_t> LeadRecord(const LeadDroneRecord& record);
    static std::vector<uint8_t> LauncherRecord(const DroneLauncherRecord& record);
};

}  // namespace tools
