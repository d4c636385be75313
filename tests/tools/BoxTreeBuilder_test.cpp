// The tools' box-tree builders make trees the engine's trees accept and answer correctly: every item's
// box lies inside the box the engine rebuilds for its leaf, the trees are tight enough to separate
// items that lie apart, and the stored bytes are laid out as the readers expect.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/physics/Tavik_AABB_Tree.h"
#include "engine/physics/Tavik_LBAABB_Tree.h"
#include "tools/lib/AABBTreeBuilder.h"
#include "tools/lib/ChunkWriter.h"
#include "tools/lib/LBAABBTreeBuilder.h"

namespace {
namespace BoxTreeBuilder_test_scope {

using tools::AABBTreeBuilder;
using tools::LBAABBTree;
using tools::LBAABBTreeBuilder;

// Faces that coincide count as contained, so a box contains itself. The leaf checks rely on this:
// a rebuilt box may share a face with its item but may not cut into it.
bool Contains(const Tavik_Bounding_Box& outer, const Tavik_Bounding_Box& inner) {
    return outer.minX <= inner.minX && outer.maxX >= inner.maxX && outer.minY <= inner.minY &&
           outer.maxY >= inner.maxY && outer.minZ <= inner.minZ && outer.maxZ >= inner.maxZ;
}

// The point is the box's lowest corner, not its centre, and size is the edge length on all three
// axes: UnitBoxAt(1, 2, 3) spans x 1 to 2, y 2 to 3 and z 3 to 4.
Tavik_Bounding_Box UnitBoxAt(float x, float y, float z, float size = 1.0f) {
    return {x, x + size, y, y + size, z, z + size};
}

// The name becomes part of a test's name, so it must be unique within its suite and made of
// letters, digits or underscores.
struct BoxSet {
    std::string name;
    std::vector<Tavik_Bounding_Box> boxes;
};

// The caller's seed makes a set repeatable with the same standard library. offset and spread bound
// the low corners, so a box can reach up to maxSize beyond offset + spread.
std::vector<Tavik_Bounding_Box> RandomBoxes(size_t count, float offset, float spread, float maxSize, bool flat,
                                            unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> position(offset, offset + spread);
    std::uniform_real_distribution<float> size(0.0f, maxSize);
    std::vector<Tavik_Bounding_Box> boxes;
    for (size_t index = 0; index < count; ++index) {
        const float x = position(random);
        const float y = flat ? offset : position(random);
        const float z = position(random);
        // Braces evaluate their elements from left to right, so the sizes are drawn in the order
        // x, y, z. Arguments in parentheses would leave that order to the compiler.
        boxes.push_back({x, x + size(random), y, flat ? y : y + size(random), z, z + size(random)});
    }
    return boxes;
}

std::vector<BoxSet> BoxSets() {
    std::vector<BoxSet> sets;
    sets.push_back({"OneBox", {UnitBoxAt(1, 2, 3)}});
    // The spans 0 to 2 and 0.5 to 1.5 share the centre 1 on each axis, so a split that compares
    // centres finds no difference between these boxes.
    sets.push_back({"TwoBoxesSameCentre", {UnitBoxAt(0, 0, 0, 2), UnitBoxAt(0.5f, 0.5f, 0.5f, 1)}});
    sets.push_back({"ThreeBoxes", {UnitBoxAt(0, 0, 0), UnitBoxAt(5, 0, 0), UnitBoxAt(0, 0, 5)}});
    sets.push_back({"IdenticalBoxes", std::vector<Tavik_Bounding_Box>(9, UnitBoxAt(-3, -3, -3))});
    std::vector<Tavik_Bounding_Box> line;
    for (int index = 0; index < 8; ++index) {
        line.push_back(UnitBoxAt(static_cast<float>(index) * 3.0f, 0, 0));
    }
    sets.push_back({"EightInALine", line});
    sets.push_back({"FlatFloorPolygons", RandomBoxes(300, -50.0f, 100.0f, 2.0f, true, 7)});
    sets.push_back({"FarFromOrigin", RandomBoxes(1000, 20000.0f, 50.0f, 0.5f, false, 11)});
    // 4097 items need 4096 internal nodes. 4096 leaves would fill level 12 of the implicit tree
    // exactly; the extra item puts one pair of leaves on level 13. AABBBoxSets removes the last
    // set by position, so this one must stay last.
    sets.push_back({"ManyMixed", RandomBoxes(4097, -1000.0f, 2000.0f, 40.0f, false, 13)});
    return sets;
}

class LBAABBBuild : public testing::TestWithParam<BoxSet> {};

// Loads the built tree into the engine's tree from its double nodes.
void LoadIntoEngine(const LBAABBTree& built, Tavik_LBAABB_Tree& tree) {
    std::vector<Tavik_LBAABB_Tree_Double_Node> doubles((built.internalNodeCount + 1) / 2);
    for (uint32_t node = 0; node < built.internalNodeCount; ++node) {
        // Two nodes share a double node: even ones take its first six bytes, odd ones the next
        // six. Node 3 goes to double node 1 at byte 6.
        std::memcpy(&doubles[node / 2].m_acBytes[(node % 2) * 6], built.nodes[node].data(), 6);
    }
    ASSERT_TRUE(tree.SetTree(built.internalNodeCount, built.root, doubles.data()));
}

// The callback is a plain function with no captured state, so its results pass through this
// global. It must be cleared before each query, or leaves from an earlier one would count as
// found.
std::vector<uint32_t> g_reportedLeaves;
void RecordLeaf(uint32_t leaf) { g_reportedLeaves.push_back(leaf); }

TEST_P(LBAABBBuild, EveryItemLiesInsideTheLeafBoxTheEngineRebuilds) {
    const std::vector<Tavik_Bounding_Box>& boxes = GetParam().boxes;
    const LBAABBTree built = LBAABBTreeBuilder::Build(boxes);
    // A binary tree with n leaves has n - 1 internal nodes. A single box gives 0, and its leaf is
    // then the root itself.
    ASSERT_EQ(built.internalNodeCount, boxes.size() - 1);

    std::vector<uint32_t> items = built.leafItems;
    std::sort(items.begin(), items.end());
    for (uint32_t index = 0; index < items.size(); ++index) {
        ASSERT_EQ(items[index], index) << "every item sits at exactly one leaf";
    }

    Tavik_LBAABB_Tree tree;
    LoadIntoEngine(built, tree);
    // The engine's boxes, leaf by leaf, walking the implicit tree.
    std::vector<Tavik_Bounding_Box> engineBoxes(2 * static_cast<size_t>(built.internalNodeCount) + 1);
    engineBoxes[0] = tree.GetRootBox();
    // Ascending order fills a node's box before it is read, because the children sit at 2 * node +
    // 1 and 2 * node + 2. With 2 internal nodes, node 0 fills slots 1 and 2, node 1 fills 3 and 4,
    // and the leaves are slots 2 to 4.
    for (uint32_t node = 0; node < built.internalNodeCount; ++node) {
        tree.GetChildBoxes(node, engineBoxes[node], engineBoxes[2 * node + 1], engineBoxes[2 * node + 2]);
    }
    const std::vector<Tavik_Bounding_Box> leafBoxes = LBAABBTreeBuilder::LeafBoxes(built);
    for (uint32_t leaf = 0; leaf <= built.internalNodeCount; ++leaf) {
        const Tavik_Bounding_Box& engineBox = engineBoxes[built.internalNodeCount + leaf];
        // There is no tolerance here: the builder's own reconstruction must round just as the
        // engine's does, or the builder could take an item as covered where the engine's box falls
        // short.
        EXPECT_EQ(leafBoxes[leaf], engineBox) << "leaf " << leaf;
        EXPECT_TRUE(Contains(engineBox, boxes[built.leafItems[leaf]])) << "leaf " << leaf;
    }
}

TEST_P(LBAABBBuild, EngineBoxQueriesFindEveryOverlappingItem) {
    const std::vector<Tavik_Bounding_Box>& boxes = GetParam().boxes;
    const LBAABBTree built = LBAABBTreeBuilder::Build(boxes);
    Tavik_LBAABB_Tree tree;
    LoadIntoEngine(built, tree);
    // Queries at a few of the items' own boxes and at a large box over a corner of the root.
    std::vector<Tavik_Bounding_Box> queries;
    // The maximum with 1 keeps the step from becoming 0 for fewer than 7 boxes, which would never
    // end the loop. 300 boxes step by 42 and give 8 queries.
    for (size_t index = 0; index < boxes.size(); index += std::max<size_t>(1, boxes.size() / 7)) {
        queries.push_back(boxes[index]);
    }
    const Tavik_Bounding_Box& root = built.root;
    queries.push_back({root.minX, (root.minX + root.maxX) * 0.5f, root.minY, root.maxY, root.minZ,
                       (root.minZ + root.maxZ) * 0.5f});
    for (const Tavik_Bounding_Box& query : queries) {
        g_reportedLeaves.clear();
        tree.TestTreeWithBB(query, &RecordLeaf, 0);
        std::set<uint32_t> reportedItems;
        for (uint32_t leaf : g_reportedLeaves) {
            reportedItems.insert(built.leafItems.at(leaf));
        }
        // This checks one direction. Leaf boxes can be looser than their items, so extra reports
        // are allowed and a missed overlap is what fails.
        for (uint32_t item = 0; item < boxes.size(); ++item) {
            if (boxes[item].Overlaps(query)) {
                EXPECT_TRUE(reportedItems.count(item)) << "item " << item << " overlaps but was not reported";
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sets, LBAABBBuild, testing::ValuesIn(BoxSets()),
                         [](const testing::TestParamInfo<BoxSet>& info) { return info.param.name; });

TEST(LBAABBTreeBuilder, SeparatesItemsThatLieApart) {
    // 64 unit boxes on a grid with gaps of 9: a point inside one box must reach only its leaf.
    std::vector<Tavik_Bounding_Box> boxes;
    for (int x = 0; x < 4; ++x) {
        for (int y = 0; y < 4; ++y) {
            for (int z = 0; z < 4; ++z) {
                // z runs fastest, so an item's index is 16x + 4y + z: item 27 has its low corner
                // at (10, 20, 30).
                boxes.push_back(UnitBoxAt(x * 10.0f, y * 10.0f, z * 10.0f));
            }
        }
    }
    const LBAABBTree built = LBAABBTreeBuilder::Build(boxes);
    Tavik_LBAABB_Tree tree;
    LoadIntoEngine(built, tree);
    for (uint32_t item = 0; item < boxes.size(); ++item) {
        const Tavik_Vector_3 centre = boxes[item].GetCentre();
        g_reportedLeaves.clear();
        tree.TestTreeWithBB(Tavik_Bounding_Box(centre, centre), &RecordLeaf, 0);
        ASSERT_EQ(g_reportedLeaves.size(), 1u) << "item " << item;
        EXPECT_EQ(built.leafItems[g_reportedLeaves[0]], item);
    }
}

TEST(LBAABBTreeBuilder, StoredFormOfTwoBoxesApartOnX) {
    const LBAABBTree built = LBAABBTreeBuilder::Build({{0, 1, 0, 1, 0, 1}, {9, 10, 0, 1, 0, 1}});
    tools::ChunkWriter writer;
    built.Write(writer);
    tools::ChunkWriter expected;
    // The node count and the root box, minimum and maximum per axis, take 28 bytes. Box A allows
    // its maximum to drop by 9 of 10, or 114.3/127, which rounds down to 114; 115 would put the
    // face at 0.94 and cut into the box.
    expected.U32(1).Float(0).Float(10).Float(0).Float(1).Float(0).Float(1);
    // Child A lowers its maximum x by 114/127 of 10 (to 1.02); child B raises its minimum x as far (8.98).
    expected.U8(static_cast<uint8_t>(-114)).U8(0).U8(0).U8(114).U8(0).U8(0);
    expected.Padding(6);  // the missing second node of the pair
    EXPECT_EQ(writer.Data(), expected.Data());
    EXPECT_EQ(writer.Size(), built.StoredSize());
    EXPECT_EQ(built.leafItems, (std::vector<uint32_t>{0, 1}));
}

TEST(LBAABBTreeBuilder, StoredSizeCoversWholeDoubleNodes) {
    for (size_t count : {1u, 2u, 3u, 4u, 5u, 100u}) {
        const LBAABBTree built = LBAABBTreeBuilder::Build(RandomBoxes(count, 0, 10, 1, false, 3));
        tools::ChunkWriter writer;
        built.Write(writer);
        // The fixed part is 28 bytes. The count - 1 nodes fill count / 2 double nodes of 12 bytes:
        // 5 boxes have 4 nodes and take 52 bytes, while 1 box has none and takes 28.
        EXPECT_EQ(writer.Size(), 28 + (count / 2) * 12) << count << " boxes";
    }
}

TEST(LBAABBTreeBuilder, RefusesAnEmptyList) {
    EXPECT_THROW(LBAABBTreeBuilder::Build({}), std::invalid_argument);
}

// ---- The run-time style tree ------------------------------------------------------------------------------

class AABBBuild : public testing::TestWithParam<BoxSet> {};

std::vector<uint32_t> g_reportedObjects;
bool RecordObject(uint32_t object) {
    g_reportedObjects.push_back(object);
    return true;
}

TEST_P(AABBBuild, TreeValidatesAndEveryObjectLiesInsideItsRebuiltBox) {
    const std::vector<Tavik_Bounding_Box>& boxes = GetParam().boxes;
    const tools::AABBTree built = AABBTreeBuilder::Build(boxes);
    ASSERT_EQ(built.nodes.size(), boxes.size() - 1);
    std::vector<int> seen(boxes.size(), 0);
    for (size_t node = 0; node < built.nodes.size(); ++node) {
        const tools::AABBTreeNode& record = built.nodes[node];
        for (int child = 0; child < 2; ++child) {
            // The leaf flag decides what the child's index means: an object's number if it is set,
            // another node's index if not.
            const bool leaf = record.flags & (child == 0 ? tools::AABBTreeNode::LEAF_A : tools::AABBTreeNode::LEAF_B);
            const uint16_t index = child == 0 ? record.childA : record.childB;
            if (leaf) {
                ASSERT_LT(index, boxes.size());
                ++seen[index];
            } else {
                // Indices that grow from parent to child rule out cycles in the tree.
                EXPECT_GT(index, node) << "child nodes come after their parent";
                EXPECT_LT(index, built.nodes.size());
            }
        }
    }
    // One box gives no nodes, so no leaf names object 0 and its count stays 0.
    if (boxes.size() > 1) {
        // Counts the objects seen exactly once; a missing object (0) or a doubled one (2) lowers
        // the total below the number of boxes.
        EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), static_cast<long>(boxes.size()));
    }
    const std::vector<Tavik_Bounding_Box> objectBoxes = AABBTreeBuilder::ObjectBoxes(built, boxes.size());
    for (size_t object = 0; object < boxes.size(); ++object) {
        EXPECT_TRUE(Contains(objectBoxes[object], boxes[object])) << "object " << object;
    }

    // The engine's tree takes the nodes, validates them and finds every object at its own box.
    std::vector<Tavik_AABB_Tree_Node> nodes(built.nodes.size());
    for (size_t node = 0; node < nodes.size(); ++node) {
        std::memcpy(nodes[node].m_aucLow, built.nodes[node].low, 3);
        std::memcpy(nodes[node].m_aucHigh, built.nodes[node].high, 3);
        nodes[node].m_uChildA = built.nodes[node].childA;
        nodes[node].m_uChildB = built.nodes[node].childB;
        nodes[node].m_ucFlags = built.nodes[node].flags;
    }
    Tavik_AABB_Tree tree;
    ASSERT_TRUE(tree.SetNodes(built.root, nodes.data(), static_cast<uint32_t>(nodes.size())));
    EXPECT_TRUE(tree.Validate(static_cast<uint32_t>(boxes.size())));
    for (size_t object = 0; object < boxes.size(); object += std::max<size_t>(1, boxes.size() / 9)) {
        g_reportedObjects.clear();
        tree.TestTree(boxes[object], &RecordObject);
        EXPECT_NE(std::find(g_reportedObjects.begin(), g_reportedObjects.end(), object), g_reportedObjects.end())
            << "object " << object;
    }
}

std::vector<BoxSet> AABBBoxSets() {
    std::vector<BoxSet> sets = BoxSets();
    // The removal goes by position. If another set came last in BoxSets, its ManyMixed would
    // remain and the set added below would repeat the name, which gtest refuses.
    sets.pop_back();  // a tree of these holds at most 65535 objects; the large mixed set adds nothing here
    sets.push_back({"ManyMixed", RandomBoxes(2000, -1000.0f, 2000.0f, 40.0f, false, 13)});
    return sets;
}

INSTANTIATE_TEST_SUITE_P(Sets, AABBBuild, testing::ValuesIn(AABBBoxSets()),
                         [](const testing::TestParamInfo<BoxSet>& info) { return info.param.name; });

TEST(AABBTreeBuilder, MemoryFormOfTwoBoxes) {
    const tools::AABBTree built = AABBTreeBuilder::Build({{0, 1, 0, 1, 0, 1}, {7, 8, 0, 1, 0, 1}});
    tools::ChunkWriter writer;
    built.WriteMemoryForm(writer);
    // The root box takes 24 bytes and the single node 12: three low faces, three high faces, two
    // 16-bit children, the flags and a last byte.
    ASSERT_EQ(writer.Size(), 24u + 12u);
    const std::vector<uint8_t>& bytes = writer.Data();
    // Child B (the box at 7) owns the raised low x face: 7/8 of the extent is 112/128.
    EXPECT_EQ(bytes[24], 111);  // the slack keeps the rebuilt face just outside the box
    // 111/128 of the extent 8 is 6.94, so the face comes down from 8 to 1.06, just above the
    // maximum of 1 that child A's box needs.
    EXPECT_EQ(bytes[27], 111);  // child A's lowered high x face
    EXPECT_EQ(bytes[30], 0);
    EXPECT_EQ(bytes[31], 0);  // child A: object 0
    EXPECT_EQ(bytes[32], 0);
    EXPECT_EQ(bytes[33], 1);  // child B: object 1
    EXPECT_EQ(bytes[34], tools::AABBTreeNode::HIGH_X | tools::AABBTreeNode::LEAF_A | tools::AABBTreeNode::LEAF_B);
    EXPECT_EQ(bytes[35], 0);
}

}  // namespace BoxTreeBuilder_test_scope
}  // namespace
