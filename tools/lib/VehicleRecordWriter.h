// Writes what the track-following vehicles are made from: the level's vehicle-track chunks ("vtrk",
// versions 0 to 2) and the vehicles' level and save records: the vehicle's own part (versions 3 to 5,
// then the server actor's part) and the troop dropship's part in front of it (version 7). Counts and
// versions are written as given, so malformed fixtures are descriptions too.
//
//     tools::VehicleTrack track{.name = "drop_route", .points = {{0, -20, 0}, {0, -20, 30}}};
//     tools::VehicleRecordWriter::Track(chunkWriter, track);
//     std::vector<uint8_t> data = tools::VehicleRecordWriter::VirudRecord({.vehicle = {.trackName = "drop_route"}});
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/lib/NPCRecordWriter.h"

namespace tools {

class ChunkWriter;

struct VehicleTrackPoint {
    std::array<float, 3> position = {0.0f, 0.0f, 0.0f};
    uint32_t flags = 0;                                       // low bits: the spline's; 0x1000-0x10000: types
    std::array<float, 4> orientation = {0.0f, 0.0f, 0.0f, 1.0f};  // x, y, z, w
    float speedChange = 0.0f;                                 // written from version 2 on
};

struct VehicleTrack {
    uint32_t version = 2;
    std::string name = "track";
    std::string nextName = "";  // written from version 1 on
    std::vector<VehicleTrackPoint> points = {};
    uint32_t trackFlags = 0;
};

struct VehiclePart {
    uint32_t version = 5;
    bool active = false;
    bool branchRequested = false;
    uint32_t state = 0;
    uint32_t pointType = 0;
    uint32_t lastPoint = 0;
    float speed = 10.0f;
    float targetSpeed = 10.0f;
    float startSpeed = 10.0f;
    float distance = 0.0f;                               // written in version 5 only
    std::optional<std::string> trackName = std::string();  // nullopt: the no-string marker
    std::vector<uint32_t> staticIds = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
    int64_t staticCountField = -1;  // -1: the list's size
    ActorPart actor = {.charType = 14};
};

struct VirudPart {
    uint32_t version = 7;
    uint32_t flags = 0xFF000000u;
    float stateTimer = 0.0f;
    std::array<uint32_t, 4> spawners = {999, 999, 999, 999};
    float hoverTimer = 0.0f;
    std::array<float, 4> hoverOrientation = {0.0f, 0.0f, 0.0f, 1.0f};
    VehiclePart vehicle = {};
};

class VehicleRecordWriter {
public:
    static void Track(ChunkWriter& writer, const VehicleTrack& track);
    static std::vector<uint8_t> VehicleRecord(const VehiclePart& part);
    static std::vector<uint8_t> VirudRecord(const VirudPart& part);
};

}  // namespace tools
