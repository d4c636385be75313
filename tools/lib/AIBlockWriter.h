// Writes the AI block that ends an NPC's level and save record (version 10): the NPC's team, guard
// and combat zones, preset emplacement, patrol route, active goal, pending scripted order, then the
// goal's, scripted behaviours', tactical, movement and knowledge blocks. A level-placed NPC gets its
// team, zones and route from here.
//
//     tools::NPCRecord soldier = ...;
//     soldier.aiBlock = tools::AIBlockWriter::Block(5703, 5700, 5701, {{.position = {4, 0, 0}}, ...});
//
// Counts and versions can be overridden for malformed fixtures.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace tools {

struct AIPatrolPointRecord {
    std::array<float, 3> position = {0.0f, 0.0f, 0.0f};
    std::array<float, 3> facing = {0.0f, 0.0f, 1.0f};
    float lookConeAngle = 1.5707964f;
    float standTime = 3.0f;
};

struct AIBlockRecord {
    uint32_t version = 10;
    uint32_t teamGuid = 999;
    uint32_t guardZoneGuid = 999;
    uint32_t combatZoneGuid = 999;
    uint32_t emplacementGuid = 999;
    uint32_t reservedFlag = 0;
    std::vector<AIPatrolPointRecord> patrol = {};
    // The active goal's type: 0 the infantryman's; a type with no goal class gets the default goal.
    uint16_t goalType = 0;
    bool paused = false;
    std::array<uint32_t, 3> scriptedBehaviours = {0, 0, 0};
    // 0xFFFF: no pending order.
    uint16_t pendingMessageId = 0xFFFF;
    std::vector<uint8_t> pendingMessageData = {};
    // The goal's block: a version word of 0 is the short form every goal reads as "nothing stored".
    std::vector<uint8_t> goalBlock = {0, 0, 0, 0};
    // Appended after the goal's block, as given (the scripted behaviours' blocks).
    std::vector<uint8_t> behaviourBlocks = {};
    // Tactical block (version 8).
    float grenadeScatter = 0.5f;
    float healthFraction = 1.0f;
    int32_t shootToMissMode = 0;
    float leaveEmplacementForward = 10.0f;
    float leaveEmplacementBack = 15.0f;
    // Knowledge block: vision (version 2; field of view in radians), hearing (version 1), touch (0).
    float fieldOfView = 1.9198622f;  // 110 degrees
    float sightRangeSq = 900.0f;
    float hearingFactor = 1.0f;
    bool touchIgnoresDamage = false;
    // Overrides (for malformed fixtures); -1: the real values.
    int64_t patrolCountField = -1;
    int64_t messageSizeField = -1;
};

class AIBlockWriter {
public:
    static std::vector<uint8_t> Block(const AIBlockRecord& record);
    // The block of a guard placed by the level: its team, guard and combat zones and patrol route, the
    // infantryman's goal, nothing scripted, the senses of the standard soldier template.
    static std::vector<uint8_t> Block(uint32_t teamGuid, uint32_t guardZoneGuid, uint32_t combatZoneGuid,
                                      const std::vector<AIPatrolPointRecord>& patrol);
};

}  // namespace tools
