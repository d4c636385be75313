// Writes the drill probe's level and save record from a readable description: its version word, the
// game's and the engine's physical-object parts, then its own part (version 0 has no deployed bytes;
// any other version than 0 and 1 writes nothing after the base parts). Versions are written as given, so
// malformed fixtures are descriptions too:
//
//     std::vector<uint8_t> probe = tools::DrillProbeRecordWriter::Record({.passengers = {5800, 999, 999, 999}});
//     tools::EntityFileWriter::Entity(chunks, {.guid = 5790, .type = 0x8049, .data = probe});
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "tools/lib/GameObjectRecordWriter.h"
#include "tools/lib/PhysicalObjectRecordWriter.h"

namespace tools {

struct DrillProbeRecord {
    uint32_t version = 1;
    GameObjectPart game = {};
    PhysicalObjectPart engine = {.health = 100.0f, .skinHash = 0x8EB7D2CCu, .animationHash = 0x97A0C7C6u,
                                 .bbIndex = 19, .flags = 0x461};
    float timer = 0.0f;
    uint32_t state = 0;  // 0 dormant, 1 emerging, 2 deploying, 3 retreating
    std::array<uint32_t, 4> passengers = {999, 999, 999, 999};  // NPC actors or NPC spawners
    // Bits 31-27: two-stage retreat, guns off, retreat when empty, ordered exits, surfaced.
    uint32_t flags = 0;
    std::array<uint8_t, 4> deployed = {0, 0, 0, 0};  // written from version 1 on
};

class DrillProbeRecordWriter {
public:
    static std::vector<uint8_t> Record(const DrillProbeRecord& record);
};

}  // namespace tools
