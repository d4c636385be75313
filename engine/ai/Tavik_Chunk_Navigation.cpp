#include "engine/ai/Tavik_Chunk_Navigation.h"

#include <cmath>
#include <new>

#include "engine/ai/Tavik_AI_Navigation_System.h"
#include "engine/core/Tavik_ResourceAllocator.h"
#include "engine/physics/Tavik_AABB_Tree.h"
#include "engine/resource/Tavik_Chunk_BoundedRead.h"
#include "engine/resource/Tavik_Chunk_CountedRead.h"
#include "engine/resource/Tavik_Chunk_Stream.h"

namespace {

// Versions up to this one carry an extra word per waypoint and per cover entry and no alignment before
// the cover-point index list.
constexpr uint32_t kLastVersionWithExtraWords = 10;

constexpr uint32_t kWaypointBytes = 20;
constexpr uint32_t kConnectionBytes = 8;
constexpr uint32_t kCoverpointBytes = 16;
constexpr uint32_t kTreeRootBytes = 24;

// Everything a chunk holds, owned until it is handed to the handler in one piece, so that a chunk
// refused half-way leaves the handler as it was.
struct PendingGraph : Tavik_AI_NavigationGraph {
    PendingGraph() = default;
    PendingGraph(const PendingGraph&) = delete;
    PendingGraph& operator=(const PendingGraph&) = delete;
    ~PendingGraph() { Free(); }

    // Gives everything up to the caller.
    Tavik_AI_NavigationGraph Release() {
        const Tavik_AI_NavigationGraph xGraph = *this;
        static_cast<Tavik_AI_NavigationGraph&>(*this) = Tavik_AI_NavigationGraph();
        return xGraph;
    }
};

// Allocations of the graph are tagged with the navigation's resource type while the chunk is read.
class NavigationResourceScope {
public:
    NavigationResourceScope() { Tavik_ResourceAllocator::PushResource(TAVIK_RESOURCE_TYPE_AI_NAVIGATION); }
    ~NavigationResourceScope() { Tavik_ResourceAllocator::PopResource(); }
    NavigationResourceScope(const NavigationResourceScope&) = delete;
    NavigationResourceScope& operator=(const NavigationResourceScope&) = delete;
};

template <class T>
bool AllocateArray(T*& pxArray, uint32_t uCount) {
    pxArray = nullptr;
    if (uCount == 0) {
        return true;
    }
    pxArray = new (std::nothrow) T[uCount]();
    return pxArray != nullptr;
}

bool ReadU16(Tavik_Chunk_Stream& xStream, uint16_t& uValue) {
    uValue = 0;
    return Tavik_ChunkHasBytes(xStream, 2) && xStream.ReadU16(uValue);
}

bool SkipBytes(Tavik_Chunk_Stream& xStream, uint32_t uCount) {
    return uCount == 0 || (Tavik_ChunkHasBytes(xStream, uCount) && xStream.SkipData(uCount));
}

// Padding up to the next multiple of 4 of the stream position.
bool SkipToFourByteBoundary(Tavik_Chunk_Stream& xStream) {
    return SkipBytes(xStream, (4u - (xStream.GetPosition() & 3u)) & 3u);
}

bool ReadWaypoints(Tavik_Chunk_Stream& xStream, bool bExtraWords, Tavik_AI_NavigationGraph& xGraph) {
    const uint32_t uCount = xGraph.m_uNumWaypoints;
    if (!Tavik_ChunkCanHold(xStream, uCount, kWaypointBytes + (bExtraWords ? 4u : 0u)) ||
        !AllocateArray(xGraph.m_pxWaypoints, uCount)) {
        return false;
    }
    for (uint32_t uWaypoint = 0; uWaypoint < uCount; ++uWaypoint) {
        Tavik_AI_NavVertex& xWaypoint = xGraph.m_pxWaypoints[uWaypoint];
        if (!Tavik_ReadChunkVector3(xStream, xWaypoint.m_xPosition) ||
            !Tavik_ReadChunkFloat(xStream, xWaypoint.m_fRadius) || (bExtraWords && !SkipBytes(xStream, 4)) ||
            !Tavik_ReadChunkU8(xStream, xWaypoint.m_ucNumConnections) ||
            !Tavik_ReadChunkU8(xStream, xWaypoint.m_ucZone) || !ReadU16(xStream, xWaypoint.m_uFlags)) {
            return false;
        }
    }
    return true;
}

bool ReadConnections(Tavik_Chunk_Stream& xStream, Tavik_AI_NavigationGraph& xGraph) {
    uint32_t uCount = 0;
    if (!Tavik_ReadChunkU32(xStream, uCount) || uCount >= Tavik_Chunk_Navigation::kMaxConnections ||
        !Tavik_ChunkCanHold(xStream, uCount, kConnectionBytes)) {
        return false;
    }
    // Each waypoint's links follow the previous waypoint's in the list: together they must fit in it.
    uint64_t uNeeded = 0;
    for (uint32_t uWaypoint = 0; uWaypoint < xGraph.m_uNumWaypoints; ++uWaypoint) {
        uNeeded += xGraph.m_pxWaypoints[uWaypoint].m_ucNumConnections;
    }
    if (uNeeded > uCount || !AllocateArray(xGraph.m_pxConnections, uCount)) {
        return false;
    }
    xGraph.m_uNumConnections = uCount;
    for (uint32_t uConnection = 0; uConnection < uCount; ++uConnection) {
        Tavik_AI_NavConnection& xConnection = xGraph.m_pxConnections[uConnection];
        if (!ReadU16(xStream, xConnection.m_uTarget) || !ReadU16(xStream, xConnection.m_uFlags) ||
            !Tavik_ReadChunkFloat(xStream, xConnection.m_fCost)) {
            return false;
        }
        // The search indexes its nodes by target; a negative or non-finite cost would let it loop or
        // compare nonsense.
        if (xConnection.m_uTarget >= xGraph.m_uNumWaypoints || !std::isfinite(xConnection.m_fCost) ||
            xConnection.m_fCost < 0.0f) {
            return false;
        }
    }
    uint32_t uFirst = 0;
    for (uint32_t uWaypoint = 0; uWaypoint < xGraph.m_uNumWaypoints; ++uWaypoint) {
        Tavik_AI_NavVertex& xWaypoint = xGraph.m_pxWaypoints[uWaypoint];
        xWaypoint.m_pxConnections = xWaypoint.m_ucNumConnections > 0 ? &xGraph.m_pxConnections[uFirst] : nullptr;
        uFirst += xWaypoint.m_ucNumConnections;
    }
    return true;
}

bool ReadCover(Tavik_Chunk_Stream& xStream, bool bExtraWords, Tavik_AI_NavigationGraph& xGraph) {
    const uint32_t uNumWaypoints = xGraph.m_uNumWaypoints;
    // Each entry holds at least its count (and the extra word); the padding comes on top.
    if (!Tavik_ChunkCanHold(xStream, uNumWaypoints, bExtraWords ? 6u : 2u) ||
        !AllocateArray(xGraph.m_pxPerVertexCoverpointData, uNumWaypoints)) {
        return false;
    }
    uint64_t uNeeded = 0;
    for (uint32_t uWaypoint = 0; uWaypoint < uNumWaypoints; ++uWaypoint) {
        Tavik_AI_PerVertexCoverpointData& xData = xGraph.m_pxPerVertexCoverpointData[uWaypoint];
        if ((bExtraWords && !SkipBytes(xStream, 4)) || !ReadU16(xStream, xData.m_uNumCoverpointIndices) ||
            !SkipToFourByteBoundary(xStream)) {
            return false;
        }
        uNeeded += xData.m_uNumCoverpointIndices;
    }

    uint32_t uNumIndices = 0;
    if (!Tavik_ReadChunkU32(xStream, uNumIndices) || (!bExtraWords && !SkipToFourByteBoundary(xStream)) ||
        !Tavik_ChunkCanHold(xStream, uNumIndices, 2) || uNeeded > uNumIndices ||
        !AllocateArray(xGraph.m_puCoverpointIndices, uNumIndices)) {
        return false;
    }
    xGraph.m_uNumCoverpointIndices = uNumIndices;
    for (uint32_t uIndex = 0; uIndex < uNumIndices; ++uIndex) {
        if (!ReadU16(xStream, xGraph.m_puCoverpointIndices[uIndex]) ||
            xGraph.m_puCoverpointIndices[uIndex] >= xGraph.m_uNumCoverpoints) {
            return false;
        }
    }
    uint32_t uFirst = 0;
    for (uint32_t uWaypoint = 0; uWaypoint < uNumWaypoints; ++uWaypoint) {
        Tavik_AI_PerVertexCoverpointData& xData = xGraph.m_pxPerVertexCoverpointData[uWaypoint];
        xData.m_puCoverpointIndices = xData.m_uNumCoverpointIndices > 0 ? &xGraph.m_puCoverpointIndices[uFirst] : nullptr;
        uFirst += xData.m_uNumCoverpointIndices;
    }

    // The cover points follow the index list directly, even when it leaves them 2-byte aligned.
    const uint32_t uNumCoverpoints = xGraph.m_uNumCoverpoints;
    if (!Tavik_ChunkCanHold(xStream, uNumCoverpoints, kCoverpointBytes) ||
        !AllocateArray(xGraph.m_pxCoverpoints, uNumCoverpoints)) {
        return false;
    }
    for (uint32_t uPoint = 0; uPoint < uNumCoverpoints; ++uPoint) {
        Tavik_AI_Coverpoint& xPoint = xGraph.m_pxCoverpoints[uPoint];
        if (!Tavik_ReadChunkVector3(xStream, xPoint.m_xPosition) || !ReadU16(xStream, xPoint.m_uValue) ||
            !Tavik_ReadChunkU8(xStream, xPoint.m_ucValueA) || !Tavik_ReadChunkU8(xStream, xPoint.m_ucValueB)) {
            return false;
        }
    }
    return true;
}

bool ReadWaypointTree(Tavik_Chunk_Stream& xStream, Tavik_AI_NavigationGraph& xGraph) {
    // The tree's records are 11 bytes, each followed by a padding byte when it ends at an odd position;
    // the bytes they take are known before reading, so a short chunk is refused without reading past it.
    const uint32_t uNumNodes = static_cast<uint32_t>(xGraph.m_uNumWaypoints) - 1u;
    const bool bOddStart = ((xStream.GetPosition() + kTreeRootBytes) & 1u) != 0;
    uint64_t uNodeBytes = static_cast<uint64_t>(uNumNodes) * (Tavik_AABB_Tree::STORED_NODE_BYTES + 1);
    if (bOddStart && uNumNodes > 0) {
        --uNodeBytes;
    }
    if (xStream.IsInError() || kTreeRootBytes + uNodeBytes > xStream.GetChunkBytesLeft()) {
        return false;
    }
    xGraph.m_pxWaypointTree = new (std::nothrow) Tavik_AABB_Tree();
    // Reading validates the tree: every child node inside the tree and every leaf a waypoint.
    return xGraph.m_pxWaypointTree != nullptr &&
           xGraph.m_pxWaypointTree->ReadFromChunkStream(xStream, xGraph.m_uNumWaypoints,
                                                         Tavik_AABB_Tree::NODE_FORM_STORED);
}

// A count and that many records of uRecordBytes, which nothing in the engine uses.
bool SkipCountedSection(Tavik_Chunk_Stream& xStream, uint32_t uRecordBytes) {
    uint32_t uCount = 0;
    return Tavik_ReadChunkU32(xStream, uCount) && Tavik_ChunkCanHold(xStream, uCount, uRecordBytes) &&
           SkipBytes(xStream, uCount * uRecordBytes);
}

}  // namespace

bool Tavik_Chunk_Navigation::Process(Tavik_Chunk_Stream& xStream) const {
    Tavik_AI_Navigation_Handler& xHandler = Tavik_AI_Navigation_System::s_xHandler;
    const uint32_t uVersion = m_xHeader.GetVersion();
    if (xHandler.IsLoaded() || uVersion > kLastVersion) {
        return false;
    }
    const bool bExtraWords = uVersion <= kLastVersionWithExtraWords;
    const uint32_t uFlags = m_xHeader.GetFlags();

    PendingGraph xGraph;
    {
        NavigationResourceScope xScope;
        // The counts are the header's two extra words.
        const uint32_t uNumWaypoints = m_xHeader.GetExtraWord(0);
        const uint32_t uNumCoverpoints = m_xHeader.GetExtraWord(1);
        if (uNumWaypoints > Tavik_AI_Navigation_Handler::MAX_WAYPOINTS) {
            return false;
        }
        xGraph.m_uNumWaypoints = static_cast<uint16_t>(uNumWaypoints);
        xGraph.m_uNumCoverpoints = uNumCoverpoints;
        if (uNumWaypoints > 0 && (!ReadWaypoints(xStream, bExtraWords, xGraph) || !ReadConnections(xStream, xGraph))) {
            return false;
        }
        if (uNumCoverpoints > 0 && !ReadCover(xStream, bExtraWords, xGraph)) {
            return false;
        }
        if (uNumWaypoints > 0 && !ReadWaypointTree(xStream, xGraph)) {
            return false;
        }
        if (((uFlags & FLAG_DROPPED_VECTORS) != 0 && !SkipCountedSection(xStream, 12)) ||
            ((uFlags & FLAG_DROPPED_RECORDS_8) != 0 && !SkipCountedSection(xStream, 8)) ||
            ((uFlags & FLAG_DROPPED_RECORDS_24) != 0 && !SkipCountedSection(xStream, 24))) {
            return false;
        }
        if (!AllocateArray(xGraph.m_pucWeights, uNumWaypoints)) {
            return false;
        }
    }

    // A chunk without waypoints may still have left cover data in the handler: this one replaces it.
    xHandler.Reset();
    xHandler.m_xGraph = xGraph.Release();
    if (xHandler.m_xGraph.m_uNumWaypoints > 0) {
        if (!xHandler.InitialiseAStarStorage()) {
            xHandler.Reset();
            return false;
        }
        xHandler.m_bLoaded = true;
    }
    return true;
}
