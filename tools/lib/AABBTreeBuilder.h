// Builds a run-time style box tree (two children per node, child boxes as bytes relative to the parent
// in 1/128ths of its extent) over a list of boxes, for the level chunks that carry one in the tree's
// in-memory node form (the background-sound volume tree).
//
//     tools::AABBTree tree = tools::AABBTreeBuilder::Build(soundBoxes);
//     tree.WriteMemoryForm(chunks);
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/core/Tavik_Bounding_Box.h"
#include "tools/lib/ChunkWriter.h"

namespace tools {

struct AABBTreeNode {
    static constexpr uint8_t LOW_X = 0x80, LOW_Y = 0x40, LOW_Z = 0x20;     // set: child A owns the face
    static constexpr uint8_t HIGH_X = 0x10, HIGH_Y = 0x08, HIGH_Z = 0x04;
    static constexpr uint8_t LEAF_A = 0x02, LEAF_B = 0x01;

    uint8_t low[3] = {0, 0, 0};   // the owner's minimum lies low / 128 of the extent above the parent's
    uint8_t high[3] = {0, 0, 0};  // the owner's maximum lies high / 128 of the extent below the parent's
    uint16_t childA = 0;          // node index, or object index when LEAF_A is set
    uint16_t childB = 0;
    uint8_t flags = 0;
};

struct AABBTree {
    Tavik_Bounding_Box root{};
    std::vector<AABBTreeNode> nodes{};  // n - 1 for n objects; node 0 is the root

    // The root box (six floats), then each node in its 12-byte memory form: the six offset bytes, child A
    // and child B (big-endian 16-bit), the flags byte and one zero byte.
    void WriteMemoryForm(ChunkWriter& writer) const;
};

class AABBTreeBuilder {
public:
    // A tree over 1 to 65535 boxes (std::invalid_argument otherwise); nodes are numbered depth first, so
    // every child node's index is above its parent's. Object i is leaf object i.
    static AABBTree Build(const std::vector<Tavik_Bounding_Box>& boxes);
    // The two child boxes of a node inside the parent's box, as a query rebuilds them.
    static std::pair<Tavik_Bounding_Box, Tavik_Bounding_Box> ChildBoxes(const Tavik_Bounding_Box& parent,
                                                                        const AABBTreeNode& node);
    // Each object's box as a query rebuilds it from the root box and the nodes.
    static std::vector<Tavik_Bounding_Box> ObjectBoxes(const AABBTree& tree, size_t objectCount);
};

}  // namespace tools
