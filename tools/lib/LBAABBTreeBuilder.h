// Builds the compact level box trees (the tree over a level's modules and one per module over its
// polygons) from a list of boxes, in the stored form the level reader takes.
//
// The tree's shape is fixed by its size: node m's children are 2m + 1 and 2m + 2, an index of N (the
// internal-node count) or more is a leaf, and leaf number = index - N. A tree over n boxes has N = n - 1.
// What the builder chooses is which box sits at which leaf (leafItems), splitting the boxes spatially so
// that every node's box is tight; the caller then orders its items to match (a module's polygons are
// written in leaf order) or maps leaves to items (the module tree's conversion array).
//
//     tools::LBAABBTree tree = tools::LBAABBTreeBuilder::Build(boxes);
//     tree.Write(chunks);
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/core/Tavik_Bounding_Box.h"
#include "tools/lib/ChunkWriter.h"

namespace tools {

struct LBAABBTree {
    // Bytes 0-2: child A's face on x, y, z; bytes 3-5: child B's. A byte s >= 0 raises the child's
    // minimum to the parent's minimum + s * extent / 127; s < 0 lowers its maximum by -s * extent / 127.
    using Node = std::array<int8_t, 6>;

    uint32_t internalNodeCount = 0;  // N
    Tavik_Bounding_Box root{};
    std::vector<Node> nodes{};          // N nodes
    std::vector<uint32_t> leafItems{};  // leaf number -> index of the box it was built over (N + 1 entries)

    // The stored form: N, the root box, then (N + 1) / 2 double nodes of 12 bytes (a missing second node
    // of the last pair is written as zeros).
    void Write(ChunkWriter& writer) const;
    size_t StoredSize() const { return 4 + 24 + static_cast<size_t>((internalNodeCount + 1) / 2) * 12; }
};

class LBAABBTreeBuilder {
public:
    // A tree over the boxes (at least one; std::invalid_argument otherwise). Every leaf's box, as a query
    // rebuilds it from the bytes, contains the box of the item placed there.
    static LBAABBTree Build(const std::vector<Tavik_Bounding_Box>& boxes);

    // The leaf boxes (by leaf number) as a query rebuilds them from the root box and the node bytes.
    static std::vector<Tavik_Bounding_Box> LeafBoxes(const LBAABBTree& tree);
    // A child's box from its parent's box and its three face bytes.
    static Tavik_Bounding_Box ChildBox(const Tavik_Bounding_Box& parent, const int8_t* faces);
};

}  // namespace tools
