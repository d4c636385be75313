/*
 * Builds a binary box tree by median split and stores each child box as whole steps inwards from
 * its parent's faces. BuildNode measures those steps against the parent box as ChildBoxes rebuilds
 * it, not against the exact union, so rounding at one level is taken into account at the next. A
 * step count is rounded towards the parent's face, which keeps the rebuilt boxes around the
 * objects they hold. ObjectBoxes walks a finished tree through the same ChildBoxes, so it shows
 * what the stored bytes really describe.
 */
#include "tools/lib/AABBTreeBuilder.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace tools {

namespace {

// Both tables are indexed by axis (0 x, 1 y, 2 z), so the per-axis loops can pick the flag bit
// that belongs to a face.
constexpr uint8_t kLowFlags[3] = {AABBTreeNode::LOW_X, AABBTreeNode::LOW_Y, AABBTreeNode::LOW_Z};
constexpr uint8_t kHighFlags[3] = {AABBTreeNode::HIGH_X, AABBTreeNode::HIGH_Y, AABBTreeNode::HIGH_Z};

// The non-const overloads return references because ChildBoxes assigns faces through them; the
// const ones below return plain values.
float& Min(Tavik_Bounding_Box& box, int axis) { return axis == 0 ? box.minX : (axis == 1 ? box.minY : box.minZ); }
float& Max(Tavik_Bounding_Box& box, int axis) { return axis == 0 ? box.maxX : (axis == 1 ? box.maxY : box.maxZ); }
float Min(const Tavik_Bounding_Box& box, int axis) { return axis == 0 ? box.minX : (axis == 1 ? box.minY : box.minZ); }
float Max(const Tavik_Bounding_Box& box, int axis) { return axis == 0 ? box.maxX : (axis == 1 ? box.maxY : box.maxZ); }

Tavik_Bounding_Box Union(const Tavik_Bounding_Box& a, const Tavik_Bounding_Box& b) {
    return {std::min(a.minX, b.minX), std::max(a.maxX, b.maxX), std::min(a.minY, b.minY),
            std::max(a.maxY, b.maxY), std::min(a.minZ, b.minZ), std::max(a.maxZ, b.maxZ)};
}

// 128 steps cover the whole extent, so 32 steps of an extent of 10 are 2.5. InwardSteps and
// ChildBoxes must share this formula, or the check made while building would not match the rebuilt
// box.
float Offset(int steps, float extent) { return static_cast<float>(steps) * extent / 128.0f; }

// The largest step count (0 to 128) by which a face may move inwards and still hold the exact face, with
// a small slack for the reader's rounding.
int InwardSteps(float distance, float extent, float magnitude, bool fromMinimum, float parentFace, float exactFace) {
    // Written as a negated comparison so that NaN is caught along with zero and negative extents.
    // A flat axis therefore keeps the parent's face and the division below never sees zero.
    if (!(extent > 0.0f)) {
        return 0;
    }
    // The second term grows with the coordinates because float spacing does. With extent 10 and
    // magnitude 10 the slack is 0.00104.
    const float slack = extent * 1.0e-4f + magnitude * 4.0e-6f;
    // Rounds down, so the face stops short of the exact one: distance 2.5 in extent 10 gives 31.99
    // and so 31 steps, not 32. A distance smaller than the slack goes negative and is clamped to
    // 0.
    int steps = std::clamp(static_cast<int>(std::floor((distance - slack) / extent * 128.0f)), 0, 128);
    // Repeats the test with the float arithmetic ChildBoxes uses and backs off while the rebuilt
    // face would still cut into the exact one.
    while (steps > 0 && (fromMinimum ? parentFace + Offset(steps, extent) > exactFace - slack
                                     : parentFace - Offset(steps, extent) < exactFace + slack)) {
        --steps;
    }
    return steps;
}

// The items vector is a permutation of object indices; each node works on one contiguous range of
// it and reorders only inside that range. The boxes and the tree are held by reference and must
// outlive the build.
struct BuildState {
    const std::vector<Tavik_Bounding_Box>& boxes;
    std::vector<uint16_t> items;
    AABBTree& tree;
};

// The range must not be empty, since its first item is read before the loop.
Tavik_Bounding_Box UnionOf(const BuildState& state, size_t begin, size_t end) {
    Tavik_Bounding_Box box = state.boxes[state.items[begin]];
    for (size_t index = begin + 1; index < end; ++index) {
        box = Union(box, state.boxes[state.items[index]]);
    }
    return box;
}

float Centre(const Tavik_Bounding_Box& box, int axis) { return (Min(box, axis) + Max(box, axis)) * 0.5f; }

// Needs at least two items in [begin, end) and an existing slot at nodeIndex. The box passed in is
// the rebuilt one, which may be slightly larger than the exact union computed here.
void BuildNode(BuildState& state, size_t nodeIndex, size_t begin, size_t end, const Tavik_Bounding_Box& nodeBox) {
    const Tavik_Bounding_Box exact = UnionOf(state, begin, end);
    int splitAxis = 0;
    for (int axis = 1; axis < 3; ++axis) {
        // The strict comparison leaves ties with the lower axis.
        if (Max(exact, axis) - Min(exact, axis) > Max(exact, splitAxis) - Min(exact, splitAxis)) {
            splitAxis = axis;
        }
    }
    // Splitting by count leaves neither half empty: five items become two and three. Depth stays
    // logarithmic even when all the boxes coincide.
    const size_t middle = begin + (end - begin) / 2;
    // Only the partition around the middle matters, so a full sort is not needed. The tie-break on
    // object index makes equal centres fall into the same halves on each build.
    std::nth_element(state.items.begin() + static_cast<std::ptrdiff_t>(begin),
                     state.items.begin() + static_cast<std::ptrdiff_t>(middle),
                     state.items.begin() + static_cast<std::ptrdiff_t>(end), [&](uint16_t left, uint16_t right) {
                         const float a = Centre(state.boxes[left], splitAxis);
                         const float b = Centre(state.boxes[right], splitAxis);
                         return a < b || (a == b && left < right);
                     });
    const Tavik_Bounding_Box exactA = UnionOf(state, begin, middle);
    const Tavik_Bounding_Box exactB = UnionOf(state, middle, end);

    AABBTreeNode node;
    for (int axis = 0; axis < 3; ++axis) {
        const float parentMin = Min(nodeBox, axis);
        const float parentMax = Max(nodeBox, axis);
        const float extent = parentMax - parentMin;
        const float magnitude = std::max(std::fabs(parentMin), std::fabs(parentMax));
        // Each face goes to the child that can pull it further in; the other keeps the parent's face.
        const int lowA = InwardSteps(Min(exactA, axis) - parentMin, extent, magnitude, true, parentMin, Min(exactA, axis));
        const int lowB = InwardSteps(Min(exactB, axis) - parentMin, extent, magnitude, true, parentMin, Min(exactB, axis));
        const int highA = InwardSteps(parentMax - Max(exactA, axis), extent, magnitude, false, parentMax, Max(exactA, axis));
        const int highB = InwardSteps(parentMax - Max(exactB, axis), extent, magnitude, false, parentMax, Max(exactB, axis));
        // One byte per face serves both children, and a tie goes to B with the flag clear. In a
        // parent from 0 to 10, with A starting at 0 and B at 5, the counts are 0 and 63, so B's
        // minimum becomes 4.92 while A keeps 0.
        if (lowA > lowB) {
            node.flags |= kLowFlags[axis];
        }
        node.low[axis] = static_cast<uint8_t>(std::max(lowA, lowB));
        if (highA > highB) {
            node.flags |= kHighFlags[axis];
        }
        node.high[axis] = static_cast<uint8_t>(std::max(highA, highB));
    }
    const auto [boxA, boxB] = AABBTreeBuilder::ChildBoxes(nodeBox, node);
    // Stored before the recursion; from here on the flags and children are set on the vector's
    // element, as the local copy is no longer used. The element is looked up by index each time
    // because appending nodes may move the storage.
    state.tree.nodes[nodeIndex] = node;

    if (middle - begin == 1) {
        state.tree.nodes[nodeIndex].flags |= AABBTreeNode::LEAF_A;
        state.tree.nodes[nodeIndex].childA = state.items[begin];
    } else {
        // The slot is reserved before descending, and A's whole subtree is appended before B gets
        // its slot. With four objects the root is 0, A is 1 and B is 2.
        const size_t childIndex = state.tree.nodes.size();
        state.tree.nodes.emplace_back();
        state.tree.nodes[nodeIndex].childA = static_cast<uint16_t>(childIndex);
        BuildNode(state, childIndex, begin, middle, boxA);
    }
    if (end - middle == 1) {
        state.tree.nodes[nodeIndex].flags |= AABBTreeNode::LEAF_B;
        state.tree.nodes[nodeIndex].childB = state.items[middle];
    } else {
        const size_t childIndex = state.tree.nodes.size();
        state.tree.nodes.emplace_back();
        state.tree.nodes[nodeIndex].childB = static_cast<uint16_t>(childIndex);
        BuildNode(state, childIndex, middle, end, boxB);
    }
}

// Carries the rebuilt box down and stores it under the object index at each leaf. A node or object
// index outside its vector throws std::out_of_range through at().
void CollectObjectBoxes(const AABBTree& tree, size_t nodeIndex, const Tavik_Bounding_Box& box,
                        std::vector<Tavik_Bounding_Box>& out) {
    const AABBTreeNode& node = tree.nodes.at(nodeIndex);
    const auto [boxA, boxB] = AABBTreeBuilder::ChildBoxes(box, node);
    if (node.flags & AABBTreeNode::LEAF_A) {
        out.at(node.childA) = boxA;
    } else {
        CollectObjectBoxes(tree, node.childA, boxA, out);
    }
    if (node.flags & AABBTreeNode::LEAF_B) {
        out.at(node.childB) = boxB;
    } else {
        CollectObjectBoxes(tree, node.childB, boxB, out);
    }
}

}  // namespace

void AABBTree::WriteMemoryForm(ChunkWriter& writer) const {
    writer.Float(root.minX).Float(root.maxX).Float(root.minY).Float(root.maxY).Float(root.minZ).Float(root.maxZ);
    // Nodes go out in vector order because the child indices are positions in this vector.
    for (const AABBTreeNode& node : nodes) {
        writer.U8(node.low[0]).U8(node.low[1]).U8(node.low[2]).U8(node.high[0]).U8(node.high[1]).U8(node.high[2]);
        writer.U16(node.childA).U16(node.childB).U8(node.flags).U8(0);
    }
}

std::pair<Tavik_Bounding_Box, Tavik_Bounding_Box> AABBTreeBuilder::ChildBoxes(const Tavik_Bounding_Box& parent,
                                                                             const AABBTreeNode& node) {
    // Both children start as the parent's box, so the one that does not own a face keeps the
    // parent's. The same child may own both faces of an axis.
    Tavik_Bounding_Box boxA = parent;
    Tavik_Bounding_Box boxB = parent;
    for (int axis = 0; axis < 3; ++axis) {
        const float extent = Max(parent, axis) - Min(parent, axis);
        const float low = Min(parent, axis) + Offset(node.low[axis], extent);
        const float high = Max(parent, axis) - Offset(node.high[axis], extent);
        Min((node.flags & kLowFlags[axis]) ? boxA : boxB, axis) = low;
        Max((node.flags & kHighFlags[axis]) ? boxA : boxB, axis) = high;
    }
    return {boxA, boxB};
}

AABBTree AABBTreeBuilder::Build(const std::vector<Tavik_Bounding_Box>& boxes) {
    // Object indices are kept in 16 bits, and a tree with no objects would have no root box to
    // compute.
    if (boxes.empty() || boxes.size() > 65535) {
        throw std::invalid_argument("a box tree holds 1 to 65535 objects");
    }
    AABBTree tree;
    BuildState state{boxes, {}, tree};
    for (size_t index = 0; index < boxes.size(); ++index) {
        state.items.push_back(static_cast<uint16_t>(index));
    }
    tree.root = UnionOf(state, 0, boxes.size());
    // A single object needs no node: the root box is already its exact box. Otherwise n objects
    // need n - 1 nodes, which are reserved up front.
    if (boxes.size() >= 2) {
        tree.nodes.reserve(boxes.size() - 1);
        tree.nodes.emplace_back();
        BuildNode(state, 0, 0, boxes.size(), tree.root);
    }
    return tree;
}

std::vector<Tavik_Bounding_Box> AABBTreeBuilder::ObjectBoxes(const AABBTree& tree, size_t objectCount) {
    std::vector<Tavik_Bounding_Box> out(objectCount);
    if (tree.nodes.empty()) {
        // Without nodes only object 0 has a box; further entries stay value-initialised.
        if (objectCount > 0) {
            out[0] = tree.root;
        }
        return out;
    }
    CollectObjectBoxes(tree, 0, tree.root, out);
    return out;
}

}  // namespace tools
