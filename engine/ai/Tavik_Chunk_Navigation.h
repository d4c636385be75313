// NAV1, the level's AI navigation graph, read into Tavik_AI_Navigation_System::s_xHandler. The header's
// two extra words are the waypoint count N and the cover-point count P; the body holds N waypoints and the link list (when N > 0), the
// per-waypoint cover counts, the cover-point index list and the cover points (when P > 0), the
// waypoint tree (when N > 0), then the sections the header's flags announce (0x1, 0x4, 0x2), which are
// dropped. Versions 10 and below carry an extra word per waypoint and per cover entry; from version 11
// the index list is aligned to 4 bytes.
#pragma once

#include "engine/core/Tavik_Base.h"

#include "engine/resource/Tavik_Chunk_Header.h"

class Tavik_Chunk_Stream;

class Tavik_Chunk_Navigation {
public:
    static constexpr uint32_t kHeaderSize = 24;
    static constexpr uint32_t kLastVersion = 12;
    // Link lists of this size or more are refused outright.
    static constexpr uint32_t kMaxConnections = 0x200000;

    static constexpr uint32_t FLAG_DROPPED_VECTORS = 0x1;   // count, then count vectors
    static constexpr uint32_t FLAG_DROPPED_RECORDS_24 = 0x2; // count, then count × 24 bytes
    static constexpr uint32_t FLAG_DROPPED_RECORDS_8 = 0x4;  // count, then count × 8 bytes

    explicit Tavik_Chunk_Navigation(const Tavik_Chunk_Header& xHeader) : m_xHeader(xHeader) {}

    // Reads the graph into the handler. False, with the handler left as it was, when a graph is
    // already loaded, for an unknown version, a short chunk, a count larger than the bytes left,
    // more than 65,535 waypoints, 0x200000 links or more, a link to a waypoint that does not exist,
    // link or cover counts that add up to more than their list holds, a cover index past the cover
    // points, a negative or non-finite link cost, a waypoint tree that is not a tree over the
    // waypoints, or when memory runs out.
    bool Process(Tavik_Chunk_Stream& xStream) const;

private:
    Tavik_Chunk_Header m_xHeader;
};
