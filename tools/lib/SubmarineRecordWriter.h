// Writes the submarine's level and save record: its version word, the game's and the engine's
// physical-object parts, then (for version 0) the fire timer, the fire interval and the flags. The
// version is written as given, so a record of another version is the base parts alone:
//
//     std::vector<uint8_t> data = tools::SubmarineRecordWriter::Record({.fireInterval = 4.0f,
//                                                                       .flags = 0x80000000u});
#pragma once

#include <cstdint>
#include <vector>

#include "tools/lib/GameObjectRecordWriter.h"
#include "tools/lib/PhysicalObjectRecordWriter.h"

namespace tools {

struct SubmarineRecord {
    uint32_t version = 0;
    GameObjectPart game = {};
    PhysicalObjectPart engine = {.health = 400.0f, .bbIndex = 14, .damageableWord = 0x80000000u};
    float fireTimer = 10.0f;
    float fireInterval = 10.0f;
    uint32_t flags = 0;  // bit 31: switched on
};

class SubmarineRecordWriter {
public:
    static std::vector<uint8_t> Record(const SubmarineRecord& record);
};

}  // namespace tools
