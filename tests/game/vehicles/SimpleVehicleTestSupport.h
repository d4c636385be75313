// What the simple vehicle tests build on: a route holding one vehicle (on a straight 100-unit track
// driven over 10 s) and, when asked, a target, read through the cutscene chunk readers from the tools'
// writer as a level would give it; the route and its vehicle actor found again by name.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "engine/core/Tavik_GetHashID.h"
#include "engine/cutscene/Tavik_Cutscene_System.h"
#include "game/cutscene/KX_ServerCutscene_Actor_SimpleVehicle.h"
#include "tests/engine/resource/ChunkReadingSupport.h"
#include "tools/lib/CutsceneWriter.h"
#include "tools/lib/SimpleVehicleRouteWriter.h"

namespace simple_vehicle_test {

using Route = KX_ServerCutscene_SimpleVehicleRoute;
using VehicleActor = KX_ServerCutscene_Actor_SimpleVehicle;

struct RouteDescription {
    const char* name = "route";
    uint32_t routeFlags = 0;
    bool target = false;
    // The target's track (none when empty).
    std::vector<std::array<float, 3>> targetTrack = {};
    uint32_t sceneFlags = 0x204;
    uint32_t vehicleGuid = 7100;
    // The scene's animation names (which the vehicle's animation changes index).
    tools::CutsceneWriter::Table animations = {};
};

// The writer's kinds are the game's.
static_assert(tools::SimpleVehicleRouteWriter::kRouteType == Route::kCutsceneType);
static_assert(tools::SimpleVehicleRouteWriter::kVehicleKind == VehicleActor::kKind);
static_assert(tools::SimpleVehicleRouteWriter::kTargetKind == KX_ServerCutscene_Actor_SimpleVehicleTarget::kKind);

// The reader's answer for the vehicle's chunk.
inline bool LoadRoute(const std::vector<uint8_t>& fields, const RouteDescription& description = {}) {
    tools::ChunkWriter writer;
    tools::SimpleVehicleRouteWriter::Write(writer, {.name = description.name,
                                                    .sceneFlags = description.sceneFlags,
                                                    .routeFlags = description.routeFlags,
                                                    .animations = description.animations,
                                                    .vehicleGuid = description.vehicleGuid,
                                                    .vehicleFields = fields,
                                                    .target = description.target,
                                                    .targetTrack = description.targetTrack});
    // The scene, the vehicle, its track (and the target).
    const std::vector<bool> results = chunk_test::ReadChunks(writer);
    return results.size() > 1 && results[1];
}

inline Route* FindRoute(const char* name = "route") {
    Tavik_Cutscene* const cutscene = Tavik_Cutscene_System::s_xHandler.GetCutsceneByHash(Tavik_GetHashID(name));
    return cutscene != nullptr && cutscene->GetCutsceneType() == Route::kCutsceneType ? static_cast<Route*>(cutscene)
                                                                                      : nullptr;
}

inline VehicleActor* VehicleOf(Route* route) {
    return route != nullptr ? static_cast<VehicleActor*>(route->GetActor(0)) : nullptr;
}

}  // namespace simple_vehicle_test
