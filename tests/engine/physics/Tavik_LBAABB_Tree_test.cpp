// Compact level box trees: reading, box queries with batched callbacks, ray queries nearest first with
// a shrinking maximum distance, the straight-down path, and nesting on the two slots.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "engine/core/Tavik_Maths.h"
#include "engine/physics/Tavik_LBAABB_Tree.h"
#include "engine/resource/Tavik_Chunk_Header.h"
#include "engine/resource/Tavik_Chunk_Memory_Stream.h"
#include "tools/lib/ChunkWriter.h"
#include "tools/lib/LBAABBTreeBuilder.h"

namespace {
namespace Tavik_LBAABB_Tree_test_scope {

// Callbacks are plain functions; they report through these.
std::vector<uint32_t> g_xLeaves;
std::vector<float> g_xMaxAtCallback;
std::vector<Tavik_Bounding_Box> g_xLeafBoxes;
Tavik_Vector_3 g_xRayOrigin, g_xRayDirection;
bool g_bLowerToHit = false;

void RecordLeaf(uint32_t uLeaf) { g_xLeaves.push_back(uLeaf); }

// The entry distance of the ray into a leaf's rebuilt box (what a polygon test would find, roughly).
float EntryDistance(uint32_t uLeaf) {
    float fDistance = 1.0e30f;
    if (!Tavik_Maths::RayIntersectsBoundingBox(g_xRayOrigin, g_xRayDirection, g_xLeafBoxes[uLeaf], &fDistance,
                                               nullptr, nullptr, nullptr)) {
        return 1.0e30f;
    }
    return fDistance;
}

void RecordRayLeaf(uint32_t uLeaf, float& rfMaxDistance) {
    g_xLeaves.push_back(uLeaf);
    g_xMaxAtCallback.push_back(rfMaxDistance);
    if (g_bLowerToHit) {
        const float fHit = EntryDistance(uLeaf);
        if (fHit < rfMaxDistance) rfMaxDistance = fHit;
    }
}

void ResetRecords() {
    g_xLeaves.clear();
    g_xMaxAtCallback.clear();
    g_bLowerToHit = false;
}

struct OpenChunk {
    explicit OpenChunk(const tools::ChunkWriter& xWriter)
        : stream(xWriter.Data().data(), static_cast<uint32_t>(xWriter.Size())) {
        opened = stream.ReadChunk_GetNextID(header) && stream.ReadChunk_GetNextHeader(header, 16);
    }
    Tavik_Chunk_Memory_Stream stream;
    Tavik_Chunk_Header header;
    bool opened = false;
};

tools::ChunkWriter TreeChunk(const tools::LBAABBTree& xSource) {
    tools::ChunkWriter xWriter;
    xWriter.BeginUnchecked(tools::ChunkWriter::TagID("TREE"), 0, 0, {});
    xSource.Write(xWriter);
    xWriter.End();
    return xWriter;
}

// A tree over the boxes, read from its stored form; g_xLeafBoxes gets the rebuilt leaf boxes.
struct BuiltTree {
    tools::LBAABBTree source;
    Tavik_LBAABB_Tree tree;

    explicit BuiltTree(const std::vector<Tavik_Bounding_Box>& xBoxes) : source(tools::LBAABBTreeBuilder::Build(xBoxes)) {
        const tools::ChunkWriter xWriter = TreeChunk(source);
        OpenChunk xChunk(xWriter);
        EXPECT_TRUE(xChunk.opened);
        EXPECT_TRUE(tree.ReadFromChunkStream(xChunk.stream, 0xFFFFFFFFu));
        EXPECT_EQ(xChunk.stream.GetChunkBytesLeft(), 0u);
        g_xLeafBoxes = tools::LBAABBTreeBuilder::LeafBoxes(source);
    }
};

// A city-block field: boxes on a grid with gaps, heights varying (deterministic).
std::vector<Tavik_Bounding_Box> Grid(uint32_t uSide) {
    std::vector<Tavik_Bounding_Box> xBoxes;
    for (uint32_t uX = 0; uX < uSide; ++uX) {
        for (uint32_t uZ = 0; uZ < uSide; ++uZ) {
            const float fX = static_cast<float>(uX) * 4.0f;
            const float fZ = static_cast<float>(uZ) * 4.0f;
            const float fTop = -static_cast<float>((uX * 7 + uZ * 3) % 5);
            xBoxes.emplace_back(fX, fX + 3.0f, fTop, 1.0f, fZ, fZ + 3.0f);
        }
    }
    return xBoxes;
}

std::set<uint32_t> LeavesOverlapping(const Tavik_Bounding_Box& xQuery) {
    std::set<uint32_t> xLeaves;
    for (uint32_t uLeaf = 0; uLeaf < g_xLeafBoxes.size(); ++uLeaf) {
        if (g_xLeafBoxes[uLeaf].Overlaps(xQuery)) xLeaves.insert(uLeaf);
    }
    return xLeaves;
}

// ---- Box queries ---------------------------------------------------------------------------------------

TEST(LBAABBTreeTest, BoxQueryReportsExactlyTheLeavesWhoseBoxesOverlap) {
    const std::vector<Tavik_Bounding_Box> xBoxes = Grid(40);
    BuiltTree xBuilt(xBoxes);
    EXPECT_EQ(xBuilt.tree.GetNumNodes(), 1599u);
    const Tavik_Bounding_Box kQueries[] = {
        {10, 30, -2, 0, 10, 30}, {0, 0.5f, 0, 0.5f, 0, 0.5f}, {-10, 200, -10, 10, -10, 200}, {3.2f, 3.8f, -5, 5, 0, 200}};
    for (const Tavik_Bounding_Box& xQuery : kQueries) {
        ResetRecords();
        xBuilt.tree.TestTreeWithBB(xQuery, RecordLeaf, 0);
        const std::set<uint32_t> xReported(g_xLeaves.begin(), g_xLeaves.end());
        EXPECT_EQ(xReported.size(), g_xLeaves.size()) << "a leaf was reported twice";
        EXPECT_EQ(xReported, LeavesOverlapping(xQuery));
        // And so every item whose own box overlaps is among them.
        for (uint32_t uItem = 0; uItem < xBoxes.size(); ++uItem) {
            if (!xBoxes[uItem].Overlaps(xQuery)) continue;
            const auto xLeaf = std::find(xBuilt.source.leafItems.begin(), xBuilt.source.leafItems.end(), uItem);
            EXPECT_TRUE(xReported.count(static_cast<uint32_t>(xLeaf - xBuilt.source.leafItems.begin())));
        }
    }
}

TEST(LBAABBTreeTest, BoxTouchingALeafOnOneFaceReportsIt) {
    BuiltTree xBuilt({{0, 1, 0, 1, 0, 1}, {3, 4, 0, 1, 0, 1}, {6, 7, 0, 1, 0, 1}});
    const Tavik_Bounding_Box& xMiddle = g_xLeafBoxes[std::find(xBuilt.source.leafItems.begin(),
                                                               xBuilt.source.leafItems.end(), 1u) -
                                                     xBuilt.source.leafItems.begin()];
    ResetRecords();
    xBuilt.tree.TestTreeWithBB({xMiddle.maxX, xMiddle.maxX + 0.5f, 0, 1, 0, 1}, RecordLeaf, 0);
    ASSERT_EQ(g_xLeaves.size(), 1u);
    EXPECT_EQ(xBuilt.source.leafItems[g_xLeaves[0]], 1u);
}

// The leaves in the order the walk collects them: a node's child B leaf, then its child A leaf, then
// child A's subtree, then child B's.
void CollectOrder(const Tavik_LBAABB_Tree& xTree, uint32_t uNode, std::vector<uint32_t>& xOrder) {
    const uint32_t uN = xTree.GetNumNodes();
    const uint32_t uA = 2 * uNode + 1, uB = 2 * uNode + 2;
    if (uB >= uN) xOrder.push_back(uB - uN);
    if (uA >= uN) xOrder.push_back(uA - uN);
    if (uA < uN) CollectOrder(xTree, uA, xOrder);
    if (uB < uN) CollectOrder(xTree, uB, xOrder);
}

TEST(LBAABBTreeTest, MoreThan1024LeavesAreCalledBackInReversedBatches) {
    // 1500 leaves, all overlapping the query.
    BuiltTree xBuilt(std::vector<Tavik_Bounding_Box>(1500, Tavik_Bounding_Box(0, 1, 0, 1, 0, 1)));
    std::vector<uint32_t> xCollected;
    CollectOrder(xBuilt.tree, 0, xCollected);
    ASSERT_EQ(xCollected.size(), 1500u);
    std::vector<uint32_t> xExpected(xCollected.rbegin() + (1500 - 1024), xCollected.rend());
    xExpected.insert(xExpected.end(), xCollected.rbegin(), xCollected.rbegin() + (1500 - 1024));
    ResetRecords();
    xBuilt.tree.TestTreeWithBB({0, 1, 0, 1, 0, 1}, RecordLeaf, 1);
    EXPECT_EQ(g_xLeaves, xExpected);
}

TEST(LBAABBTreeTest, LargeImplicitTreeReportsEveryLeafOnce) {
    // Zero bytes: every child keeps its parent's box, so every one of the N + 1 leaves overlaps.
    const uint32_t uNodes = 100000;
    std::vector<Tavik_LBAABB_Tree_Double_Node> xNodes((uNodes + 1) / 2);
    Tavik_LBAABB_Tree xTree;
    ASSERT_TRUE(xTree.SetTree(uNodes, {0, 1, 0, 1, 0, 1}, xNodes.data()));
    ResetRecords();
    xTree.TestTreeWithBB({0.5f, 2, 0.5f, 2, 0.5f, 2}, RecordLeaf, 0);
    EXPECT_EQ(g_xLeaves.size(), uNodes + 1);
    EXPECT_EQ(std::set<uint32_t>(g_xLeaves.begin(), g_xLeaves.end()).size(), uNodes + 1);
}

TEST(LBAABBTreeTest, TreesWithoutNodesAnswerWithLeafZeroOrNothing) {
    Tavik_LBAABB_Tree xFresh;
    EXPECT_EQ(xFresh.GetNumNodes(), 0u);
    ResetRecords();
    xFresh.TestTreeWithBB({-1e20f, 1e20f, -1e20f, 1e20f, -1e20f, 1e20f}, RecordLeaf, 0);
    float fMax = 1.0e30f;
    xFresh.TestTreeWithRay({0, 0, 0}, {0, 0, 1}, &fMax, RecordRayLeaf, 0);
    EXPECT_TRUE(g_xLeaves.empty());

    Tavik_LBAABB_Tree xSingle;
    ASSERT_TRUE(xSingle.SetTree(0, {0, 1, 0, 1, 5, 6}, nullptr));
    xSingle.TestTreeWithBB({0, 1, 0, 1, 6, 7}, RecordLeaf, 0);
    xSingle.TestTreeWithRay({0.5f, 0.5f, 0}, {0, 0, 1}, &fMax, RecordRayLeaf, 0);
    xSingle.TestTreeWithRay({0.5f, -5, 5.5f}, {0, 1, 0}, &fMax, RecordRayLeaf, 0);
    EXPECT_EQ(g_xLeaves, (std::vector<uint32_t>{0, 0, 0}));
}

// ---- Ray queries ---------------------------------------------------------------------------------------

TEST(LBAABBTreeTest, RayQueryFindsEveryBoxTheRayMeets) {
    const std::vector<Tavik_Bounding_Box> xBoxes = Grid(30);
    BuiltTree xBuilt(xBoxes);
    g_xRayOrigin.Set(-5, -2, 1.5f);
    g_xRayDirection = Tavik_Vector_3(1.0f, 0.05f, 0.4f).Normalised();
    ResetRecords();
    float fMax = 1.0e30f;
    xBuilt.tree.TestTreeWithRay(g_xRayOrigin, g_xRayDirection, &fMax, RecordRayLeaf, 0);
    std::set<uint32_t> xExpected;
    for (uint32_t uLeaf = 0; uLeaf < g_xLeafBoxes.size(); ++uLeaf) {
        if (EntryDistance(uLeaf) < 1.0e30f) xExpected.insert(uLeaf);
    }
    ASSERT_FALSE(xExpected.empty());
    EXPECT_EQ(std::set<uint32_t>(g_xLeaves.begin(), g_xLeaves.end()), xExpected);
    EXPECT_EQ(g_xLeaves.size(), xExpected.size());
}

TEST(LBAABBTreeTest, LoweredMaximumSkipsBoxesBeyondItAndKeepsTheNearest) {
    const std::vector<Tavik_Bounding_Box> xBoxes = Grid(30);
    BuiltTree xBuilt(xBoxes);
    g_xRayOrigin.Set(125, -1.5f, 60);
    g_xRayDirection = Tavik_Vector_3(-1.0f, 0.02f, -0.3f).Normalised();
    ResetRecords();
    g_bLowerToHit = true;
    float fMax = 1.0e30f;
    xBuilt.tree.TestTreeWithRay(g_xRayOrigin, g_xRayDirection, &fMax, RecordRayLeaf, 0);
    float fNearest = 1.0e30f;
    size_t uHits = 0;
    for (uint32_t uLeaf = 0; uLeaf < g_xLeafBoxes.size(); ++uLeaf) {
        const float fEntry = EntryDistance(uLeaf);
        fNearest = std::min(fNearest, fEntry);
        if (fEntry < 1.0e30f) ++uHits;
    }
    ASSERT_LT(fNearest, 1.0e30f);
    EXPECT_EQ(fMax, fNearest);
    // No leaf called back starts beyond the maximum as it stood at its call.
    for (size_t uCall = 0; uCall < g_xLeaves.size(); ++uCall) {
        EXPECT_LE(EntryDistance(g_xLeaves[uCall]), g_xMaxAtCallback[uCall] * 1.0001f) << "call " << uCall;
    }
    // Nearest-first traversal with a shrinking maximum visits only a few of the boxes the ray meets.
    EXPECT_LT(g_xLeaves.size(), uHits / 2);
}

// One node over two leaf boxes along z; the ray runs along +z from z = 0.
void RayOrderCase(float fStartA, float fStartB, std::vector<uint32_t> xExpected) {
    std::vector<Tavik_Bounding_Box> xBoxes = {{0, 1, 0, 1, fStartA, fStartA + 1}, {0, 1, 0, 1, fStartB, fStartB + 1}};
    Tavik_Bounding_Box xRoot(0, 1, 0, 1, std::min(fStartA, fStartB), std::max(fStartA, fStartB) + 1);
    // Hand-made bytes: each child raises its minimum z or lowers its maximum z as needed.
    Tavik_LBAABB_Tree_Double_Node xNode;
    const float fExtent = xRoot.maxZ - xRoot.minZ;
    auto Encode = [&](float fStart) {
        return fStart > xRoot.minZ ? static_cast<int8_t>(std::lround((fStart - xRoot.minZ) / fExtent * 127.0f))
                                   : static_cast<int8_t>(-std::lround((xRoot.maxZ - fStart - 1) / fExtent * 127.0f));
    };
    xNode.m_acBytes[2] = Encode(fStartA);
    xNode.m_acBytes[5] = Encode(fStartB);
    Tavik_LBAABB_Tree xTree;
    ASSERT_TRUE(xTree.SetTree(1, xRoot, &xNode));
    ResetRecords();
    float fMax = 1.0e30f;
    xTree.TestTreeWithRay({0.5f, 0.5f, -1}, {0, 0, 1}, &fMax, RecordRayLeaf, 0);
    EXPECT_EQ(g_xLeaves, xExpected);
}

TEST(LBAABBTreeTest, NearerChildFirstAndTiesToChildB) {
    {
        SCOPED_TRACE("A nearer");
        RayOrderCase(0, 10, {0, 1});
    }
    {
        SCOPED_TRACE("B nearer");
        RayOrderCase(10, 0, {1, 0});
    }
    {
        SCOPED_TRACE("Tie");
        RayOrderCase(0, 0, {1, 0});
    }
}

TEST(LBAABBTreeTest, StraightDownDirectionTakesTheVerticalPath) {
    // Two boxes below the origin (y grows downwards): one straight below, one offset in z.
    BuiltTree xBuilt({{-1, 1, 10, 12, -1, 1}, {-1, 1, 80, 82, 0.5f, 2}});
    struct Row {
        const char* name;
        Tavik_Vector_3 direction;
        std::set<uint32_t> items;
    };
    const Row kRows[] = {
        {"StraightDown", {0, 1, 0}, {0}},
        // Drifts into the offset box far below, and still clips the near one.
        {"AlmostStraight", {0, 0.9999f, 0.01f}, {0, 1}},
        // y exactly 1 goes the vertical way even when x is not 0: the drift is not followed.
        {"YExactlyOne", {0.5f, 1, 0.01f}, {0}},
    };
    for (const Row& xRow : kRows) {
        SCOPED_TRACE(xRow.name);
        ResetRecords();
        float fMax = 200.0f;
        xBuilt.tree.TestTreeWithRay({0, 0, 0}, xRow.direction, &fMax, RecordRayLeaf, 0);
        std::set<uint32_t> xItems;
        for (uint32_t uLeaf : g_xLeaves) xItems.insert(xBuilt.source.leafItems[uLeaf]);
        EXPECT_EQ(xItems, xRow.items);
    }
    // The vertical path respects the maximum distance and the origin's height.
    ResetRecords();
    float fShort = 9.0f;
    xBuilt.tree.TestTreeWithRay_VertDown({0, 0, 0}, &fShort, RecordRayLeaf, 0);
    EXPECT_TRUE(g_xLeaves.empty());
    float fLong = 500.0f;
    xBuilt.tree.TestTreeWithRay_VertDown({0, 12.5f, 0}, &fLong, RecordRayLeaf, 0);
    EXPECT_TRUE(g_xLeaves.empty());
}

// ---- Slots ---------------------------------------------------------------------------------------------

Tavik_LBAABB_Tree* g_pxInnerTree = nullptr;
std::vector<std::vector<uint32_t>> g_xInnerResults;
std::vector<uint32_t> g_xInnerLeaves;

void InnerLeaf(uint32_t uLeaf) { g_xInnerLeaves.push_back(uLeaf); }

void OuterRayLeaf(uint32_t uLeaf, float& /*rfMaxDistance*/) {
    g_xLeaves.push_back(uLeaf);
    g_xInnerLeaves.clear();
    g_pxInnerTree->TestTreeWithBB(g_xLeafBoxes[uLeaf], InnerLeaf, 1);
    g_xInnerResults.push_back(g_xInnerLeaves);
}

TEST(LBAABBTreeTest, QueryOnSlotOneRunsInsideACallbackOfSlotZero) {
    BuiltTree xBuilt(Grid(12));
    g_pxInnerTree = &xBuilt.tree;
    ResetRecords();
    g_xInnerResults.clear();
    float fMax = 1.0e30f;
    xBuilt.tree.TestTreeWithRay({-5, -1, 1.5f}, {1, 0, 0}, &fMax, OuterRayLeaf, 0);
    ASSERT_GE(g_xLeaves.size(), 5u);
    for (size_t uCall = 0; uCall < g_xLeaves.size(); ++uCall) {
        const std::set<uint32_t> xInner(g_xInnerResults[uCall].begin(), g_xInnerResults[uCall].end());
        EXPECT_EQ(xInner, LeavesOverlapping(g_xLeafBoxes[g_xLeaves[uCall]]));
    }
    // A slot that does not exist does nothing.
    ResetRecords();
    xBuilt.tree.TestTreeWithBB({-100, 100, -100, 100, -100, 100}, RecordLeaf, 2);
    xBuilt.tree.TestTreeWithRay({-5, -1, 1.5f}, {1, 0, 0}, &fMax, RecordRayLeaf, 2);
    EXPECT_TRUE(g_xLeaves.empty());
}

// ---- Reading -------------------------------------------------------------------------------------------

TEST(LBAABBTreeTest, ReadingRefusesNodeCountsBeyondTheCallersLimitOrTheChunk) {
    const tools::LBAABBTree xSource = tools::LBAABBTreeBuilder::Build(Grid(5));  // N = 24: 12 double nodes
    struct Row {
        const char* name;
        uint32_t patchedCount;  // 0: as written
        uint32_t maxNodes;
        bool ok;
    };
    const Row kRows[] = {
        {"AsWritten", 0, 24, true},
        {"AboveTheCallersLimit", 0, 23, false},
        {"OddCountNeedsAnotherPair", 25, 1000, false},
        {"HugeCount", 0xFFFFFFFFu, 0xFFFFFFFFu, false},
        {"FewerNodesIsFine", 20, 1000, true},
    };
    for (const Row& xRow : kRows) {
        SCOPED_TRACE(xRow.name);
        tools::ChunkWriter xWriter = TreeChunk(xSource);
        if (xRow.patchedCount != 0) xWriter.PatchU32(16, xRow.patchedCount);
        OpenChunk xChunk(xWriter);
        Tavik_LBAABB_Tree xTree;
        EXPECT_EQ(xTree.ReadFromChunkStream(xChunk.stream, xRow.maxNodes), xRow.ok);
        if (!xRow.ok) {
            EXPECT_EQ(xTree.GetNumNodes(), 0u);
            EXPECT_EQ(xTree.GetDoubleNodes(), nullptr);
            EXPECT_EQ(xTree.GetRootBox().minX, 1.0e30f);
        }
    }
    // Outside a chunk nothing bounds the count, so only an empty tree is taken.
    tools::ChunkWriter xBare;
    xBare.U32(4).Float(0).Float(1).Float(0).Float(1).Float(0).Float(1);
    for (int iByte = 0; iByte < 36; ++iByte) xBare.U8(0);
    Tavik_Chunk_Memory_Stream xStream(xBare.Data().data(), static_cast<uint32_t>(xBare.Size()));
    Tavik_LBAABB_Tree xTree;
    EXPECT_FALSE(xTree.ReadHeaderFromChunkStream(xStream, 100));
}

}  // namespace Tavik_LBAABB_Tree_test_scope
}  // namespace
