// Writes the level and save records of the bombardment: the bomb target's box (version 0, 48 bytes),
// the attack dropship's record (version 2: the vehicle's record, then the missile timer, interval and
// flags) and the traitor dropship's (version 1: the vehicle's record, then its flags). Versions are
// written as given, so refused records are descriptions too.
//
//     std::vector<uint8_t> target = tools::BombardmentRecordWriter::BombTarget({.box = {-5, 5, 0, 0, 10, 20}});
//     std::vector<uint8_t> dropship =
//         tools::BombardmentRecordWriter::AttackVirud({.interval = 4.0f, .vehicle = {.trackName = "raid"}});
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "tools/lib/VehicleRecordWriter.h"

namespace tools {

struct BombTargetPart {
    uint32_t version = 0;
    std::array<float, 6> box = {-1.0f, 1.0f, -1.0f, 1.0f, -1.0f, 1.0f};  // min x, max x, min y, max y, min z, max z
    std::array<float, 4> rotation = {0.0f, 0.0f, 0.0f, 1.0f};            // x, y, z, w
    uint32_t flags = 0x80000000u;                                         // bit 31: active
};

struct AttackVirudPart {
    uint32_t version = 2;
    VehiclePart vehicle = {.actor = {.charType = 28}};
    float missileTimer = 0.0f;
    float interval = 1.0f;
    uint32_t flags = 0;
};

struct TraitorVirudPart {
    uint32_t version = 1;
    VehiclePart vehicle = {.actor = {.charType = 37}};
    uint32_t flags = 0;
};

class BombardmentRecordWriter {
public:
    static std::vector<uint8_t> BombTarget(const BombTargetPart& part);
    static std::vector<uint8_t> AttackVirud(const AttackVirudPart& part);
    static std::vector<uint8_t> TraitorVirud(const TraitorVirudPart& part);
};

}  // namespace tools
