// Writes the AI navigation chunk (NAV1, versions 10 to 12) from a readable graph: waypoints with their
// links, cover counts and cover points, and the box tree over the waypoints (each waypoint's box is
// its sphere's), built with AABBTreeBuilder.
//
//     tools::NavigationGraph graph;
//     graph.waypoints = {{{0, 0, 0}, 1.0f}, {{4, 0, 0}, 1.0f}};
//     tools::NavigationWriter::Connect(graph, 0, 1);   // both ways, cost = distance
//     tools::NavigationLayout layout = tools::NavigationWriter::Write(chunks, graph);
//
// The layout gives the offsets of the counts and records in the writer's data, so malformed fixtures
// patch one field of an otherwise sound chunk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/Tavik_Vector_3.h"
#include "tools/lib/ChunkWriter.h"

namespace tools {

struct NavigationLink {
    uint16_t target = 0;
    uint16_t flags = 0;
    float cost = 1.0f;
};

struct NavigationWaypoint {
    Tavik_Vector_3 position{};
    float radius = 1.0f;
    uint8_t zone = 0;
    uint16_t flags = 0;
    std::vector<NavigationLink> links{};
    // How many cover-point indices belong to this waypoint (the graph's coverIndices, in waypoint order).
    uint16_t coverIndexCount = 0;
};

struct NavigationCoverpoint {
    Tavik_Vector_3 position{};
    uint16_t value = 0;
    uint8_t valueA = 0;
    uint8_t valueB = 0;
};

struct NavigationGraph {
    std::vector<NavigationWaypoint> waypoints{};
    // Written only when there are cover points.
    std::vector<uint16_t> coverIndices{};
    std::vector<NavigationCoverpoint> coverpoints{};

    // The trailing sections the engine drops, each present only when its flag is set.
    bool withVectors = false;  // flag 0x1: count and vectors
    std::vector<Tavik_Vector_3> vectors{};
    bool withRecords8 = false;  // flag 0x4: count and count x 8 bytes
    uint32_t records8 = 0;
    bool withRecords24 = false;  // flag 0x2: count and count x 24 bytes
    uint32_t records24 = 0;
};

// Offsets into the writer's data (0 for a section the chunk does not hold).
struct NavigationLayout {
    size_t chunkStart = 0;
    size_t waypointCount = 0;
    size_t coverpointCount = 0;
    size_t firstWaypoint = 0;  // each waypoint: 20 bytes (24 in version 10: an extra word after the radius)
    size_t linkCount = 0;
    size_t firstLink = 0;      // each link: target, flags, cost (8 bytes)
    size_t firstCoverEntry = 0;
    size_t coverIndexCount = 0;
    size_t firstCoverIndex = 0;
    size_t firstCoverpoint = 0;
    size_t treeRoot = 0;
    std::vector<size_t> treeNodes{};  // the start of each 11-byte node record
    size_t chunkEnd = 0;
};

class NavigationWriter {
public:
    static constexpr uint32_t kLastVersion = 12;

    // Appends one NAV1 chunk (versions 10, 11 or 12; std::invalid_argument otherwise, or for more than
    // 65,535 waypoints). Counts and links are written as the graph gives them, unchecked.
    static NavigationLayout Write(ChunkWriter& writer, const NavigationGraph& graph, uint32_t version = kLastVersion);

    // Links a to b and b to a, each costing the distance between them unless a cost is given.
    static void Connect(NavigationGraph& graph, uint16_t a, uint16_t b, float cost = -1.0f, uint16_t flags = 0);
    // One link from a to b.
    static void Link(NavigationGraph& graph, uint16_t from, uint16_t to, float cost = -1.0f, uint16_t flags = 0);
};

}  // namespace tools
