/*
 * Packs a set of boxes into an implicit binary tree whose child boxes are stored as three signed
 * bytes relative to the parent. Build counts the leaves under each node from the bottom up, then
 * BuildNode recurses from the root, dividing the items between the children and encoding their
 * faces. The encoding is made against the box a reader would rebuild through ChildBox, not the
 * exact one, so rounding at one level is taken into account at the next. LeafBoxes replays that
 * decoding for a whole tree, and Write stores the root and nodes but not leafItems, which the
 * caller has to apply itself.
 */
#include "tools/lib/LBAABBTreeBuilder.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace tools {

namespace {

float Min(const Tavik_Bounding_Box& box, int axis) { return axis == 0 ? box.minX : (axis == 1 ? box.minY : box.minZ); }
float Max(const Tavik_Bounding_Box& box, int axis) { return axis == 0 ? box.maxX : (axis == 1 ? box.maxY : box.maxZ); }
// The non-const overloads return references, which lets ChildBox assign to a face chosen by axis
// number.
float& Min(Tavik_Bounding_Box& box, int axis) { return axis == 0 ? box.minX : (axis == 1 ? box.minY : box.minZ); }
float& Max(Tavik_Bounding_Box& box, int axis) { return axis == 0 ? box.maxX : (axis == 1 ? box.maxY : box.maxZ); }

Tavik_Bounding_Box Union(const Tavik_Bounding_Box& a, const Tavik_Bounding_Box& b) {
    return {std::min(a.minX, b.minX), std::max(a.maxX, b.maxX), std::min(a.minY, b.minY),
            std::max(a.maxY, b.maxY), std::min(a.minZ, b.minZ), std::max(a.maxZ, b.maxZ)};
}

// The face of a child as a query rebuilds it: the parent's face moved by s / 127 of the extent.
float FaceOffset(int step, float extent) { return static_cast<float>(step) * extent / 127.0f; }

// The byte for one child on one axis: whichever of its two faces can move further inwards while the
// rebuilt box still holds the child's exact box. A small slack keeps the rebuilt face outside the exact
// one even where the reader's float arithmetic rounds a little differently (errors grow with the size
// of the coordinates, not with the extent, hence the second term).
int8_t EncodeFace(float parentMin, float parentMax, float exactMin, float exactMax) {
    const float extent = parentMax - parentMin;
    // A flat axis has nothing to divide by; byte 0 leaves both faces where the parent has them.
    // The negated test also catches a NaN extent.
    if (!(extent > 0.0f)) {
        return 0;
    }
    const float slack = extent * 1.0e-4f + std::max(std::fabs(parentMin), std::fabs(parentMax)) * 4.0e-6f;
    const double lowTarget = static_cast<double>(exactMin) - slack;
    const double highTarget = static_cast<double>(exactMax) + slack;
    // Rounding down moves a face too little rather than too far. For a parent of 0..127 and an
    // exact 10..60 the slack is about 0.013, so raise = 9 and lower = 66; the result is -66, and
    // the child is rebuilt as 0..61.
    int raise = static_cast<int>(std::floor((lowTarget - parentMin) / extent * 127.0));
    int lower = static_cast<int>(std::floor((parentMax - highTarget) / extent * 127.0));
    // The slack can push a target outside the parent, giving a negative step. The upper limit of
    // 127 keeps both the step and its negation within int8_t.
    raise = std::clamp(raise, 0, 127);
    lower = std::clamp(lower, 0, 127);
    // Checks the step with the same FaceOffset that ChildBox uses and backs off if float rounding
    // put the face past its target. Step 0 is the parent's own face.
    while (raise > 0 && parentMin + FaceOffset(raise, extent) > lowTarget) {
        --raise;
    }
    while (lower > 0 && parentMax + FaceOffset(-lower, extent) < highTarget) {
        --lower;
    }
    // One byte can move only one face per axis, so the larger step wins and the other face stays
    // at the parent's; a tie raises the minimum.
    return lower > raise ? static_cast<int8_t>(-lower) : static_cast<int8_t>(raise);
}

// Shared by the whole recursion. items is a permutation of the box indices, and each node owns one
// contiguous range of it, which its children divide between them.
struct BuildState {
    const std::vector<Tavik_Bounding_Box>& boxes;
    std::vector<std::array<float, 3>> centres;
    std::vector<uint32_t> items;
    std::vector<uint32_t> subtreeLeaves;  // per tree index
    LBAABBTree& tree;
};

// Needs a non-empty range, as the first item seeds the box. Ranges here qualify because every
// subtree has at least one leaf.
Tavik_Bounding_Box UnionOf(const BuildState& state, size_t begin, size_t end) {
    Tavik_Bounding_Box box = state.boxes[state.items[begin]];
    for (size_t index = begin + 1; index < end; ++index) {
        box = Union(box, state.boxes[state.items[index]]);
    }
    return box;
}

// The range [begin, end) must hold exactly as many items as the subtree has leaves, so a leaf
// arrives with a single item. nodeBox is the box rebuilt from the stored bytes.
void BuildNode(BuildState& state, uint32_t treeIndex, size_t begin, size_t end, const Tavik_Bounding_Box& nodeBox) {
    const uint32_t internalCount = state.tree.internalNodeCount;
    if (treeIndex >= internalCount) {
        state.tree.leafItems[treeIndex - internalCount] = state.items[begin];
        return;
    }
    // Split along the axis on which the centres spread furthest, child A taking as many items as its
    // subtree has leaves.
    float low[3] = {state.centres[state.items[begin]][0], state.centres[state.items[begin]][1],
                    state.centres[state.items[begin]][2]};
    float high[3] = {low[0], low[1], low[2]};
    for (size_t index = begin + 1; index < end; ++index) {
        for (int axis = 0; axis < 3; ++axis) {
            low[axis] = std::min(low[axis], state.centres[state.items[index]][axis]);
            high[axis] = std::max(high[axis], state.centres[state.items[index]][axis]);
        }
    }
    // The strict comparison keeps the lower axis on a tie, so identical centres split on x.
    int splitAxis = 0;
    for (int axis = 1; axis < 3; ++axis) {
        if (high[axis] - low[axis] > high[splitAxis] - low[splitAxis]) {
            splitAxis = axis;
        }
    }
    const uint32_t childA = 2 * treeIndex + 1;
    const uint32_t childB = 2 * treeIndex + 2;
    const size_t middle = begin + state.subtreeLeaves[childA];
    // Only the division into two groups matters, not the order inside them, so a full sort is
    // unnecessary. Equal centres are ordered by item index, which makes the membership of each
    // group independent of how the library partitions.
    std::nth_element(state.items.begin() + static_cast<std::ptrdiff_t>(begin),
                     state.items.begin() + static_cast<std::ptrdiff_t>(middle),
                     state.items.begin() + static_cast<std::ptrdiff_t>(end), [&](uint32_t left, uint32_t right) {
                         const float a = state.centres[left][splitAxis];
                         const float b = state.centres[right][splitAxis];
                         return a < b || (a == b && left < right);
                     });

    const Tavik_Bounding_Box exactA = UnionOf(state, begin, middle);
    const Tavik_Bounding_Box exactB = UnionOf(state, middle, end);
    // This reference stays valid through the recursion because Build sizes nodes beforehand and
    // nothing resizes it.
    LBAABBTree::Node& node = state.tree.nodes[treeIndex];
    for (int axis = 0; axis < 3; ++axis) {
        node[axis] = EncodeFace(Min(nodeBox, axis), Max(nodeBox, axis), Min(exactA, axis), Max(exactA, axis));
        node[3 + axis] = EncodeFace(Min(nodeBox, axis), Max(nodeBox, axis), Min(exactB, axis), Max(exactB, axis));
    }
    // Passing the rebuilt box down matters: encoding against the exact box would give bytes that a
    // reader applies to a slightly larger parent, and the child could then miss part of its
    // contents.
    BuildNode(state, childA, begin, middle, LBAABBTreeBuilder::ChildBox(nodeBox, node.data()));
    BuildNode(state, childB, middle, end, LBAABBTreeBuilder::ChildBox(nodeBox, node.data() + 3));
}

}  // namespace

void LBAABBTree::Write(ChunkWriter& writer) const {
    if (nodes.size() != internalNodeCount) {
        throw std::invalid_argument("an LBAABB tree holds one node per internal node");
    }
    writer.U32(internalNodeCount);
    writer.Float(root.minX).Float(root.maxX).Float(root.minY).Float(root.maxY).Float(root.minZ).Float(root.maxZ);
    // Rounds up to whole pairs: N = 3 writes 2 double nodes, the fourth node being zeros. Negative
    // steps go out as two's complement, -66 as 0xBE.
    const uint32_t doubleNodes = (internalNodeCount + 1) / 2;
    for (uint32_t index = 0; index < doubleNodes * 2; ++index) {
        for (int byte = 0; byte < 6; ++byte) {
            writer.U8(index < nodes.size() ? static_cast<uint8_t>(nodes[index][byte]) : 0);
        }
    }
}

// faces points at three bytes, so callers pass a node's data for child A and data + 3 for child B.
// Starting from a copy of the parent keeps each unmoved face.
Tavik_Bounding_Box LBAABBTreeBuilder::ChildBox(const Tavik_Bounding_Box& parent, const int8_t* faces) {
    Tavik_Bounding_Box child = parent;
    for (int axis = 0; axis < 3; ++axis) {
        const float extent = Max(parent, axis) - Min(parent, axis);
        if (faces[axis] >= 0) {
            Min(child, axis) = Min(parent, axis) + FaceOffset(faces[axis], extent);
        } else {
            Max(child, axis) = Max(parent, axis) + FaceOffset(faces[axis], extent);
        }
    }
    return child;
}

LBAABBTree LBAABBTreeBuilder::Build(const std::vector<Tavik_Bounding_Box>& boxes) {
    if (boxes.empty()) {
        throw std::invalid_argument("an LBAABB tree needs at least one box");
    }
    LBAABBTree tree;
    // One box gives N = 0: no nodes are made, and BuildNode treats the root itself as leaf 0.
    tree.internalNodeCount = static_cast<uint32_t>(boxes.size() - 1);
    tree.nodes.assign(tree.internalNodeCount, LBAABBTree::Node{});
    tree.leafItems.assign(boxes.size(), 0);

    BuildState state{boxes, {}, {}, {}, tree};
    state.centres.reserve(boxes.size());
    for (const Tavik_Bounding_Box& box : boxes) {
        state.centres.push_back({(box.minX + box.maxX) * 0.5f, (box.minY + box.maxY) * 0.5f,
                                 (box.minZ + box.maxZ) * 0.5f});
    }
    state.items.resize(boxes.size());
    for (uint32_t index = 0; index < boxes.size(); ++index) {
        state.items[index] = index;
    }
    const uint32_t treeSize = 2 * tree.internalNodeCount + 1;
    state.subtreeLeaves.assign(treeSize, 1);
    // Children have higher indices than their parent, so counting down finds both counts ready.
    // With 5 boxes N is 4: nodes 3 and 2 get 2 leaves, node 1 gets 3 and the root 5, so the root
    // hands 3 items to child A and 2 to child B.
    for (uint32_t index = tree.internalNodeCount; index-- > 0;) {
        state.subtreeLeaves[index] = state.subtreeLeaves[2 * index + 1] + state.subtreeLeaves[2 * index + 2];
    }

    tree.root = UnionOf(state, 0, boxes.size());
    BuildNode(state, 0, 0, boxes.size(), tree.root);
    return tree;
}

// Going upwards works because a parent's index is lower than its children's. The leaves occupy
// indices N to 2N, so the tail of the array is already in leaf order. nodes must hold N entries.
std::vector<Tavik_Bounding_Box> LBAABBTreeBuilder::LeafBoxes(const LBAABBTree& tree) {
    const uint32_t internalCount = tree.internalNodeCount;
    std::vector<Tavik_Bounding_Box> boxes(2 * static_cast<size_t>(internalCount) + 1);
    boxes[0] = tree.root;
    for (uint32_t index = 0; index < internalCount; ++index) {
        boxes[2 * index + 1] = ChildBox(boxes[index], tree.nodes[index].data());
        boxes[2 * index + 2] = ChildBox(boxes[index], tree.nodes[index].data() + 3);
    }
    return std::vector<Tavik_Bounding_Box>(boxes.begin() + internalCount, boxes.end());
}

}  // namespace tools
