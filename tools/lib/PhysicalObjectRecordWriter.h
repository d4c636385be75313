// Writes the physical object's part of a level entity record from a readable description, in any
// version the server half reads (9 to 15), and the client half's level data. Derived classes' records
// put their own parts around it as each class reads them:
//
//     std::vector<uint8_t> data;
//     tools::PhysicalObjectRecordWriter::PhysicalObject(data, {.shapeHash = 0x1234, .flags = 0x200,
//                                                            .blockedLinks = {{3, 1}}});
//     tools::EntityFileWriter::Entity(chunks, {.guid = 5000, .type = 0x8001, .data = data});
//
// Version 15 is also the save layout when the record starts on a 4-byte boundary (the save stream
// pads before the blocked links; the record is already a multiple of 4 there). A fixture cut short
// is the written bytes with their end dropped.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "tools/lib/TriggerRecordWriter.h"

namespace tools {

struct BlockedLinkEntry {
    uint16_t waypoint = 0;
    uint16_t link = 0;
};

struct PhysicalObjectPart {
    // 9 to 15 write that version's layout; any other the version word alone.
    uint32_t version = 15;
    // Version 15: the entity-server part before the record; 9 to 14: the table after the record.
    std::vector<EventEntry> events = {};
    std::array<float, 3> position = {0.0f, 0.0f, 0.0f};
    std::array<float, 4> rotation = {0.0f, 0.0f, 0.0f, 1.0f};  // quaternion x, y, z, w
    float health = 0.0f;
    uint32_t shapeHash = 0;
    uint32_t skinHash = 0;
    uint32_t animationHash = 0;
    uint32_t secondAnimationWord = 0;
    int32_t animationFlags = 1;
    int32_t bbIndex = -1;
    uint32_t damageableWord = 0;  // bit 31: damageable
    uint32_t flags = 0;
    float animationTime = 0.0f;
    int16_t textureAnimationSpeed = 100;
    uint8_t textureAnimationSequence = 0;
    float animationEnd = 1.0f;                               // versions 14 and 15
    std::array<float, 3> version11Extra = {0.0f, 0.0f, 0.0f}; // version 11 only
    std::vector<BlockedLinkEntry> blockedLinks = {};          // versions 13 to 15
    // Override byte 71 and the old event count (for malformed fixtures); -1: the data's.
    int64_t blockedLinkCountField = -1;
    int64_t eventCountField = -1;
};

class PhysicalObjectRecordWriter {
public:
    static constexpr uint32_t kRecordBytes = 76;

    // The server's level-data part.
    static void PhysicalObject(std::vector<uint8_t>& data, const PhysicalObjectPart& part);
    // The 76-byte record alone (version 11's extra floats and the blocked links not included).
    static void Record(std::vector<uint8_t>& data, const PhysicalObjectPart& part);
    // The blocked-link entries alone (waypoint, link), as every record that lists them holds them.
    static void BlockedLinks(std::vector<uint8_t>& data, const std::vector<BlockedLinkEntry>& links);
    // The client's level data: the version word, then for version 15 the 76-byte record.
    static void ClientPhysicalObject(std::vector<uint8_t>& data, const PhysicalObjectPart& part);
};

}  // namespace tools
