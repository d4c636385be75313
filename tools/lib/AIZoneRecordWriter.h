// Writes the level records of the AI's places and teams from readable descriptions: combat zones (type
// 0x8029), guard zones (0x8012) with their guard points, openpoints (0x8034) and AI teams (0x8003).
//
//     std::vector<uint8_t> data;
//     tools::AIZoneRecordWriter::GuardZone(data, {.points = {{.position = {0, 0, 5}}}});
//     tools::EntityFileWriter::Entity(chunks, {.guid = 900, .type = 0x8012, .data = data});
//
// Versions and counts can be overridden for old or malformed fixtures.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace tools {

struct AIGuardPointRecord {
    std::array<float, 3> position = {0.0f, 0.0f, 0.0f};
    std::array<float, 3> facing = {0.0f, 0.0f, 1.0f};
    // Written only in point records of version 1.
    float lookInterval = 5.0f;
    float lookArc = 1.5707964f;
};

struct AIGuardZoneRecord {
    // 1: count, point version, points; 0: six unused words first.
    uint32_t version = 1;
    uint32_t pointVersion = 1;
    std::vector<AIGuardPointRecord> points = {};
    // -1: the number of points.
    int64_t count = -1;
};

struct AICombatZoneRecord {
    uint32_t version = 0;
    std::array<float, 3> centre = {0.0f, 0.0f, 0.0f};
    float radius = 10.0f;
};

struct AIOpenpointRecord {
    uint32_t version = 0;
    std::array<float, 3> position = {0.0f, 0.0f, 0.0f};
    std::array<float, 3> facing = {0.0f, 0.0f, 1.0f};
    float arc = 1.5707964f;
    float arcCosine = 0.70710677f;
};

struct AITeamMember {
    uint32_t guid = 999;
    uint32_t state = 2;  // guard
};

struct AITeamRecord {
    // 8; 7 and 6 carry six unused words before the parameters, and 6 no injury flag.
    uint32_t version = 8;
    std::vector<AITeamMember> members = {};
    // Grenades, cover times, emplacements, ranges, member limit: each 1, 2 or 3.
    std::array<int32_t, 5> parameters = {2, 2, 2, 2, 2};
    bool noInjuries = false;
    // -1: the number of members.
    int64_t count = -1;
};

class AIZoneRecordWriter {
public:
    static void GuardZone(std::vector<uint8_t>& data, const AIGuardZoneRecord& record);
    static void CombatZone(std::vector<uint8_t>& data, const AICombatZoneRecord& record);
    static void Openpoint(std::vector<uint8_t>& data, const AIOpenpointRecord& record);
    static void Team(std::vector<uint8_t>& data, const AITeamRecord& record);
};

}  // namespace tools
