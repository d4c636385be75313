/*
 * Emits a route as a fixed sequence of cutscene records: scene, vehicle actor with its track,
 * optional target actor with its track, events, terminator. The counts in the scene and actor
 * records are written before the things they count, so they must agree with the later branches.
 */
#include "tools/lib/SimpleVehicleRouteWriter.h"

namespace tools {

void SimpleVehicleRouteWriter::Write(ChunkWriter& writer, const SimpleVehicleRoute& route) {
    CutsceneWriter::Cutscene scene;
    scene.version = 16;
    scene.writeReserved = true;
    scene.name = route.name;
    scene.type = kRouteType;
    scene.serverFlag = 1;
    scene.duration = 10.0f;
    scene.flags = route.sceneFlags;
    scene.animations = route.animations;
    // Must match the actor chunks written below: the vehicle, and the target when asked for.
    scene.actorCount = route.target ? 2 : 1;
    scene.eventCount = static_cast<int32_t>(route.events.size());
    scene.kindWords = {0, route.routeFlags};
    CutsceneWriter::WriteCutscene(writer, scene);
    CutsceneWriter::WriteActorChunk(writer, {.kind = kVehicleKind, .trackCount = 1, .name = route.vehicleName,
                                             .boundGuid = route.vehicleGuid, .kindFields = route.vehicleFields});
    CutsceneWriter::Track track;
    // 100 units in 10 s, a steady 10 units per second that ends with the scene's duration.
    track.points = {{0, 0, 0}, {0, 0, 100}};
    track.times = {0.0f, 10.0f};
    CutsceneWriter::WriteTrack(writer, track);
    if (route.target) {
        // An empty track list still writes the target actor, but with a track count of 0 and no
        // track after it.
        const int32_t targetTracks = route.targetTrack.empty() ? 0 : 1;
        CutsceneWriter::WriteActorChunk(writer, {.kind = kTargetKind, .trackCount = targetTracks, .name = "target"});
        if (targetTracks > 0) {
            CutsceneWriter::Track path;
            path.points = route.targetTrack;
            CutsceneWriter::WriteTrack(writer, path);
        }
    }
    for (const CutsceneWriter::Event& event : route.events) {
        CutsceneWriter::WriteEvent(writer, event);
    }
    // Ends the stream, so a caller has to write its other chunks before this call.
    writer.Terminator();
}

}  // namespace tools
