// Run-time box trees: building, box queries, validation of trees from files, and reading both node forms.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <vector>

#include "engine/physics/Tavik_AABB_Tree.h"
#include "engine/physics/Tavik_AABB_Tree_Creator.h"
#include "engine/resource/Tavik_Chunk_Header.h"
#include "engine/resource/Tavik_Chunk_Memory_Stream.h"
#include "tools/lib/AABBTreeBuilder.h"
#include "tools/lib/ChunkWriter.h"

namespace {
namespace Tavik_AABB_Tree_test_scope {

// Fill and query callbacks are plain functions; they talk to the test through these.
std::vector<Tavik_Bounding_Box> g_xBoxes;
std::vector<Tavik_Vector_3> g_xCentres;
std::vector<uint32_t> g_xReported;
size_t g_uStopAfter = SIZE_MAX;

bool FillBoxes(uint32_t uCount, Tavik_Bounding_Box* pxBoxes, Tavik_Vector_3* pxCentres) {
    for (uint32_t uObject = 0; uObject < uCount; ++uObject) {
        pxBoxes[uObject] = g_xBoxes[uObject];
        if (!g_xCentres.empty()) pxCentres[uObject] = g_xCentres[uObject];
    }
    return !g_xCentres.empty();
}

bool Record(uint32_t uObject) {
    g_xReported.push_back(uObject);
    return g_xReported.size() < g_uStopAfter;
}

std::unique_ptr<Tavik_AABB_Tree> Build(const std::vector<Tavik_Bounding_Box>& xBoxes,
                                       const std::vector<Tavik_Vector_3>& xCentres = {}) {
    g_xBoxes = xBoxes;
    g_xCentres = xCentres;
    return std::unique_ptr<Tavik_AABB_Tree>(
        Tavik_AABB_Tree_Creator::Create(static_cast<uint32_t>(xBoxes.size()), FillBoxes));
}

std::vector<uint32_t> Query(Tavik_AABB_Tree& xTree, const Tavik_Bounding_Box& xBox, bool* pbCompleted = nullptr) {
    g_xReported.clear();
    g_uStopAfter = SIZE_MAX;
    const bool bCompleted = xTree.TestTree(xBox, Record);
    if (pbCompleted != nullptr) *pbCompleted = bCompleted;
    return g_xReported;
}

// A scattered field of boxes of varied sizes (deterministic).
std::vector<Tavik_Bounding_Box> Field(uint32_t uCount) {
    std::vector<Tavik_Bounding_Box> xBoxes;
    uint32_t uSeed = 12345;
    auto Next = [&uSeed]() {
        uSeed = uSeed * 1103515245u + 12345u;
        return static_cast<float>((uSeed >> 8) & 0xFFFF) / 65535.0f;
    };
    for (uint32_t uObject = 0; uObject < uCount; ++uObject) {
        const Tavik_Vector_3 xMin(Next() * 200 - 100, Next() * 50, Next() * 200 - 100);
        const Tavik_Vector_3 xSize(Next() * 6 + 0.1f, Next() * 3, Next() * 6 + 0.1f);
        xBoxes.emplace_back(xMin, xMin + xSize);
    }
    return xBoxes;
}

// Every object whose own box overlaps must be reported, each once.
void ExpectCovers(Tavik_AABB_Tree& xTree, const std::vector<Tavik_Bounding_Box>& xBoxes,
                  const Tavik_Bounding_Box& xQuery) {
    const std::vector<uint32_t> xReported = Query(xTree, xQuery);
    const std::set<uint32_t> xUnique(xReported.begin(), xReported.end());
    EXPECT_EQ(xUnique.size(), xReported.size()) << "an object was reported twice";
    for (uint32_t uObject = 0; uObject < xBoxes.size(); ++uObject) {
        if (xBoxes[uObject].Overlaps(xQuery)) {
            EXPECT_TRUE(xUnique.count(uObject)) << "object " << uObject << " missed";
        }
    }
    for (uint32_t uObject : xUnique) {
        EXPECT_LT(uObject, xBoxes.size());
    }
}

// ---- Building and querying -----------------------------------------------------------------------------

TEST(AABBTreeTest, BuiltTreeFindsEveryOverlappingObject) {
    const std::vector<Tavik_Bounding_Box> xBoxes = Field(700);
    auto pxTree = Build(xBoxes);
    ASSERT_NE(pxTree, nullptr);
    EXPECT_EQ(pxTree->GetNumNodes(), 699u);
    EXPECT_TRUE(pxTree->Validate(700));
    const std::vector<Tavik_Bounding_Box> xQueries = {
        {-10, 10, 0, 50, -10, 10}, {50, 52, 10, 11, 50, 52}, {-100, -90, 0, 60, -100, 100}, {0, 0, 25, 25, 0, 0}};
    for (const Tavik_Bounding_Box& xQuery : xQueries) {
        ExpectCovers(*pxTree, xBoxes, xQuery);
    }
    // Box queries that barely reach are answered too: each object's own box as the query.
    for (uint32_t uObject = 0; uObject < xBoxes.size(); uObject += 37) {
        ExpectCovers(*pxTree, xBoxes, xBoxes[uObject]);
    }
    // Far away: nothing.
    EXPECT_TRUE(Query(*pxTree, {500, 600, 0, 1, 500, 600}).empty());
}

TEST(AABBTreeTest, GivenCentresSteerTheSplitButNotTheAnswers) {
    const std::vector<Tavik_Bounding_Box> xBoxes = Field(200);
    // Centres all on one side of the boxes' midpoints still give a tree that covers every box.
    std::vector<Tavik_Vector_3> xCentres;
    for (const Tavik_Bounding_Box& xBox : xBoxes) xCentres.push_back(xBox.GetMin());
    auto pxTree = Build(xBoxes, xCentres);
    ASSERT_NE(pxTree, nullptr);
    EXPECT_TRUE(pxTree->Validate(200));
    ExpectCovers(*pxTree, xBoxes, {-20, 20, 0, 50, -20, 20});
}

TEST(AABBTreeTest, TouchingFacesOverlap) {
    const std::vector<Tavik_Bounding_Box> xBoxes = {{0, 1, 0, 1, 0, 1}, {5, 6, 0, 1, 0, 1}, {10, 11, 0, 1, 0, 1}};
    auto pxTree = Build(xBoxes);
    ASSERT_NE(pxTree, nullptr);
    // Touches object 1's minimum x face only.
    const std::vector<uint32_t> xReported = Query(*pxTree, {4, 5, 0, 1, 0, 1});
    EXPECT_EQ(xReported, std::vector<uint32_t>{1});
}

TEST(AABBTreeTest, SingleObjectTreeAnswersObjectZeroOrNothing) {
    auto pxTree = Build({{2, 3, 2, 3, 2, 3}});
    ASSERT_NE(pxTree, nullptr);
    EXPECT_EQ(pxTree->GetNumNodes(), 0u);
    EXPECT_EQ(pxTree->GetNodes(), nullptr);
    EXPECT_EQ(pxTree->GetRootBox(), Tavik_Bounding_Box(2, 3, 2, 3, 2, 3));
    EXPECT_EQ(Query(*pxTree, {3, 4, 3, 4, 3, 4}), std::vector<uint32_t>{0});
    EXPECT_TRUE(Query(*pxTree, {3.1f, 4, 3, 4, 3, 4}).empty());
    // The callback's answer is the query's.
    g_xReported.clear();
    g_uStopAfter = 1;
    EXPECT_FALSE(pxTree->TestTree({0, 9, 0, 9, 0, 9}, Record));
}

TEST(AABBTreeTest, CreatorRefusesWhatItCannotBuild) {
    EXPECT_EQ(Tavik_AABB_Tree_Creator::Create(0, FillBoxes), nullptr);
    EXPECT_EQ(Tavik_AABB_Tree_Creator::Create(65536, FillBoxes), nullptr);
    EXPECT_EQ(Tavik_AABB_Tree_Creator::Create(3, nullptr), nullptr);
}

TEST(AABBTreeTest, CallbackReturningFalseStopsAtOnce) {
    const std::vector<Tavik_Bounding_Box> xBoxes = Field(100);
    auto pxTree = Build(xBoxes);
    ASSERT_NE(pxTree, nullptr);
    // Everything is inside this query, so the stop happens inside the report-all walk.
    g_xReported.clear();
    g_uStopAfter = 3;
    EXPECT_FALSE(pxTree->TestTree({-1000, 1000, -1000, 1000, -1000, 1000}, Record));
    EXPECT_EQ(g_xReported.size(), 3u);
    // And inside the box-tested walk.
    g_xReported.clear();
    g_uStopAfter = 2;
    EXPECT_FALSE(pxTree->TestTree({-50, 50, 0, 50, -50, 50}, Record));
    EXPECT_EQ(g_xReported.size(), 2u);
    g_uStopAfter = SIZE_MAX;
}

TEST(AABBTreeTest, DegenerateSplitSeparatesIdenticalCentres) {
    auto pxTree = Build({{0, 2, 0, 2, 0, 2}, {0.5f, 1.5f, 0.5f, 1.5f, 0.5f, 1.5f}});
    ASSERT_NE(pxTree, nullptr);
    ASSERT_EQ(pxTree->GetNumNodes(), 1u);
    const Tavik_AABB_Tree_Node& xRoot = pxTree->GetNodes()[0];
    EXPECT_EQ(xRoot.m_ucFlags & 0x03, 0x03);
    EXPECT_EQ(xRoot.m_uChildA, 0);
    EXPECT_EQ(xRoot.m_uChildB, 1);
    // Object 1 lies strictly inside object 0: its box is the one that shrinks.
    Tavik_Bounding_Box xChildA, xChildB;
    xRoot.GetChildBoxes(pxTree->GetRootBox(), xChildA, xChildB);
    EXPECT_EQ(xChildA, Tavik_Bounding_Box(0, 2, 0, 2, 0, 2));
    EXPECT_EQ(xChildB, Tavik_Bounding_Box(0.5f, 1.5f, 0.5f, 1.5f, 0.5f, 1.5f));
}

TEST(AABBTreeTest, LongChainsOfIdenticalCentresBuildAndQueryWithoutDeepRecursion) {
    // Every split is degenerate, so the tree is a chain 2999 nodes deep.
    std::vector<Tavik_Bounding_Box> xBoxes(3000, Tavik_Bounding_Box(-1, 1, -1, 1, -1, 1));
    auto pxTree = Build(xBoxes);
    ASSERT_NE(pxTree, nullptr);
    EXPECT_TRUE(pxTree->Validate(3000));
    const std::vector<uint32_t> xAll = Query(*pxTree, {0, 0.5f, 0, 0.5f, 0, 0.5f});
    EXPECT_EQ(std::set<uint32_t>(xAll.begin(), xAll.end()).size(), 3000u);
    // Depth first, child A first: the chain reports objects in order.
    EXPECT_TRUE(std::is_sorted(xAll.begin(), xAll.end()));
}

// ---- Hand-made trees: the report-all shortcut ----------------------------------------------------------

// Root box 0..10 on every axis. Root: child A = node 1 with the root's box, child B = object 2 with
// the box 5..10. Node 1's two leaves (objects 0 and 1) have boxes pushed outside node 1's box
// (bytes of 255 are more than the extent), which only a query that skips their box tests reports.
std::vector<Tavik_AABB_Tree_Node> ShortcutNodes() {
    Tavik_AABB_Tree_Node xRoot;
    xRoot.m_aucLow[0] = xRoot.m_aucLow[1] = xRoot.m_aucLow[2] = 64;
    xRoot.m_uChildA = 1;
    xRoot.m_uChildB = 2;
    xRoot.m_ucFlags = Tavik_AABB_Tree_Node::FLAG_B_IS_LEAF;
    Tavik_AABB_Tree_Node xInner;
    xInner.m_aucLow[0] = 255;
    xInner.m_aucHigh[0] = 255;
    xInner.m_uChildA = 0;
    xInner.m_uChildB = 1;
    xInner.m_ucFlags = Tavik_AABB_Tree_Node::FLAG_LOW_X | Tavik_AABB_Tree_Node::FLAG_A_IS_LEAF |
                       Tavik_AABB_Tree_Node::FLAG_B_IS_LEAF;
    return {xRoot, xInner};
}

TEST(AABBTreeTest, NodeInsideTheQueryReportsEverythingBelowWithoutBoxTests) {
    const std::vector<Tavik_AABB_Tree_Node> xNodes = ShortcutNodes();
    Tavik_AABB_Tree xTree;
    ASSERT_TRUE(xTree.SetNodes({0, 10, 0, 10, 0, 10}, xNodes.data(), 2));
    ASSERT_TRUE(xTree.Validate(3));
    // The whole root inside the query (bounds included): node 1 is reported whole, then object 2.
    EXPECT_EQ(Query(xTree, {0, 10, 0, 10, 0, 10}), (std::vector<uint32_t>{0, 1, 2}));
    // Node 1 only overlaps: its leaves' own boxes are tested and miss.
    EXPECT_EQ(Query(xTree, {1, 9, 1, 9, 1, 9}), std::vector<uint32_t>{2});
}

// ---- Validation of trees from files --------------------------------------------------------------------

TEST(AABBTreeTest, ValidateRefusesMalformedTrees) {
    struct Row {
        const char* name;
        void (*spoil)(std::vector<Tavik_AABB_Tree_Node>&);
        uint32_t objectCount;
    };
    const Row kRows[] = {
        {"ChildNotAboveParent", [](auto& x) { x[1].m_ucFlags &= ~Tavik_AABB_Tree_Node::FLAG_A_IS_LEAF, x[1].m_uChildA = 1; }, 3},
        {"ChildPointsBack", [](auto& x) { x[1].m_ucFlags &= ~Tavik_AABB_Tree_Node::FLAG_A_IS_LEAF, x[1].m_uChildA = 0; }, 3},
        {"ChildOutsideTree", [](auto& x) { x[0].m_uChildA = 2; }, 3},
        {"LeafAtCount", [](auto& x) { x[1].m_uChildB = 3; }, 3},
        {"NodeSharedAndOrphaned", [](auto& x) { x[0].m_ucFlags &= ~Tavik_AABB_Tree_Node::FLAG_B_IS_LEAF, x[0].m_uChildB = 1; }, 3},
        {"RootChildLeafMakesNodeOneAnOrphan", [](auto& x) { x[0].m_ucFlags |= Tavik_AABB_Tree_Node::FLAG_A_IS_LEAF, x[0].m_uChildA = 0; }, 3},
        {"CountDisagrees", [](auto&) {}, 4},
        {"NoObjects", [](auto&) {}, 0},
    };
    for (const Row& xRow : kRows) {
        SCOPED_TRACE(xRow.name);
        std::vector<Tavik_AABB_Tree_Node> xNodes = ShortcutNodes();
        xRow.spoil(xNodes);
        Tavik_AABB_Tree xTree;
        ASSERT_TRUE(xTree.SetNodes({0, 10, 0, 10, 0, 10}, xNodes.data(), 2));
        EXPECT_FALSE(xTree.Validate(xRow.objectCount));
        // Even unvalidated, a query ends and stays inside the tree.
        for (uint32_t uObject : Query(xTree, {-1, 11, -1, 11, -1, 11})) {
            EXPECT_LT(uObject, 65535u);
        }
    }
    Tavik_AABB_Tree xSingle;
    ASSERT_TRUE(xSingle.SetNodes({0, 1, 0, 1, 0, 1}, nullptr, 0));
    EXPECT_TRUE(xSingle.Validate(1));
    EXPECT_FALSE(xSingle.Validate(2));
}

// ---- Reading -------------------------------------------------------------------------------------------

// Opens the single chunk of the writer's data for reading.
struct OpenChunk {
    explicit OpenChunk(const tools::ChunkWriter& xWriter)
        : stream(xWriter.Data().data(), static_cast<uint32_t>(xWriter.Size())) {
        opened = stream.ReadChunk_GetNextID(header) && stream.ReadChunk_GetNextHeader(header, 16);
    }
    Tavik_Chunk_Memory_Stream stream;
    Tavik_Chunk_Header header;
    bool opened = false;
};

void WriteStoredNode(tools::ChunkWriter& xWriter, const tools::AABBTreeNode& xNode) {
    for (uint8_t ucLow : xNode.low) xWriter.U8(ucLow);
    for (uint8_t ucHigh : xNode.high) xWriter.U8(ucHigh);
    xWriter.U16(xNode.childA).U16(xNode.childB).U8(xNode.flags);
}

TEST(AABBTreeTest, ReadsTheStoredFormWithItsAlignmentBytes) {
    const std::vector<Tavik_Bounding_Box> xBoxes = Field(4);
    const tools::AABBTree xSource = tools::AABBTreeBuilder::Build(xBoxes);
    ASSERT_EQ(xSource.nodes.size(), 3u);
    // One byte before the tree puts the first record at an odd position: it needs no padding byte,
    // the two after it do.
    tools::ChunkWriter xWriter;
    xWriter.BeginUnchecked(tools::ChunkWriter::TagID("TREE"), 0, 0, {}).U8(0x5A);
    const Tavik_Bounding_Box& xRoot = xSource.root;
    xWriter.Float(xRoot.minX).Float(xRoot.maxX).Float(xRoot.minY).Float(xRoot.maxY).Float(xRoot.minZ).Float(xRoot.maxZ);
    WriteStoredNode(xWriter, xSource.nodes[0]);
    WriteStoredNode(xWriter, xSource.nodes[1]);
    xWriter.U8(0);
    WriteStoredNode(xWriter, xSource.nodes[2]);
    xWriter.U8(0).U32(0xC0FFEEu).End();

    OpenChunk xChunk(xWriter);
    ASSERT_TRUE(xChunk.opened);
    uint8_t ucPrefix = 0;
    xChunk.stream >> ucPrefix;
    Tavik_AABB_Tree xTree;
    ASSERT_TRUE(xTree.ReadFromChunkStream(xChunk.stream, 4, Tavik_AABB_Tree::NODE_FORM_STORED));
    uint32_t uAfter = 0;
    xChunk.stream >> uAfter;
    EXPECT_EQ(uAfter, 0xC0FFEEu);
    EXPECT_EQ(xTree.GetNumNodes(), 3u);
    for (const Tavik_Bounding_Box& xBox : xBoxes) ExpectCovers(xTree, xBoxes, xBox);
}

TEST(AABBTreeTest, ReadsTheMemoryFormAndRefusesBadTrees) {
    const std::vector<Tavik_Bounding_Box> xBoxes = Field(40);
    const tools::AABBTree xSource = tools::AABBTreeBuilder::Build(xBoxes);
    {
        tools::ChunkWriter xWriter;
        xWriter.BeginUnchecked(tools::ChunkWriter::TagID("TREE"), 0, 0, {});
        xSource.WriteMemoryForm(xWriter);
        xWriter.End();
        OpenChunk xChunk(xWriter);
        Tavik_AABB_Tree xTree;
        ASSERT_TRUE(xTree.ReadFromChunkStream(xChunk.stream, 40, Tavik_AABB_Tree::NODE_FORM_MEMORY));
        EXPECT_EQ(xChunk.stream.GetChunkBytesLeft(), 0u);
        ExpectCovers(xTree, xBoxes, {-30, 30, 0, 50, -30, 30});
    }
    {
        // A count larger than the chunk holds is refused before anything is allocated or read.
        tools::ChunkWriter xWriter;
        xWriter.BeginUnchecked(tools::ChunkWriter::TagID("TREE"), 0, 0, {});
        xSource.WriteMemoryForm(xWriter);
        xWriter.End();
        OpenChunk xChunk(xWriter);
        Tavik_AABB_Tree xTree;
        EXPECT_FALSE(xTree.ReadFromChunkStream(xChunk.stream, 41, Tavik_AABB_Tree::NODE_FORM_MEMORY));
        EXPECT_EQ(xTree.GetNumNodes(), 0u);
        EXPECT_FALSE(xChunk.stream.IsInError());
    }
    {
        // A child index pointing back at the root is refused and leaves the tree empty.
        tools::AABBTree xBad = xSource;
        xBad.nodes.back().flags = 0;
        xBad.nodes.back().childA = 0;
        tools::ChunkWriter xWriter;
        xWriter.BeginUnchecked(tools::ChunkWriter::TagID("TREE"), 0, 0, {});
        xBad.WriteMemoryForm(xWriter);
        xWriter.End();
        OpenChunk xChunk(xWriter);
        Tavik_AABB_Tree xTree;
        EXPECT_FALSE(xTree.ReadFromChunkStream(xChunk.stream, 40, Tavik_AABB_Tree::NODE_FORM_MEMORY));
        EXPECT_EQ(xTree.GetNumNodes(), 0u);
        EXPECT_EQ(xTree.GetNodes(), nullptr);
    }
}

}  // namespace Tavik_AABB_Tree_test_scope
}  // namespace
