// Writes the level records of the multiplayer pickup (type 0x800E) and the salvage pile (type 0x8021):
// each puts its own words before the usable static object's record, which the caller builds (for
// example with UsableStaticObjectRecordWriter) and passes in whole:
//
//     std::vector<uint8_t> record = tools::PickupRecordWriter::Pickup({.version = 0, .type = 5}, base);
//
// A version the readers do not know writes the version word alone before the base record.
#pragma once

#include <cstdint>
#include <vector>

namespace tools {

struct PickupPart {
    uint32_t version = 1;  // 0 and 1 carry the type; version 0 numbers the types without type 5
    uint32_t type = 11;
};

struct ScavPilePart {
    uint32_t version = 0;  // only version 0 carries the salvage
    uint32_t salvage = 0;
};

class PickupRecordWriter {
public:
    static std::vector<uint8_t> Pickup(const PickupPart& part, const std::vector<uint8_t>& usableStaticRecord);
    static std::vector<uint8_t> ScavPile(const ScavPilePart& part, const std::vector<uint8_t>& usableStaticRecord);
};

}  // namespace tools
