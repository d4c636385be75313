// Writes the level-data parts of doors, and of the physics object and projectile that sit beside them,
// from readable descriptions. A door record of the game's classes is the door's part followed by the
// physical object's part:
//
//     std::vector<uint8_t> data;
//     tools::DoorRecordWriter::Door(data, {.closed = {0, 0, 0}, .open = {0, -3, 0}, .travelTime = 2.0f,
//                                          .linkedDoors = {5001}});
//     tools::PhysicalObjectRecordWriter::PhysicalObject(data, {});
//     tools::EntityFileWriter::Entity(chunks, {.guid = 5000, .type = 0x8019, .data = data});
//
// The game's doors (level type 19) put their own words before both parts and the game object's part
// before the physical object's:
//
//     tools::DoorRecordWriter::GameDoorRecord(data, {.version = 3, .lockedAnim = 0xA1}, {}, {}, {});
//
// Count fields can be overridden for malformed fixtures; a record cut short is the written bytes with
// their end dropped.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "tools/lib/GameObjectRecordWriter.h"
#include "tools/lib/PhysicalObjectRecordWriter.h"

namespace tools {

struct DoorPart {
    // 6 and 7: positions, time, flags and sounds; 0: without the sounds; 1 to 5 and above 7: the
    // version word alone. The linked doors follow in every version, the old blocked links in 4 to 6.
    uint32_t version = 7;
    std::array<float, 3> closed = {0.0f, 0.0f, 0.0f};
    std::array<float, 3> open = {0.0f, 0.0f, 0.0f};
    float travelTime = 1.0f;
    uint32_t flags = 0x08000000;
    std::array<uint32_t, 9> sounds = {};
    std::vector<uint32_t> linkedDoors = {};
    std::vector<BlockedLinkEntry> blockedLinks = {};
    // Override the count fields (for malformed fixtures); -1: the data's.
    int64_t linkedDoorCountField = -1;
    int64_t blockedLinkCountField = -1;
};

// The game door's own words, in file order: the animations, then their values.
struct GameDoorPart {
    // 3: both animations and both values; 2: the animations; 1: one word the door passes over; 0 and
    // above 3: the version word alone.
    uint32_t version = 3;
    uint32_t lockedAnim = 0;
    uint32_t unlockedAnim = 0;
    uint32_t lockedValue = 0;
    uint32_t unlockedValue = 0;
    uint32_t version1Word = 0;
};

struct PhysicsObjectPart {
    // 1: the version word alone; 2: and the static word; 3: without the last float; 4: everything.
    uint32_t version = 4;
    bool isStatic = true;
};

struct ProjectilePart {
    uint32_t version = 0;  // carried, never checked
    uint32_t owner = 999;
    std::array<float, 3> impulse = {0.0f, 0.0f, 0.0f};
    std::array<float, 3> spinVelocity = {0.0f, 0.0f, 0.0f};
    std::array<float, 3> spinAngles = {0.0f, 0.0f, 0.0f};
    float timer = 0.0f;
};

class DoorRecordWriter {
public:
    static constexpr uint32_t kProjectileBytes = 48;

    static void Door(std::vector<uint8_t>& data, const DoorPart& part);
    // The game door's own words alone.
    static void GameDoor(std::vector<uint8_t>& data, const GameDoorPart& part);
    // A whole game door: its own words, the engine door, the game object and the physical object.
    static void GameDoorRecord(std::vector<uint8_t>& data, const GameDoorPart& game, const DoorPart& door,
                               const GameObjectPart& object, const PhysicalObjectPart& physical);
    static void PhysicsObject(std::vector<uint8_t>& data, const PhysicsObjectPart& part);
    static void Projectile(std::vector<uint8_t>& data, const ProjectilePart& part);
};

}  // namespace tools
