// Writes the payloads of the scripted orders a level script sends an NPC, word by word in their wire
// order (word 0 is read by nobody and written 0): go to a position (0x800A), take cover (0x800B),
// follow an actor (0x800C), the one-word orders stay put, fight in a combat zone and use an emplacement
// (0x800D to 0x800F), and deliver a line (0x801B).
//
//     std::vector<uint8_t> data = tools::AIOrderWriter::GetToPosition({.position = {1, 0, 2}, .flags = 0x1});
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace tools {

struct AIGetToPositionOrder {
    std::array<float, 3> position = {0.0f, 0.0f, 0.0f};
    float heading = 0.0f;
    float scatterRadius = 0.0f;
    uint32_t flags = 0x1;
    uint32_t speed = 0;
    uint32_t arrivalAction = 0;
    uint32_t repeatCount = 0;
    uint32_t animationKind = 0;
    uint32_t subjectGuid = 999;
    int32_t staticMessageIndex = -1;
};

struct AIGetToCoverOrder {
    int32_t coverpointIndex = -1;
    uint32_t flags = 0;
    float combatRange = 0.0f;
    uint32_t speed = 0;
    uint32_t fightMode = 0;
};

struct AIFollowActorOrder {
    uint32_t flags = 0;
    uint32_t leaderGuid = 999;
    float nearDistance = 4.0f;
    float farDistance = 8.0f;
};

struct AIDeliverDialogueOrder {
    uint32_t sound = 0;
    uint32_t addresseeGuid = 999;
    uint32_t flags = 0;
    uint32_t speechWord = 0;
    float talkDistanceSq = 0.0f;
    int32_t staticMessageIndex = -1;
};

class AIOrderWriter {
public:
    static std::vector<uint8_t> GetToPosition(const AIGetToPositionOrder& order);
    static std::vector<uint8_t> GetToCover(const AIGetToCoverOrder& order);
    static std::vector<uint8_t> FollowActor(const AIFollowActorOrder& order);
    // Stay put (its flags), fight in a combat zone (the zone's GUID), use an emplacement (its GUID).
    static std::vector<uint8_t> OneWord(uint32_t value);
    static std::vector<uint8_t> DeliverDialogue(const AIDeliverDialogueOrder& order);
};

}  // namespace tools
