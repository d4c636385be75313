// The AI navigation chunk (NAV1) through the chunk loader, then the graph it leaves in use: routes
// between a few waypoints (including goals out of range), weights, blocked links, the nearest waypoint
// and the waypoint box test. Every input starts from an empty graph.
#include <cstdint>
#include <vector>

#include "engine/ai/Tavik_AI_Navigation_System.h"
#include "engine/core/Tavik_FileAccess.h"
#include "fuzz/FuzzSupport.h"
#include "tools/lib/ChunkWriter.h"
#include "tools/lib/DemoLevelWriter.h"
#include "tools/lib/NavigationWriter.h"

using namespace tools;

namespace {

// A ring of waypoints with chords, links of every flag, two zones, cover data and the dropped sections.
std::vector<uint8_t> GraphChunks(uint32_t version, uint16_t count, bool withCover, bool withTrailing) {
    NavigationGraph graph;
    for (uint16_t index = 0; index < count; ++index) {
        NavigationWaypoint waypoint;
        waypoint.position = {static_cast<float>(index % 7) * 3.0f, -1.0f, static_cast<float>(index / 7) * 3.0f};
        waypoint.radius = 1.0f + static_cast<float>(index % 3) * 0.5f;
        // The subtraction is done in int, so a small count does not wrap. With 12 waypoints, 10
        // and 11 go to zone 1; with a single one the limit is -1 and waypoint 0 goes there.
        waypoint.zone = index < count - 2 ? 0 : 1;
        graph.waypoints.push_back(waypoint);
    }
    static constexpr uint16_t kFlags[] = {0x0000, 0x0002, 0x0004, 0x0010, 0x0001};
    for (uint16_t index = 0; index + 1 < count; ++index) {
        // The flags are taken in turn: 12 waypoints give 11 connections and use all five values, 3
        // give two connections and use the first two. A single waypoint gets none.
        NavigationWriter::Connect(graph, index, static_cast<uint16_t>(index + 1), -1.0f, kFlags[index % 5]);
        if (index + 5 < count) NavigationWriter::Link(graph, index, static_cast<uint16_t>(index + 5), 0.5f);
    }
    if (withCover) {
        // The counts 2 and 1 add up to the three entries of coverIndices. They need two different
        // waypoints: at a count of 1 the second assignment would overwrite the first, and the
        // single-waypoint seed is built without cover.
        graph.waypoints[0].coverIndexCount = 2;
        graph.waypoints[count - 1].coverIndexCount = 1;
        graph.coverIndices = {0, 1, 1};
        graph.coverpoints = {{.position = {1, -1, 1}, .value = 3}, {.position = {2, -1, 2}, .valueA = 1}};
    }
    if (withTrailing) {
        graph.withVectors = true;
        graph.vectors = {{1, 2, 3}};
        graph.withRecords8 = true;
        graph.records8 = 2;
        graph.withRecords24 = true;
        graph.records24 = 1;
    }
    ChunkWriter chunks;
    NavigationWriter::Write(chunks, graph, version);
    chunks.Terminator();
    return chunks.Data();
}

void InitialiseStores() {
    Tavik_FileAccess::Initialise();
    Tavik_AI_Navigation_System::Initialise();
}

// The counter is raised before the test. UseGraph starts it at -1, so the first three calls see 0,
// 1 and 2 and return true, and the fourth sees 3 and returns false.
bool StopAfterFour(unsigned short) {
    return ++Tavik_AI_Navigation_System::s_iTestWaypointsResult < 3;
}

void UseGraph() {
    Tavik_AI_Navigation_Handler& handler = Tavik_AI_Navigation_System::s_xHandler;
    const uint16_t count = handler.GetNumWaypoints();
    unsigned short route[64];
    int length = 0;
    // An empty graph gives 0 here; without the test, 0 - 1 would become 65535 after the cast.
    const uint16_t last = count > 0 ? static_cast<uint16_t>(count - 1) : 0;
    handler.AddWaypointWeight(last / 2, 7);
    handler.MarkConnectionAsBlocked({static_cast<uint16_t>(last / 3), 0}, true);
    for (uint16_t start : {uint16_t{0}, static_cast<uint16_t>(last / 2)}) {
        // For 12 waypoints the goals are 11, 3, 12 and 65535: two that exist, one just past the
        // end and the largest index. Two starts and two values of allowed make 16 searches.
        for (uint16_t goal : {last, static_cast<uint16_t>(last / 3), static_cast<uint16_t>(count), uint16_t{0xFFFF}}) {
            for (unsigned allowed : {0u, 7u}) {
                handler.FindRoute(route, length, 64, start, goal, allowed);
            }
        }
    }
    for (uint16_t index = 0; index < count && index < 8; ++index) {
        const Tavik_AI_NavVertex* waypoint = handler.GetWaypoint(index);
        handler.IsPositionInWaypoint(waypoint->m_xPosition);
        // Rows of the GraphChunks grid lie 3 apart, so from waypoint 0 this point is closer to
        // waypoint 7, in the next row, than to waypoint 0 itself.
        handler.FindWaypointNearestTo(waypoint->m_xPosition + Tavik_Vector_3{0.3f, 0.0f, 2.5f});
    }
    Tavik_AI_Navigation_System::s_iTestWaypointsResult = -1;
    handler.TestWaypointsInBB(Tavik_Bounding_Box(-5, 50, -5, 5, -5, 50), StopAfterFour);
    handler.RemoveWaypointWeight(last / 2, 9);
}

}  // namespace

fuzz::Seeds fuzz::MakeSeeds() {
    std::vector<std::vector<uint8_t>> streams = {DemoLevelChunks()};
    for (uint32_t version : {10u, 11u, 12u}) {
        streams.push_back(GraphChunks(version, 12, true, true));
        streams.push_back(GraphChunks(version, 3, version != 11, false));
    }
    streams.push_back(GraphChunks(12, 1, false, true));
    streams.push_back(GraphChunks(12, 40, true, false));
    return PlainResourceFiles(streams);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The graph is used and reset only when the load reports success.
    if (fuzz::LoadResourceFile("navigation.wii", data, size, InitialiseStores)) {
        UseGraph();
        Tavik_AI_Navigation_System::Reset();
    }
    return 0;
}
