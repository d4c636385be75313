/*
 * Serialises a waypoint graph into one chunk and records where its parts landed. Link and Connect
 * fill the graph first; Write then emits the header, waypoints, links, cover data, box tree and
 * flagged trailing sections in that fixed order. Offsets are taken from the writer's size just
 * before each part, so they are positions in the whole output and not in the chunk. A part that is
 * skipped leaves its offset at 0.
 */
#include "tools/lib/NavigationWriter.h"

#include <stdexcept>

#include "tools/lib/AABBTreeBuilder.h"

namespace tools {

namespace {

constexpr uint32_t kLastVersionWithExtraWords = 10;
constexpr uint32_t kFlagVectors = 0x1;
constexpr uint32_t kFlagRecords24 = 0x2;
constexpr uint32_t kFlagRecords8 = 0x4;

void WriteVector(ChunkWriter& writer, const Tavik_Vector_3& vector) {
    writer.Float(vector.x).Float(vector.y).Float(vector.z);
}

}  // namespace

NavigationLayout NavigationWriter::Write(ChunkWriter& writer, const NavigationGraph& graph, uint32_t version) {
    // Both this check and the next run before Begin, so a refused version or waypoint total leaves
    // the writer untouched.
    if (version < 10 || version > kLastVersion) {
        throw std::invalid_argument("NAV1 versions 10 to 12 only");
    }
    if (graph.waypoints.size() > 65535) {
        throw std::invalid_argument("at most 65535 waypoints");
    }
    const bool extraWords = version <= kLastVersionWithExtraWords;
    uint32_t flags = 0;
    if (graph.withVectors) flags |= kFlagVectors;
    if (graph.withRecords8) flags |= kFlagRecords8;
    if (graph.withRecords24) flags |= kFlagRecords24;

    NavigationLayout layout;
    layout.chunkStart = writer.Size();
    // The two counts are the header's extra words.
    writer.Begin("NAV1", version, flags,
                 {static_cast<uint32_t>(graph.waypoints.size()), static_cast<uint32_t>(graph.coverpoints.size())});
    // The two counts follow 16 bytes of header, in the order they were passed to Begin: a chunk
    // starting at 100 has them at 116 and 120.
    layout.waypointCount = layout.chunkStart + 16;
    layout.coverpointCount = layout.chunkStart + 20;

    if (!graph.waypoints.empty()) {
        layout.firstWaypoint = writer.Size();
        uint32_t linkCount = 0;
        for (const NavigationWaypoint& waypoint : graph.waypoints) {
            // The stored count is one byte. A throw here comes after Begin, so the writer is left
            // holding a partial chunk.
            if (waypoint.links.size() > 255) {
                throw std::invalid_argument("at most 255 links a waypoint");
            }
            WriteVector(writer, waypoint.position);
            writer.Float(waypoint.radius);
            if (extraWords) writer.U32(0);
            writer.U8(static_cast<uint8_t>(waypoint.links.size())).U8(waypoint.zone).U16(waypoint.flags);
            // Links are stored in one flat run after the waypoints, so the second loop must visit
            // waypoints in this same order; link counts of 2 and 3 give a total of 5, with the
            // second waypoint's links starting at index 2.
            linkCount += static_cast<uint32_t>(waypoint.links.size());
        }
        layout.linkCount = writer.Size();
        writer.U32(linkCount);
        layout.firstLink = writer.Size();
        for (const NavigationWaypoint& waypoint : graph.waypoints) {
            for (const NavigationLink& link : waypoint.links) {
                writer.U16(link.target).U16(link.flags).Float(link.cost);
            }
        }
    }

    if (!graph.coverpoints.empty()) {
        layout.firstCoverEntry = writer.Size();
        // One entry is written for each waypoint, even where its count is 0. The counts are not
        // compared with the size of coverIndices, which is written whole below.
        for (const NavigationWaypoint& waypoint : graph.waypoints) {
            if (extraWords) writer.U32(0);
            writer.U16(waypoint.coverIndexCount);
            writer.Align(4);
        }
        layout.coverIndexCount = writer.Size();
        writer.U32(static_cast<uint32_t>(graph.coverIndices.size()));
        if (!extraWords) writer.Align(4);
        layout.firstCoverIndex = writer.Size();
        for (uint16_t index : graph.coverIndices) writer.U16(index);
        layout.firstCoverpoint = writer.Size();
        // No count precedes these records, as theirs is already in the chunk header.
        for (const NavigationCoverpoint& point : graph.coverpoints) {
            WriteVector(writer, point.position);
            writer.U16(point.value).U8(point.valueA).U8(point.valueB);
        }
    }

    if (!graph.waypoints.empty()) {
        std::vector<Tavik_Bounding_Box> boxes;
        boxes.reserve(graph.waypoints.size());
        for (const NavigationWaypoint& waypoint : graph.waypoints) {
            // The box encloses the waypoint's sphere: x = 4 with radius 1 spans 3 to 5. Boxes are
            // added in waypoint order, so box i belongs to waypoint i.
            const Tavik_Vector_3 extent{waypoint.radius, waypoint.radius, waypoint.radius};
            boxes.emplace_back(waypoint.position - extent, waypoint.position + extent);
        }
        const AABBTree tree = AABBTreeBuilder::Build(boxes);
        layout.treeRoot = writer.Size();
        writer.Float(tree.root.minX).Float(tree.root.maxX).Float(tree.root.minY).Float(tree.root.maxY);
        writer.Float(tree.root.minZ).Float(tree.root.maxZ);
        // The stored form: 11 bytes a node, then a zero byte whenever that leaves the position odd.
        for (const AABBTreeNode& node : tree.nodes) {
            // Recorded before the node's bytes and after the previous node's padding, so the
            // offset points at low[0].
            layout.treeNodes.push_back(writer.Size());
            writer.U8(node.low[0]).U8(node.low[1]).U8(node.low[2]).U8(node.high[0]).U8(node.high[1]).U8(node.high[2]);
            writer.U16(node.childA).U16(node.childB).U8(node.flags);
            writer.Align(2);
        }
    }

    // The sections follow in the order 0x1, 0x4, 0x2, not by flag value. A set flag with nothing
    // to store still writes a count of 0.
    if (graph.withVectors) {
        writer.U32(static_cast<uint32_t>(graph.vectors.size()));
        for (const Tavik_Vector_3& vector : graph.vectors) WriteVector(writer, vector);
    }
    if (graph.withRecords8) {
        // Only the count matters to the caller; the records are filler bytes. Widening to size_t
        // before multiplying keeps a large count from wrapping in 32 bits where size_t is 64 bits
        // wide.
        writer.U32(graph.records8).Padding(static_cast<size_t>(graph.records8) * 8, 0xAB);
    }
    if (graph.withRecords24) {
        writer.U32(graph.records24).Padding(static_cast<size_t>(graph.records24) * 24, 0xCD);
    }
    writer.End();
    layout.chunkEnd = writer.Size();
    return layout;
}

void NavigationWriter::Link(NavigationGraph& graph, uint16_t from, uint16_t to, float cost, uint16_t flags) {
    if (from >= graph.waypoints.size() || to >= graph.waypoints.size()) {
        throw std::invalid_argument("link between waypoints that do not exist");
    }
    // Any negative cost asks for the straight distance, so (0,0,0) to (4,0,0) costs 4, while an
    // explicit 0 is kept.
    if (cost < 0.0f) {
        cost = (graph.waypoints[from].position - graph.waypoints[to].position).Length();
    }
    graph.waypoints[from].links.push_back({to, flags, cost});
}

void NavigationWriter::Connect(NavigationGraph& graph, uint16_t a, uint16_t b, float cost, uint16_t flags) {
    // The first call checks both indices, so a bad pair throws before either link is added. A
    // negative cost is passed on and resolved to the same distance both ways.
    Link(graph, a, b, cost, flags);
    Link(graph, b, a, cost, flags);
}

}  // namespace tools
