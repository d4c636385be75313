// A small navigation graph for the tests of objects that block links (bodies and doors), loaded through
// the real chunk reader, and a look at whether one connection is marked blocked.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "engine/ai/Tavik_AI_Navigation_System.h"
#include "engine/ai/Tavik_Chunk_Navigation.h"
#include "engine/resource/Tavik_ChunkLoading_System.h"
#include "engine/resource/Tavik_Chunk_Memory_Stream.h"
#include "tools/lib/ChunkWriter.h"
#include "tools/lib/NavigationWriter.h"

namespace navigation_test {

// Three waypoints in a row, linked both ways: 0 -> 1, 1 -> 0, 1 -> 2, 2 -> 1.
inline void LoadNavigation() {
    tools::NavigationGraph graph;
    graph.waypoints = {{{0, 0, 0}, 1.0f}, {{4, 0, 0}, 1.0f}, {{8, 0, 0}, 1.0f}};
    tools::NavigationWriter::Connect(graph, 0, 1);
    tools::NavigationWriter::Connect(graph, 1, 2);
    tools::ChunkWriter writer;
    tools::NavigationWriter::Write(writer, graph);
    Tavik_Chunk_Memory_Stream stream(writer.Data().data(), static_cast<uint32_t>(writer.Size()));
    Tavik_Chunk_Header header;
    ASSERT_TRUE(stream.ReadChunk_GetNextID(header));
    ASSERT_TRUE(stream.ReadChunk_GetNextHeader(header, Tavik_ChunkLoading_System::GetHeaderSize(header.GetID())));
    ASSERT_TRUE(Tavik_RunChunkReader<Tavik_Chunk_Navigation>(header, stream));
}

inline bool IsBlocked(uint16_t waypoint, uint16_t link) {
    const Tavik_AI_NavVertex* const vertex = Tavik_AI_Navigation_System::s_xHandler.GetWaypoint(waypoint);
    return vertex != nullptr && link < vertex->m_ucNumConnections &&
           (vertex->m_pxConnections[link].m_uFlags & Tavik_AI_NavConnection::FLAG_BLOCKED) != 0;
}

}  // namespace navigation_test
