// Writes the patrol boat's level and save record: the vehicle's record first (its version word
// included), then the boat's own part (version 0: shell timer, shell interval, flags). Versions and the
// presence of the boat's part are written as given, so malformed fixtures are descriptions too.
//
//     std::vector<uint8_t> data = tools::PatrolBoatRecordWriter::Record(
//         {.shellInterval = 3.0f, .vehicle = {.active = true, .trackName = "river"}});
#pragma once

#include <cstdint>
#include <vector>

#include "tools/lib/VehicleRecordWriter.h"

namespace tools {

struct PatrolBoatPart {
    bool withBoatPart = true;  // false: the vehicle's record alone, as a vehicle version 3 record has it
    uint32_t version = 0;
    float shellTimer = 5.0f;
    float shellInterval = 5.0f;
    uint32_t flags = 0x80000000u;  // under way
    VehiclePart vehicle = {.actor = {.charType = 15}};
};

class PatrolBoatRecordWriter {
public:
    static std::vector<uint8_t> Record(const PatrolBoatPart& part);
};

}  // namespace tools
