// Navigation graphs for AI tests: waypoints built in one call and a graph loaded into the level's
// navigation handler through its chunk reader, as a level file would load it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/ai/Tavik_AI_Navigation_System.h"
#include "engine/ai/Tavik_Chunk_Navigation.h"
#include "engine/resource/Tavik_ChunkLoading_System.h"
#include "engine/resource/Tavik_Chunk_Memory_Stream.h"
#include "tools/lib/ChunkWriter.h"
#include "tools/lib/NavigationWriter.h"

namespace ai_test {

inline tools::NavigationWaypoint At(float x, float y, float z, float radius = 1.0f, uint8_t zone = 0) {
    tools::NavigationWaypoint waypoint;
    waypoint.position = {x, y, z};
    waypoint.radius = radius;
    waypoint.zone = zone;
    return waypoint;
}

// Replaces the level's navigation graph with this one.
inline void LoadGraph(const tools::NavigationGraph& graph) {
    Tavik_AI_Navigation_System::Reset();
    tools::ChunkWriter writer;
    tools::NavigationWriter::Write(writer, graph);
    writer.Terminator();
    const std::vector<uint8_t>& bytes = writer.Data();
    Tavik_Chunk_Memory_Stream stream(bytes.data(), static_cast<uint32_t>(bytes.size()));
    Tavik_Chunk_Header header;
    while (stream.ReadChunk_GetNextID(header)) {
        ASSERT_TRUE(stream.ReadChunk_GetNextHeader(header, Tavik_ChunkLoading_System::GetHeaderSize(header.GetID())));
        if (header.GetID() == tools::ChunkWriter::TagID("NAV1")) {
            ASSERT_TRUE(Tavik_RunChunkReader<Tavik_Chunk_Navigation>(header, stream));
        }
        ASSERT_TRUE(stream.ReadChunk_End());
    }
}

// A straight line of waypoints along z from the origin, 5 apart, so that walks and runs have routes.
inline void LoadLine(int steps = 8) {
    tools::NavigationGraph graph;
    for (int step = 0; step <= steps; ++step) {
        graph.waypoints.push_back(At(0, 0, 5.0f * static_cast<float>(step), 3.0f));
        if (step > 0) {
            tools::NavigationWriter::Connect(graph, static_cast<uint16_t>(step - 1), static_cast<uint16_t>(step));
        }
    }
    LoadGraph(graph);
}

// A square grid of waypoints on the ground, the given spacing apart, each joined to its four
// neighbours, so that an NPC may walk, run and step about anywhere inside it.
inline void LoadGrid(float minX, float maxX, float minZ, float maxZ, float spacing, float radius) {
    tools::NavigationGraph graph;
    const int columns = static_cast<int>((maxX - minX) / spacing + 0.5f) + 1;
    const int rows = static_cast<int>((maxZ - minZ) / spacing + 0.5f) + 1;
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            graph.waypoints.push_back(
                At(minX + spacing * static_cast<float>(column), 0.0f, minZ + spacing * static_cast<float>(row), radius));
            const auto index = static_cast<uint16_t>(row * columns + column);
            if (column > 0) {
                tools::NavigationWriter::Connect(graph, static_cast<uint16_t>(index - 1), index);
            }
            if (row > 0) {
                tools::NavigationWriter::Connect(graph, static_cast<uint16_t>(index - columns), index);
            }
        }
    }
    LoadGraph(graph);
}

}  // namespace ai_test
