// Writes the level and save records of the level dressing: corpses (a static object record, then a
// version word), shields (a version word, then a static object record), jigsaw objects (a static object
// record and their pieces), distance fog volumes (52 bytes) and objective marker points (versions 1 to 3).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "tools/lib/StaticObjectRecordWriter.h"

namespace tools {

struct JigsawPart {
    float value = 0.0f;
    std::vector<float> pieceHealths = {50.0f, 50.0f, 50.0f};
    uint32_t fragmentSet = 0;
    uint32_t breakEffect = 0;
    // Written in place of the piece count when not negative (for malformed fixtures).
    int64_t pieceCountField = -1;
};

struct FogVolumeRecord {
    std::array<float, 3> centre = {0.0f, 0.0f, 0.0f};
    float innerRadius = 5.0f;
    float outerRadius = 10.0f;
    std::array<float, 3> colour = {1.0f, 0.0f, 0.0f};
    float nearPlane = 1.0f;
    float farPlane = 50.0f;
    float valueAtFar = 1.0f;
    float skyboxFactor = 0.5f;
};

struct MarkerPointRecord {
    uint32_t version = 3;
    std::array<float, 3> position = {0.0f, 0.0f, 0.0f};
    std::array<float, 3> offset = {0.0f, 0.0f, 0.0f};
    uint32_t followed = 999;
    std::array<float, 4> colour = {1.0f, 1.0f, 0.0f, 1.0f};
    uint32_t objectiveNumber = 0;
    uint32_t objectiveText = 0;
    int32_t counter = 0;  // version 3
    uint32_t state = 0;   // version 1: the packed state and flag word
    uint32_t flags = 0;
};

class PeripheryPropWriter {
public:
    static constexpr uint16_t kMarkerPointType = 0x8006;
    static constexpr uint16_t kFogVolumeType = 0x8015;
    static constexpr uint16_t kCorpseType = 0x801A;
    static constexpr uint16_t kShieldType = 0x804F;
    static constexpr uint16_t kJigsawType = 0x8053;
    static constexpr uint32_t kFogVolumeBytes = 52;

    static std::vector<uint8_t> CorpseRecord(const StaticObjectRecord& record);
    static std::vector<uint8_t> ShieldRecord(const StaticObjectRecord& record);
    static std::vector<uint8_t> JigsawRecord(const StaticObjectRecord& record, const JigsawPart& jigsaw);
    static std::vector<uint8_t> FogVolume(const FogVolumeRecord& record);
    // Version 3 writes 68 bytes, 2 writes 64, 1 writes 52; any other the version word alone.
    static std::vector<uint8_t> MarkerPoint(const MarkerPointRecord& record);
};

}  // namespace tools
