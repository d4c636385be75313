// The AI navigation graph: reading NAV1 (three layouts, and refusing malformed chunks without touching
// the graph), A* routes with the default functions, weights, blocked links, the nearest waypoint and
// the waypoint box test.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/ai/Tavik_AI_Navigation_System.h"
#include "engine/ai/Tavik_Chunk_Navigation.h"
#include "engine/physics/Tavik_AABB_Tree.h"
#include "engine/resource/Tavik_ChunkLoading_System.h"
#include "engine/resource/Tavik_Chunk_Memory_Stream.h"
#include "tools/lib/ChunkWriter.h"
#include "tools/lib/DemoLevelWriter.h"
#include "tools/lib/NavigationWriter.h"

namespace {
namespace Tavik_AI_Navigation_test_scope {

using tools::ChunkWriter;
using tools::NavigationGraph;
using tools::NavigationLayout;
using tools::NavigationWriter;

Tavik_AI_Navigation_Handler& Handler() { return Tavik_AI_Navigation_System::s_xHandler; }

struct ReadOutcome {
    bool bAccepted = false;     // the reader's answer for the NAV1 chunk
    bool bStayedInChunk = true; // the stream landed on the next chunk (nothing read past the end)
    uint32_t uBytesLeft = 0;    // what the reader left unread in its chunk
};

// Runs every NAV1 chunk of the bytes through the reader; other chunks are skipped.
ReadOutcome ReadBytes(const std::vector<uint8_t>& xBytes) {
    Tavik_Chunk_Memory_Stream xStream(xBytes.data(), static_cast<uint32_t>(xBytes.size()));
    ReadOutcome xOutcome;
    Tavik_Chunk_Header xHeader;
    while (xStream.ReadChunk_GetNextID(xHeader)) {
        if (!xStream.ReadChunk_GetNextHeader(xHeader, Tavik_ChunkLoading_System::GetHeaderSize(xHeader.GetID()))) {
            xOutcome.bStayedInChunk = false;
            break;
        }
        if (xHeader.GetID() == ChunkWriter::TagID("NAV1")) {
            xOutcome.bAccepted = Tavik_RunChunkReader<Tavik_Chunk_Navigation>(xHeader, xStream);
            xOutcome.uBytesLeft = xStream.GetChunkBytesLeft();
        }
        if (!xStream.ReadChunk_End()) {
            xOutcome.bStayedInChunk = false;
            break;
        }
    }
    return xOutcome;
}

ReadOutcome ReadGraph(const NavigationGraph& xGraph, uint32_t uVersion = 12) {
    ChunkWriter xWriter;
    NavigationWriter::Write(xWriter, xGraph, uVersion);
    xWriter.Terminator();
    return ReadBytes(xWriter.Data());
}

void PatchU8(std::vector<uint8_t>& xBytes, size_t uOffset, uint8_t ucValue) { xBytes.at(uOffset) = ucValue; }
void PatchU16(std::vector<uint8_t>& xBytes, size_t uOffset, uint16_t uValue) {
    xBytes.at(uOffset) = static_cast<uint8_t>(uValue >> 8);
    xBytes.at(uOffset + 1) = static_cast<uint8_t>(uValue);
}
void PatchU32(std::vector<uint8_t>& xBytes, size_t uOffset, uint32_t uValue) {
    for (int iByte = 0; iByte < 4; ++iByte) {
        xBytes.at(uOffset + iByte) = static_cast<uint8_t>(uValue >> (24 - 8 * iByte));
    }
}
void PatchFloat(std::vector<uint8_t>& xBytes, size_t uOffset, float fValue) {
    PatchU32(xBytes, uOffset, std::bit_cast<uint32_t>(fValue));
}

// Ends the chunk (and the data) at uCut, as a file cut short there would.
void Truncate(std::vector<uint8_t>& xBytes, const NavigationLayout& xLayout, size_t uCut) {
    xBytes.resize(uCut);
    PatchU32(xBytes, xLayout.chunkStart + 4, static_cast<uint32_t>(uCut - xLayout.chunkStart));
    xBytes.insert(xBytes.end(), 16, 0);
}

tools::NavigationWaypoint At(float fX, float fY, float fZ, float fRadius = 1.0f, uint8_t ucZone = 0) {
    tools::NavigationWaypoint xWaypoint;
    xWaypoint.position = {fX, fY, fZ};
    xWaypoint.radius = fRadius;
    xWaypoint.zone = ucZone;
    return xWaypoint;
}

// Five waypoints with every kind of data: links with flags and costs (waypoint 3 has none), zones,
// flags, cover counts (an odd index count, so the cover points start off a 4-byte boundary) and the
// three dropped trailing sections.
NavigationGraph RichGraph() {
    NavigationGraph xGraph;
    xGraph.waypoints = {At(0, 0, 0, 1.0f), At(4, 0, 0, 1.5f), At(8, 0, 0, 1.0f), At(0, 0, 9, 0.5f), At(4, 0, 4, 2.0f)};
    xGraph.waypoints[1].flags = 0x1234;
    xGraph.waypoints[4].zone = 0;
    NavigationWriter::Connect(xGraph, 0, 1);
    NavigationWriter::Connect(xGraph, 1, 2, 7.5f, 0x0010);
    NavigationWriter::Link(xGraph, 4, 0, 3.25f, 0x0002);
    xGraph.waypoints[0].coverIndexCount = 2;
    xGraph.waypoints[2].coverIndexCount = 1;
    xGraph.coverIndices = {1, 0, 2};
    xGraph.coverpoints = {{{1, 2, 3}, 0xBEEF, 7, 9}, {{4, 5, 6}, 1, 2, 3}, {{-1, -2, -3}, 0, 0, 255}};
    xGraph.withVectors = true;
    xGraph.vectors = {{1, 1, 1}, {2, 2, 2}};
    xGraph.withRecords8 = true;
    xGraph.records8 = 3;
    xGraph.withRecords24 = true;
    xGraph.records24 = 2;
    return xGraph;
}

class NavigationTest : public testing::Test {
protected:
    void SetUp() override { Tavik_AI_Navigation_System::Reset(); }
    void TearDown() override { Tavik_AI_Navigation_System::Reset(); }

    void Load(const NavigationGraph& xGraph) {
        const ReadOutcome xOutcome = ReadGraph(xGraph);
        ASSERT_TRUE(xOutcome.bAccepted);
        ASSERT_TRUE(Handler().IsLoaded());
    }

    std::vector<unsigned short> Route(unsigned short uStart, unsigned short uGoal, unsigned uAllowed = 0,
                                      int iMaximum = 64) {
        std::vector<unsigned short> xRoute(static_cast<size_t>(iMaximum > 0 ? iMaximum : 1), 0xEEEE);
        int iLength = -1;
        Handler().FindRoute(xRoute.data(), iLength, iMaximum, uStart, uGoal, uAllowed);
        EXPECT_GE(iLength, 0);
        xRoute.resize(static_cast<size_t>(iLength < 0 ? 0 : iLength));
        return xRoute;
    }
};

// ---- Reading ---------------------------------------------------------------------------------------------

struct LayoutCase {
    const char* pszName;
    uint32_t uVersion;
    uint32_t uLeadingBytes;  // size of a chunk before NAV1's data, to start it at another alignment
};

class NavigationLayoutTest : public NavigationTest, public testing::WithParamInterface<LayoutCase> {};

TEST_P(NavigationLayoutTest, EveryLayoutReadsTheWholeChunkIntoTheSameGraph) {
    const LayoutCase& xCase = GetParam();
    ChunkWriter xWriter;
    if (xCase.uLeadingBytes > 0) {
        xWriter.BeginUnchecked(ChunkWriter::TagID("XTRA"), 0, 0, {});
        xWriter.Padding(xCase.uLeadingBytes);
        xWriter.End();
    }
    NavigationWriter::Write(xWriter, RichGraph(), xCase.uVersion);
    xWriter.Terminator();
    const ReadOutcome xOutcome = ReadBytes(xWriter.Data());
    ASSERT_TRUE(xOutcome.bAccepted);
    EXPECT_TRUE(xOutcome.bStayedInChunk);
    // Every padding rule agrees with the writer's: the reader ends exactly at the chunk's end.
    EXPECT_EQ(xOutcome.uBytesLeft, 0u);

    const Tavik_AI_Navigation_Handler& xHandler = Handler();
    ASSERT_TRUE(xHandler.IsLoaded());
    ASSERT_EQ(xHandler.GetNumWaypoints(), 5);
    EXPECT_EQ(xHandler.GetWaypoint(1)->m_xPosition.x, 4.0f);
    EXPECT_EQ(xHandler.GetWaypoint(1)->m_fRadius, 1.5f);
    EXPECT_EQ(xHandler.GetWaypoint(1)->m_uFlags, 0x1234);
    // Links: 0 -> 1; 1 -> 0, 2; 2 -> 1; 3 none; 4 -> 0. Each waypoint points at its own run.
    ASSERT_EQ(xHandler.GetNumConnections(), 5u);
    const Tavik_AI_NavConnection* const pxLinks = xHandler.GetConnections();
    const int aiFirst[5] = {0, 1, 3, -1, 4};
    const int aiCount[5] = {1, 2, 1, 0, 1};
    for (int iWaypoint = 0; iWaypoint < 5; ++iWaypoint) {
        const Tavik_AI_NavVertex& xWaypoint = *xHandler.GetWaypoint(iWaypoint);
        EXPECT_EQ(xWaypoint.m_ucNumConnections, aiCount[iWaypoint]) << iWaypoint;
        EXPECT_EQ(xWaypoint.m_pxConnections, aiFirst[iWaypoint] < 0 ? nullptr : pxLinks + aiFirst[iWaypoint])
            << iWaypoint;
    }
    EXPECT_EQ(pxLinks[2].m_uTarget, 2);
    EXPECT_EQ(pxLinks[2].m_uFlags, 0x0010);
    EXPECT_EQ(pxLinks[2].m_fCost, 7.5f);
    EXPECT_EQ(pxLinks[4].m_fCost, 3.25f);
    // Cover: waypoint 0 owns indices 0-1, waypoint 2 index 2, the others none.
    const Tavik_AI_PerVertexCoverpointData* const pxCover = xHandler.GetPerVertexCoverpointData();
    ASSERT_NE(pxCover, nullptr);
    EXPECT_EQ(pxCover[0].m_uNumCoverpointIndices, 2);
    EXPECT_EQ(pxCover[0].m_puCoverpointIndices, xHandler.GetCoverpointIndices());
    EXPECT_EQ(pxCover[1].m_puCoverpointIndices, nullptr);
    EXPECT_EQ(pxCover[2].m_puCoverpointIndices, xHandler.GetCoverpointIndices() + 2);
    EXPECT_EQ(pxCover[2].m_puCoverpointIndices[0], 2);
    ASSERT_EQ(xHandler.GetNumCoverpoints(), 3u);
    EXPECT_EQ(xHandler.GetCoverpoints()[0].m_uValue, 0xBEEF);
    EXPECT_EQ(xHandler.GetCoverpoints()[0].m_ucValueA, 7);
    EXPECT_EQ(xHandler.GetCoverpoints()[0].m_ucValueB, 9);
    EXPECT_EQ(xHandler.GetCoverpoints()[2].m_xPosition.z, -3.0f);
    EXPECT_EQ(xHandler.GetCoverpoints()[2].m_ucValueB, 255);
    ASSERT_NE(xHandler.GetWaypointTree(), nullptr);
    EXPECT_EQ(xHandler.GetWaypointTree()->GetNumNodes(), 4u);
    for (unsigned short uWaypoint = 0; uWaypoint < 5; ++uWaypoint) {
        EXPECT_EQ(xHandler.GetWaypointWeight(uWaypoint), 0);
    }
    EXPECT_GE(xHandler.GetOpenListCapacity(), 5u);
}

INSTANTIATE_TEST_SUITE_P(Versions, NavigationLayoutTest,
                         testing::Values(LayoutCase{"Version10", 10, 0}, LayoutCase{"Version11", 11, 0},
                                         LayoutCase{"Version12", 12, 0}, LayoutCase{"Version10AtOddStart", 10, 1},
                                         LayoutCase{"Version11AtOddStart", 11, 3},
                                         LayoutCase{"Version12AtOddStart", 12, 5},
                                         LayoutCase{"Version12AtHalfWord", 12, 2}),
                         [](const testing::TestParamInfo<LayoutCase>& xInfo) { return std::string(xInfo.param.pszName); });

TEST_F(NavigationTest, OneWaypointHasATreeWithoutNodesAndNoCoverData) {
    NavigationGraph xGraph;
    xGraph.waypoints = {At(1, 2, 3)};
    Load(xGraph);
    EXPECT_EQ(Handler().GetWaypointTree()->GetNumNodes(), 0u);
    EXPECT_EQ(Handler().GetPerVertexCoverpointData(), nullptr);
    EXPECT_EQ(Handler().GetWaypoint(0)->m_pxConnections, nullptr);
    EXPECT_EQ(Handler().FindWaypointNearestTo({1, 2, 3}), 0);
}

TEST_F(NavigationTest, AnEmptyGraphLoadsNothingAndLaterGraphsAreStillTaken) {
    NavigationGraph xEmpty;
    xEmpty.coverpoints = {{{1, 1, 1}}};
    EXPECT_TRUE(ReadGraph(xEmpty).bAccepted);
    EXPECT_FALSE(Handler().IsLoaded());
    EXPECT_EQ(Handler().FindWaypointNearestTo({0, 0, 0}), Tavik_AI_Navigation_Handler::NO_WAYPOINT);
    EXPECT_FALSE(Handler().IsPositionInWaypoint(Tavik_Vector_3{0, 0, 0}));
    unsigned short auRoute[4] = {};
    int iLength = -1;
    Handler().FindRoute(auRoute, iLength, 4, 0, 0, 0);
    EXPECT_EQ(iLength, 0);

    Load(RichGraph());
    EXPECT_EQ(Handler().GetNumWaypoints(), 5);
}

TEST_F(NavigationTest, ASecondGraphOrAnUnknownVersionIsRefusedAndTheFirstStays) {
    NavigationGraph xUnknown = RichGraph();
    ChunkWriter xWriter;
    NavigationWriter::Write(xWriter, xUnknown);
    xWriter.Terminator();
    std::vector<uint8_t> xBytes = xWriter.Data();
    PatchU32(xBytes, 8, 13);  // the header's version word
    EXPECT_FALSE(ReadBytes(xBytes).bAccepted);
    EXPECT_FALSE(Handler().IsLoaded());

    Load(RichGraph());
    NavigationGraph xSecond;
    xSecond.waypoints = {At(0, 0, 0), At(1, 0, 0)};
    const ReadOutcome xOutcome = ReadGraph(xSecond);
    EXPECT_FALSE(xOutcome.bAccepted);
    EXPECT_TRUE(xOutcome.bStayedInChunk);
    EXPECT_EQ(Handler().GetNumWaypoints(), 5);
}

TEST_F(NavigationTest, InitialiseRoutesNav1ChunksToTheReader) {
    Tavik_ChunkLoading_System::SetChunkReader(TAVIK_CHUNK_ID("NAV1"), nullptr);
    Tavik_AI_Navigation_System::s_iTestWaypointsResult = 7;
    Tavik_AI_Navigation_System::s_fTestWaypointsRange = 1.0f;
    Tavik_AI_Navigation_System::Initialise();
    EXPECT_EQ(Tavik_ChunkLoading_System::GetChunkReader(TAVIK_CHUNK_ID("NAV1")),
              &Tavik_RunChunkReader<Tavik_Chunk_Navigation>);
    EXPECT_EQ(Tavik_AI_Navigation_System::s_iTestWaypointsResult, -1);
    EXPECT_EQ(Tavik_AI_Navigation_System::s_fTestWaypointsRange, 30.0f);
}

// One malformed field per row, patched into the sound rich graph (version 11: padding before the index
// list; version 10 rows say so). Each is refused without reading past the chunk and leaves no graph.
struct MalformedCase {
    const char* pszName;
    void (*pfnPatch)(std::vector<uint8_t>& xBytes, const NavigationLayout& xLayout);
    uint32_t uVersion = 11;
};

const MalformedCase kMalformedCases[] = {
    {"MoreThan65535Waypoints", [](auto& b, const auto& l) { PatchU32(b, l.waypointCount, 65536); }},
    {"WaypointCountBeyondTheBytes", [](auto& b, const auto& l) { PatchU32(b, l.waypointCount, 60000); }},
    {"LinkTargetOutOfRange", [](auto& b, const auto& l) { PatchU16(b, l.firstLink, 5); }},
    {"LinkTargetNone", [](auto& b, const auto& l) { PatchU16(b, l.firstLink + 8, 0xFFFF); }},
    {"LinkCountsSumPastTheList", [](auto& b, const auto& l) { PatchU32(b, l.linkCount, 4); }},
    {"WaypointLinkCountPastTheList", [](auto& b, const auto& l) { PatchU8(b, l.firstWaypoint + 3 * 20 + 16, 1); }},
    {"LinkListAtTheHardLimit", [](auto& b, const auto& l) { PatchU32(b, l.linkCount, 0x200000); }},
    {"LinkListBeyondTheBytes", [](auto& b, const auto& l) { PatchU32(b, l.linkCount, 0x1FFFFF); }},
    {"NegativeCost", [](auto& b, const auto& l) { PatchFloat(b, l.firstLink + 4, -1.0f); }},
    {"NaNCost", [](auto& b, const auto& l) { PatchFloat(b, l.firstLink + 12, std::numeric_limits<float>::quiet_NaN()); }},
    {"InfiniteCost", [](auto& b, const auto& l) { PatchFloat(b, l.firstLink + 20, std::numeric_limits<float>::infinity()); }},
    {"CoverCountsSumPastTheIndexList", [](auto& b, const auto& l) { PatchU32(b, l.coverIndexCount, 2); }},
    {"WaypointCoverCountPastTheIndexList", [](auto& b, const auto& l) { PatchU16(b, l.firstCoverEntry + 4, 1); }},
    {"CoverIndexPastTheCoverPoints", [](auto& b, const auto& l) { PatchU16(b, l.firstCoverIndex + 2, 3); }},
    {"CoverIndexListBeyondTheBytes", [](auto& b, const auto& l) { PatchU32(b, l.coverIndexCount, 0x7FFFFFFF); }},
    {"CoverPointsBeyondTheBytes", [](auto& b, const auto& l) { PatchU32(b, l.coverpointCount, 0x10000000); }},
    {"TreeChildNodeOutsideTheTree",
     [](auto& b, const auto& l) {
         PatchU8(b, l.treeNodes[0] + 10, 0x00);  // both children are nodes
         PatchU16(b, l.treeNodes[0] + 6, 4);     // a tree over 5 waypoints has nodes 0 to 3
     }},
    {"TreeLeafOutsideTheWaypoints",
     [](auto& b, const auto& l) {
         PatchU8(b, l.treeNodes[0] + 10, 0x03);  // both children are leaves
         PatchU16(b, l.treeNodes[0] + 8, 5);
     }},
    {"TreeBeyondTheBytes", [](auto& b, const auto& l) { Truncate(b, l, l.treeNodes[2]); }},
    {"DroppedVectorsBeyondTheBytes", [](auto& b, const auto& l) { PatchU32(b, l.treeNodes.back() + 12, 0x40000000); }},
    {"TruncatedInTheWaypoints", [](auto& b, const auto& l) { Truncate(b, l, l.firstWaypoint + 30); }},
    {"TruncatedInTheCoverPoints", [](auto& b, const auto& l) { Truncate(b, l, l.firstCoverpoint + 20); }},
    {"Version10WaypointCountBeyondTheBytes", [](auto& b, const auto& l) { PatchU32(b, l.waypointCount, 5000); }, 10},
    {"Version10CoverIndexPastTheCoverPoints", [](auto& b, const auto& l) { PatchU16(b, l.firstCoverIndex, 9); }, 10},
};

class NavigationMalformedTest : public NavigationTest, public testing::WithParamInterface<MalformedCase> {};

TEST_P(NavigationMalformedTest, IsRefusedWithoutReadingPastTheChunkAndLeavesNoGraph) {
    const MalformedCase& xCase = GetParam();
    ChunkWriter xWriter;
    const NavigationLayout xLayout = NavigationWriter::Write(xWriter, RichGraph(), xCase.uVersion);
    xWriter.Terminator();
    // The unpatched chunk is sound.
    ASSERT_TRUE(ReadBytes(xWriter.Data()).bAccepted);
    Tavik_AI_Navigation_System::Reset();

    std::vector<uint8_t> xBytes = xWriter.Data();
    xCase.pfnPatch(xBytes, xLayout);
    const ReadOutcome xOutcome = ReadBytes(xBytes);
    EXPECT_FALSE(xOutcome.bAccepted);
    EXPECT_TRUE(xOutcome.bStayedInChunk);
    EXPECT_FALSE(Handler().IsLoaded());
    EXPECT_EQ(Handler().GetNumWaypoints(), 0);
    EXPECT_EQ(Handler().GetConnections(), nullptr);
    EXPECT_EQ(Handler().GetCoverpoints(), nullptr);
    EXPECT_EQ(Handler().GetWaypointTree(), nullptr);
    // The refusal leaves the handler able to take a sound graph.
    Load(RichGraph());
}

INSTANTIATE_TEST_SUITE_P(Checks, NavigationMalformedTest, testing::ValuesIn(kMalformedCases),
                         [](const testing::TestParamInfo<MalformedCase>& xInfo) { return std::string(xInfo.param.pszName); });

// ---- Routes ----------------------------------------------------------------------------------------------

//   0 --1-- 1 --1-- 2        the cheap way 0-1-2-3 costs 3; the direct link 0-3 costs 5
//   |               |        4 is a second way round: 0-4 and 4-3 cost 2.5 each (5 in all)
//   +------5------- 3 ---- 4 ... and 5 sits alone in zone 1
NavigationGraph RouteGraph() {
    NavigationGraph xGraph;
    xGraph.waypoints = {At(0, 0, 0), At(1, 0, 0), At(2, 0, 0), At(3, 0, 0), At(1.5f, 0, 1), At(1.5f, 0, -5, 1.0f, 1)};
    NavigationWriter::Connect(xGraph, 0, 1, 1.0f);
    NavigationWriter::Connect(xGraph, 1, 2, 1.0f);
    NavigationWriter::Connect(xGraph, 2, 3, 1.0f);
    NavigationWriter::Connect(xGraph, 0, 3, 5.0f);
    NavigationWriter::Connect(xGraph, 0, 4, 2.5f);
    NavigationWriter::Connect(xGraph, 4, 3, 2.5f);
    // A link into the other zone: the zone test, not the graph, keeps routes out.
    NavigationWriter::Link(xGraph, 3, 5, 1.0f);
    return xGraph;
}

TEST_F(NavigationTest, RoutesFollowTheCheapestLinks) {
    Load(RouteGraph());
    EXPECT_EQ(Route(0, 3), (std::vector<unsigned short>{0, 1, 2, 3}));
    EXPECT_EQ(Route(3, 0), (std::vector<unsigned short>{3, 2, 1, 0}));
    EXPECT_EQ(Route(4, 2), (std::vector<unsigned short>{4, 3, 2}));
    // A route to itself holds only that waypoint.
    EXPECT_EQ(Route(2, 2), (std::vector<unsigned short>{2}));
    EXPECT_TRUE(Handler().IsGoalKnown());
    EXPECT_EQ(Handler().GetGoalWaypoint(), 2);
}

TEST_F(NavigationTest, NoRouteForOtherZonesUnknownWaypointsOrRoutesAsLongAsTheMaximum) {
    Load(RouteGraph());
    EXPECT_TRUE(Route(0, 5).empty());  // zone 1, though 3 links there
    EXPECT_TRUE(Route(5, 0).empty());
    EXPECT_TRUE(Route(0, 6).empty());  // goals that are not waypoints
    EXPECT_TRUE(Route(0, 0xFFFF).empty());
    EXPECT_TRUE(Route(6, 0).empty());  // a start that is not a waypoint
    EXPECT_TRUE(Route(0xFFFF, 0).empty());

    // Four waypoints with room for four is refused, and nothing is written.
    std::vector<unsigned short> xRoute(4, 0xEEEE);
    int iLength = -1;
    Handler().FindRoute(xRoute.data(), iLength, 4, 0, 3, 0);
    EXPECT_EQ(iLength, 0);
    EXPECT_EQ(xRoute, std::vector<unsigned short>(4, 0xEEEE));
    EXPECT_EQ(Route(0, 3, 0, 5).size(), 4u);
    EXPECT_TRUE(Route(2, 2, 0, 1).empty());
    EXPECT_TRUE(Route(0, 3, 0, 0).empty());
}

struct LinkFlagCase {
    const char* pszName;
    uint16_t uLinkFlags;
    unsigned uAllowed;
    bool bDirectLinkUsed;
};

class NavigationLinkFlagTest : public NavigationTest, public testing::WithParamInterface<LinkFlagCase> {};

TEST_P(NavigationLinkFlagTest, TheDefaultLinkTestReadsTheAllowedBits) {
    const LinkFlagCase& xCase = GetParam();
    // 0 -> 1 directly (cost 1, flagged) or round by 2 (cost 10).
    NavigationGraph xGraph;
    xGraph.waypoints = {At(0, 0, 0), At(1, 0, 0), At(0.5f, 0, 3)};
    NavigationWriter::Link(xGraph, 0, 1, 1.0f, xCase.uLinkFlags);
    NavigationWriter::Link(xGraph, 0, 2, 5.0f);
    NavigationWriter::Link(xGraph, 2, 1, 5.0f);
    Load(xGraph);
    EXPECT_EQ(Tavik_AI_Navigation_System::DefaultLinkFlagsTestFunction(xCase.uLinkFlags, xCase.uAllowed),
              !xCase.bDirectLinkUsed);
    EXPECT_EQ(Route(0, 1, xCase.uAllowed),
              xCase.bDirectLinkUsed ? (std::vector<unsigned short>{0, 1}) : (std::vector<unsigned short>{0, 2, 1}));
}

INSTANTIATE_TEST_SUITE_P(
    Flags, NavigationLinkFlagTest,
    testing::Values(LinkFlagCase{"Plain", 0x0000, 0x0, true}, LinkFlagCase{"BlockedEvenWithAllBits", 0x0001, 0xFFFFFFFF, false},
                    LinkFlagCase{"Flag2WithoutAllowed1", 0x0002, 0x6, false}, LinkFlagCase{"Flag2WithAllowed1", 0x0002, 0x1, true},
                    LinkFlagCase{"Flag4WithoutAllowed2", 0x0004, 0x5, false}, LinkFlagCase{"Flag4WithAllowed2", 0x0004, 0x2, true},
                    LinkFlagCase{"Flag10WithoutAllowed4", 0x0010, 0x3, false}, LinkFlagCase{"Flag10WithAllowed4", 0x0010, 0x4, true},
                    LinkFlagCase{"Flags2And4NeedBoth", 0x0006, 0x1, false}, LinkFlagCase{"Flags2And4WithBoth", 0x0006, 0x3, true},
                    LinkFlagCase{"OtherFlagsPass", 0xFF08 & ~0x0001, 0x0, true}),
    [](const testing::TestParamInfo<LinkFlagCase>& xInfo) { return std::string(xInfo.param.pszName); });

TEST_F(NavigationTest, BlockedLinksAreAvoidedUntilUnblockedAndOnlyChangesAreNoted) {
    Load(RouteGraph());
    // Waypoint 1's links: 1 -> 0 (link 0), 1 -> 2 (link 1).
    Handler().MarkConnectionAsBlocked({1, 1}, false);
    EXPECT_FALSE(Handler().HaveBlockedLinksChanged());
    Handler().MarkConnectionAsBlocked({1, 1}, true);
    EXPECT_TRUE(Handler().HaveBlockedLinksChanged());
    EXPECT_EQ(Handler().GetWaypoint(1)->m_pxConnections[1].m_uFlags & 0x0001, 0x0001);
    // 0-3 directly (5) ties with 0-4-3 (5); the direct link is met first and the tie keeps it.
    EXPECT_EQ(Route(0, 3), (std::vector<unsigned short>{0, 3}));
    EXPECT_EQ(Route(1, 2), (std::vector<unsigned short>{1, 0, 3, 2}));

    Handler().MarkConnectionAsBlocked({1, 2}, true);   // waypoint 1 has two links
    Handler().MarkConnectionAsBlocked({6, 0}, true);   // there is no waypoint 6
    Handler().MarkConnectionAsBlocked({0xFFFF, 0}, true);
    Handler().MarkConnectionAsBlocked({1, 1}, false);
    EXPECT_EQ(Route(0, 3), (std::vector<unsigned short>{0, 1, 2, 3}));
    Tavik_AI_Navigation_System::Reset();
    EXPECT_FALSE(Handler().HaveBlockedLinksChanged());
}

TEST_F(NavigationTest, WeightsMakeLeavingAWaypointCostFiveTimesMorePerLink) {
    Load(RouteGraph());
    EXPECT_FLOAT_EQ(Tavik_AI_Navigation_System::DefaultTraversalCostFunction(0, 1), 5.0f);
    Handler().AddWaypointWeight(0, 3);
    EXPECT_FLOAT_EQ(Tavik_AI_Navigation_System::DefaultTraversalCostFunction(0, 1), 5.0f + 15.0f);
    Handler().RemoveWaypointWeight(0, 3);

    // The cheap way (3) leaves waypoints 1 and 2: a weight of 1 on waypoint 1 adds 5 and one on
    // waypoint 4 does the same to the way round, so the direct link (5) wins.
    Handler().AddWaypointWeight(1, 1);
    Handler().AddWaypointWeight(4, 1);
    EXPECT_EQ(Route(0, 3), (std::vector<unsigned short>{0, 3}));
    // The weight of the goal itself costs nothing: nothing leaves it.
    Handler().RemoveWaypointWeight(1, 1);
    Handler().AddWaypointWeight(3, 200);
    EXPECT_EQ(Route(0, 3), (std::vector<unsigned short>{0, 1, 2, 3}));
}

TEST_F(NavigationTest, WeightsSaturateAndNeedAGraph) {
    Handler().AddWaypointWeight(0, 10);
    EXPECT_EQ(Handler().GetWaypointWeight(0), 0);
    Load(RouteGraph());
    Handler().AddWaypointWeight(2, 200);
    Handler().AddWaypointWeight(2, 200);
    EXPECT_EQ(Handler().GetWaypointWeight(2), 255);
    Handler().AddWaypointWeight(3, 5);
    Handler().RemoveWaypointWeight(3, 10);
    EXPECT_EQ(Handler().GetWaypointWeight(3), 0);
    Handler().AddWaypointWeight(40, 5);  // not a waypoint
    EXPECT_EQ(Handler().GetWaypointWeight(40), 0);
    EXPECT_EQ(Handler().GetWaypointWeight(0xFFFF), 0);
    Tavik_AI_Navigation_System::Reset();
    Load(RouteGraph());
    EXPECT_EQ(Handler().GetWaypointWeight(2), 0);
}

// Search probes: plain functions that record what the search asks.
std::vector<int> g_xExpanded;
int g_iCustomGoal = -1;
float ZeroEstimate(int) { return 0.0f; }
float UnitCost(int, int) { return 1.0f; }
bool RecordGoalTest(int iWaypoint) {
    g_xExpanded.push_back(iWaypoint);
    return iWaypoint == g_iCustomGoal;
}
bool NoLinkRejected(unsigned short, unsigned) { return false; }

TEST_F(NavigationTest, EqualScoresPopTheEarliestEntryAndTheLastEntryFillsTheGap) {
    // 0 links to 1, 2 and 3 at equal cost: the open list is [1, 2, 3]. Popping 1 moves 3 into its
    // place, so 3 comes before 2.
    NavigationGraph xGraph;
    xGraph.waypoints = {At(0, 0, 0), At(1, 0, 0), At(2, 0, 0), At(3, 0, 0)};
    NavigationWriter::Link(xGraph, 0, 1, 1.0f);
    NavigationWriter::Link(xGraph, 0, 2, 1.0f);
    NavigationWriter::Link(xGraph, 0, 3, 1.0f);
    Load(xGraph);
    g_xExpanded.clear();
    g_iCustomGoal = -1;
    unsigned short auRoute[8] = {};
    int iLength = -1;
    Handler().FindRouteCustom(auRoute, iLength, 8, 0, 0, ZeroEstimate, UnitCost, RecordGoalTest, NoLinkRejected);
    EXPECT_EQ(iLength, 0);
    EXPECT_EQ(g_xExpanded, (std::vector<int>{0, 1, 3, 2}));
    EXPECT_FALSE(Handler().IsGoalKnown());

    // A custom goal that the zones do not concern.
    g_xExpanded.clear();
    g_iCustomGoal = 2;
    Handler().FindRouteCustom(auRoute, iLength, 8, 0, 0, ZeroEstimate, UnitCost, RecordGoalTest, NoLinkRejected);
    ASSERT_EQ(iLength, 2);
    EXPECT_EQ(auRoute[0], 0);
    EXPECT_EQ(auRoute[1], 2);
}

TEST_F(NavigationTest, ADenseGraphWithManyRePushesGrowsTheOpenListAndFindsTheChain) {
    // Every waypoint links to every later one. The chain i -> i + 1 costs 1; a longer jump from j costs
    // 10n - 2j, so each expansion improves every waypoint after it and pushes it again: about n²/2
    // entries, far more than one per waypoint. All waypoints share a position, so the estimate is 0.
    constexpr uint16_t kCount = 64;
    NavigationGraph xGraph;
    for (uint16_t uWaypoint = 0; uWaypoint < kCount; ++uWaypoint) xGraph.waypoints.push_back(At(5, 0, 5));
    for (uint16_t uFrom = 0; uFrom < kCount; ++uFrom) {
        for (uint16_t uTo = uFrom + 1; uTo < kCount; ++uTo) {
            const float fCost = uTo == uFrom + 1 ? 1.0f : static_cast<float>(10 * kCount - 2 * uFrom);
            NavigationWriter::Link(xGraph, uFrom, uTo, fCost);
        }
    }
    Load(xGraph);
    EXPECT_EQ(Handler().GetOpenListCapacity(), kCount);
    std::vector<unsigned short> xExpected;
    for (uint16_t uWaypoint = 0; uWaypoint < kCount; ++uWaypoint) xExpected.push_back(uWaypoint);
    EXPECT_EQ(Route(0, kCount - 1, 0, 100), xExpected);
    EXPECT_GT(Handler().GetOpenListCapacity(), 8u * kCount);
    // The grown list serves later searches.
    EXPECT_EQ(Route(0, kCount - 1, 0, 100), xExpected);
    EXPECT_EQ(Route(10, 12), (std::vector<unsigned short>{10, 11, 12}));
}

float NegativeCost(int, int) { return -1.0f; }
bool NeverReached(int) { return false; }

TEST_F(NavigationTest, ACallersNegativeCostLoopEndsWithoutARoute) {
    // 0 and 1 link both ways: with costs of -1 each pop improves the other waypoint again, so only
    // the search's push limit ends it.
    NavigationGraph xGraph;
    xGraph.waypoints = {At(0, 0, 0), At(1, 0, 0)};
    NavigationWriter::Connect(xGraph, 0, 1);
    Load(xGraph);
    unsigned short auRoute[4] = {};
    int iLength = -1;
    Handler().FindRouteCustom(auRoute, iLength, 4, 0, 0, ZeroEstimate, NegativeCost, NeverReached, NoLinkRejected);
    EXPECT_EQ(iLength, 0);
    // The handler still searches soundly afterwards.
    EXPECT_EQ(Route(0, 1), (std::vector<unsigned short>{0, 1}));
}

// A plain model of the search over the writer's graph: the open list scanned in full for the strictly
// lowest score, the last entry moved into the popped one's place. The handler must expand the same
// waypoints in the same order whatever it keeps beside its list, ties and unordered scores included.
const NavigationGraph* g_pxModelGraph = nullptr;
int g_iModelNaNWaypoint = -1;
float ModelEstimate(int iWaypoint) {
    if (iWaypoint == g_iModelNaNWaypoint) return std::numeric_limits<float>::quiet_NaN();
    // Coarse whole numbers, so that many open entries share a score.
    const Tavik_Vector_3& xAt = g_pxModelGraph->waypoints[static_cast<size_t>(iWaypoint)].position;
    return std::floor(xAt.x / 3.0f);
}
float ModelCost(int iWaypoint, int iConnection) {
    return g_pxModelGraph->waypoints[static_cast<size_t>(iWaypoint)].links[static_cast<size_t>(iConnection)].cost;
}

std::vector<int> ModelExpansions(const NavigationGraph& xGraph, int iStart, int iGoal, bool bEstimate) {
    struct Entry {
        float fScore;
        int iWaypoint;
    };
    const size_t uCount = xGraph.waypoints.size();
    std::vector<float> xG(uCount, 0.0f);
    std::vector<bool> xSeen(uCount, false);
    std::vector<Entry> xOpen;
    std::vector<int> xExpanded;
    auto Estimate = [&](int iWaypoint) { return bEstimate ? ModelEstimate(iWaypoint) : 0.0f; };
    xSeen[static_cast<size_t>(iStart)] = true;
    xOpen.push_back({Estimate(iStart), iStart});
    while (!xOpen.empty()) {
        size_t uBest = 0;
        for (size_t uEntry = 1; uEntry < xOpen.size(); ++uEntry) {
            if (xOpen[uEntry].fScore < xOpen[uBest].fScore) uBest = uEntry;
        }
        const int iWaypoint = xOpen[uBest].iWaypoint;
        xOpen[uBest] = xOpen.back();
        xOpen.pop_back();
        xExpanded.push_back(iWaypoint);
        if (iWaypoint == iGoal) break;
        const auto& xLinks = xGraph.waypoints[static_cast<size_t>(iWaypoint)].links;
        for (size_t uLink = 0; uLink < xLinks.size(); ++uLink) {
            const float fCost = xG[static_cast<size_t>(iWaypoint)] + ModelCost(iWaypoint, static_cast<int>(uLink));
            const size_t uTarget = xLinks[uLink].target;
            if (xSeen[uTarget] && xG[uTarget] <= fCost) continue;
            xSeen[uTarget] = true;
            xG[uTarget] = fCost;
            xOpen.push_back({fCost + Estimate(static_cast<int>(uTarget)), static_cast<int>(uTarget)});
        }
    }
    return xExpanded;
}

struct ModelCase {
    const char* pcName;
    bool bEstimate;
    bool bNaNEstimate;  // one waypoint's estimate is NaN: a score that orders with nothing
};

class NavigationModelTest : public NavigationTest, public testing::WithParamInterface<ModelCase> {};

TEST_P(NavigationModelTest, ExpandsTheSameWaypointsInTheSameOrderAsAFullScanOfTheList) {
    // A 12 x 12 grid with whole-number costs of 1 to 3 both ways and some long links: open entries
    // with equal scores abound, and improved waypoints are pushed again.
    constexpr int kSide = 12;
    NavigationGraph xGraph;
    for (int iRow = 0; iRow < kSide; ++iRow) {
        for (int iColumn = 0; iColumn < kSide; ++iColumn) {
            xGraph.waypoints.push_back(At(static_cast<float>(iColumn * 3), 0, static_cast<float>(iRow * 3)));
        }
    }
    uint32_t uRandom = 12345;
    auto Next = [&uRandom]() {
        uRandom = uRandom * 1664525u + 1013904223u;
        return uRandom >> 8;
    };
    auto Index = [](int iColumn, int iRow) { return static_cast<uint16_t>(iRow * kSide + iColumn); };
    for (int iRow = 0; iRow < kSide; ++iRow) {
        for (int iColumn = 0; iColumn < kSide; ++iColumn) {
            if (iColumn + 1 < kSide) {
                NavigationWriter::Link(xGraph, Index(iColumn, iRow), Index(iColumn + 1, iRow), 1.0f + Next() % 3);
                NavigationWriter::Link(xGraph, Index(iColumn + 1, iRow), Index(iColumn, iRow), 1.0f + Next() % 3);
            }
            if (iRow + 1 < kSide) {
                NavigationWriter::Link(xGraph, Index(iColumn, iRow), Index(iColumn, iRow + 1), 1.0f + Next() % 3);
                NavigationWriter::Link(xGraph, Index(iColumn, iRow + 1), Index(iColumn, iRow), 1.0f + Next() % 3);
            }
            if (Next() % 5 == 0) {
                NavigationWriter::Link(xGraph, Index(iColumn, iRow), static_cast<uint16_t>(Next() % (kSide * kSide)),
                                       2.0f + Next() % 6);
            }
        }
    }
    Load(xGraph);
    g_pxModelGraph = &xGraph;
    for (int iPair = 0; iPair < 40; ++iPair) {
        const int iStart = static_cast<int>(Next() % (kSide * kSide));
        const int iGoal = static_cast<int>(Next() % (kSide * kSide));
        g_iModelNaNWaypoint = GetParam().bNaNEstimate ? static_cast<int>(Next() % (kSide * kSide)) : -1;
        g_xExpanded.clear();
        g_iCustomGoal = iGoal;
        unsigned short auRoute[kSide * kSide + 1] = {};
        int iLength = -1;
        Handler().FindRouteCustom(auRoute, iLength, kSide * kSide + 1, static_cast<unsigned short>(iStart), 0,
                                  GetParam().bEstimate ? ModelEstimate : ZeroEstimate, ModelCost, RecordGoalTest,
                                  NoLinkRejected);
        EXPECT_EQ(g_xExpanded, ModelExpansions(xGraph, iStart, iGoal, GetParam().bEstimate))
            << "from " << iStart << " to " << iGoal;
        ASSERT_GT(iLength, 0);
        EXPECT_EQ(auRoute[0], iStart);
        EXPECT_EQ(auRoute[iLength - 1], iGoal);
    }
    g_pxModelGraph = nullptr;
    g_iModelNaNWaypoint = -1;
}

INSTANTIATE_TEST_SUITE_P(Scores, NavigationModelTest,
                         testing::Values(ModelCase{"NoEstimate", false, false}, ModelCase{"CoarseEstimate", true, false},
                                         ModelCase{"NaNEstimate", true, true}),
                         [](const testing::TestParamInfo<ModelCase>& xInfo) { return std::string(xInfo.param.pcName); });

// ---- Nearest waypoint and box tests ------------------------------------------------------------------------

//  0 at the origin (radius 1), 1 at x 2 (radius 2, reaches further), 2 at x 10 with no links,
//  3 and 4 at x 30 and z ±0.5 (equal distances from x 30), 5 at x 60 (radius 0.5).
NavigationGraph NearestGraph() {
    NavigationGraph xGraph;
    xGraph.waypoints = {At(0, 0, 0, 1.0f), At(2, 0, 0, 2.0f), At(10, 0, 0, 0.5f),
                        At(30, 0, 0.5f, 0.5f), At(30, 0, -0.5f, 0.5f), At(60, 0, 0, 0.5f)};
    NavigationWriter::Connect(xGraph, 0, 1);
    NavigationWriter::Link(xGraph, 3, 4);
    NavigationWriter::Link(xGraph, 4, 3);
    NavigationWriter::Link(xGraph, 5, 0);
    return xGraph;
}

TEST_F(NavigationTest, NearestWaypointByDistanceLessRadiusWithAFullScanFallback) {
    Load(NearestGraph());
    Tavik_AI_Navigation_Handler& xHandler = Handler();
    // 0.9 from 0 (0.9 - 1 = -0.1) and 1.1 from 1 (1.1 - 2 = -0.9): the bigger sphere wins.
    EXPECT_EQ(xHandler.FindWaypointNearestTo({0.9f, 0, 0}), 1);
    EXPECT_EQ(xHandler.FindNearestWaypoint_TreeSearch({0.9f, 0, 0}, nullptr), 1);

    // Waypoint 2 has no links: the tree search passes it by, and with nothing else close the full
    // scan finds it.
    EXPECT_EQ(xHandler.FindNearestWaypoint_TreeSearch({10, 0, 0}, nullptr), -1);
    EXPECT_EQ(xHandler.FindWaypointNearestTo({10, 0, 0}), 2);

    // 3 units from waypoint 5: outside every search box, found by the full scan.
    EXPECT_EQ(xHandler.FindNearestWaypoint_TreeSearch({63, 0, 0}, nullptr), -1);
    EXPECT_EQ(xHandler.FindWaypointNearestTo({63, 0, 0}), 5);

    // Far from everything, equal distances to 3 and 4: the lower index wins.
    EXPECT_EQ(xHandler.FindWaypointNearestTo({30, 40, 0}), 3);

    // The best distance is the one to beat, and comes back lowered.
    float fBest = -1.0f;
    EXPECT_EQ(xHandler.FindNearestWaypoint_TreeSearch({0.9f, 0, 0}, &fBest), -1);
    EXPECT_EQ(fBest, -1.0f);
    fBest = 5.0f;
    EXPECT_EQ(xHandler.FindNearestWaypoint_TreeSearch({0.9f, 0, 0}, &fBest), 1);
    EXPECT_NEAR(fBest, -0.9f, 1e-5f);
}

TEST_F(NavigationTest, PositionInWaypointIsStrictlyInsideTheSphere) {
    Load(NearestGraph());
    Tavik_AI_Navigation_Handler& xHandler = Handler();
    EXPECT_TRUE(xHandler.IsPositionInWaypoint({0.5f, 0, 0}, 0));
    EXPECT_FALSE(xHandler.IsPositionInWaypoint({1.0f, 0, 0}, 0));  // on the surface
    EXPECT_FALSE(xHandler.IsPositionInWaypoint({0, 0, 0}, 6));
    EXPECT_FALSE(xHandler.IsPositionInWaypoint({0, 0, 0}, -1));
    EXPECT_TRUE(xHandler.IsPositionInWaypoint(Tavik_Vector_3{3.5f, 0, 0}));   // nearest is 1, inside it
    EXPECT_FALSE(xHandler.IsPositionInWaypoint(Tavik_Vector_3{63, 0, 0}));    // nearest is 5, outside
}

std::vector<unsigned short> g_xBoxed;
bool RecordBoxed(unsigned short uWaypoint) {
    g_xBoxed.push_back(uWaypoint);
    if (uWaypoint == 4) Tavik_AI_Navigation_System::s_iTestWaypointsResult = 4;
    return true;
}

TEST_F(NavigationTest, TestWaypointsInBBCallsBackTheWaypointsInTheBoxAndReturnsTheirResult) {
    Load(NearestGraph());
    g_xBoxed.clear();
    EXPECT_EQ(Handler().TestWaypointsInBB(Tavik_Bounding_Box(29, 31, -1, 1, -2, 2), RecordBoxed), 4);
    std::sort(g_xBoxed.begin(), g_xBoxed.end());
    EXPECT_EQ(g_xBoxed, (std::vector<unsigned short>{3, 4}));
    g_xBoxed.clear();
    Tavik_AI_Navigation_System::s_iTestWaypointsResult = -1;
    EXPECT_EQ(Handler().TestWaypointsInBB(Tavik_Bounding_Box(100, 101, 0, 1, 0, 1), RecordBoxed), -1);
    EXPECT_TRUE(g_xBoxed.empty());
}

// ---- The demo level ----------------------------------------------------------------------------------------

TEST_F(NavigationTest, TheDemoLevelsGraphJoinsTheHallToTheSideRoom) {
    const ReadOutcome xOutcome = ReadBytes(tools::DemoLevelChunks());
    ASSERT_TRUE(xOutcome.bAccepted);
    EXPECT_TRUE(xOutcome.bStayedInChunk);
    ASSERT_EQ(Handler().GetNumWaypoints(), 8);
    // From the hall's north-west corner to the far end of the side room, by the hall's east side.
    const std::vector<unsigned short> xRoute = Route(0, 7);
    ASSERT_GE(xRoute.size(), 4u);
    EXPECT_EQ(xRoute.front(), 0);
    EXPECT_EQ(xRoute[xRoute.size() - 2], 6);
    EXPECT_EQ(xRoute.back(), 7);
    // The two start positions stand by a waypoint of their own room.
    EXPECT_LT(Handler().FindWaypointNearestTo({0.0f, -0.2f, 0.0f}), 6);
    EXPECT_GE(Handler().FindWaypointNearestTo({15.0f, -0.2f, 0.0f}), 6);
}

}  // namespace Tavik_AI_Navigation_test_scope
}  // namespace
