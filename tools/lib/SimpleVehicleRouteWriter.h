// Writes a simple vehicle's route as a level gives it: the route scene, its one vehicle on a straight
// 100-unit track along +z driven over 10 s, (when asked) a target for the vehicle to face and the route's
// events, then the stream's end. The vehicle's own record comes from CutsceneWriter::SimpleVehicleFields.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/lib/ChunkWriter.h"
#include "tools/lib/CutsceneWriter.h"

namespace tools {

struct SimpleVehicleRoute {
    std::string name = "route";
    uint32_t sceneFlags = 0x204;
    // The route's own flags (held, full health at the start).
    uint32_t routeFlags = 0;
    // The scene's animation names (which the vehicle's animation changes index).
    CutsceneWriter::Table animations = {};
    std::string vehicleName = "vehicle";
    uint32_t vehicleGuid = 7100;
    std::vector<uint8_t> vehicleFields = {};
    // A target actor named "target" behind the vehicle and its track.
    bool target = false;
    // The target's track through these points, one second apart (none when empty).
    std::vector<std::array<float, 3>> targetTrack = {};
    // The route's events, behind its actors.
    std::vector<CutsceneWriter::Event> events = {};
};

class SimpleVehicleRouteWriter {
public:
    static constexpr int32_t kRouteType = 1003;
    static constexpr int32_t kVehicleKind = 1002;
    static constexpr int32_t kTargetKind = 1003;

    static void Write(ChunkWriter& writer, const SimpleVehicleRoute& route);
};

}  // namespace tools
