// A bounding-volume hierarchy over objects' boxes that answers "which objects may touch this box"
// without visiting them all. Built at run time by Tavik_AABB_Tree_Creator (static objects, lights) or
// read from level data (waypoints, background-sound volumes). Each node stores its two children's
// boxes as bytes relative to its own box; boxes are rebuilt on the way down, never stored.
//
// A tree over n objects (1 ≤ n ≤ 65535) has n − 1 nodes; node 0 is the root. A tree over one object
// has no nodes and answers with object 0 or nothing.
#pragma once

#include "engine/core/Tavik_Base.h"

#include "engine/core/Tavik_Bounding_Box.h"

class Tavik_Chunk_Stream;

struct Tavik_AABB_Tree_Node {
    // A set face flag gives that face to child A (child B keeps the parent's face); a clear one gives it
    // to child B (child A keeps the parent's).
    static constexpr uint8_t FLAG_LOW_X = 0x80u;
    static constexpr uint8_t FLAG_LOW_Y = 0x40u;
    static constexpr uint8_t FLAG_LOW_Z = 0x20u;
    static constexpr uint8_t FLAG_HIGH_X = 0x10u;
    static constexpr uint8_t FLAG_HIGH_Y = 0x08u;
    static constexpr uint8_t FLAG_HIGH_Z = 0x04u;
    static constexpr uint8_t FLAG_A_IS_LEAF = 0x02u;
    static constexpr uint8_t FLAG_B_IS_LEAF = 0x01u;

    // x, y, z: how far the raised minimum face lies above the parent's minimum, in 1/128ths of the
    // parent's extent on that axis.
    uint8_t m_aucLow[3] = {0, 0, 0};
    // x, y, z: how far the lowered maximum face lies below the parent's maximum, in 1/128ths.
    uint8_t m_aucHigh[3] = {0, 0, 0};
    // A node index, or an object index when that child is a leaf.
    uint16_t m_uChildA = 0;
    uint16_t m_uChildB = 0;
    uint8_t m_ucFlags = 0;

    // The stored form of level files: the six offset bytes, child A and child B (big-endian u16) and
    // the flags byte (11 bytes), then one padding byte when the stream position is odd.
    bool ReadFromChunkStream(Tavik_Chunk_Stream& xStream);
    // The in-memory form that some chunks store: the same 11 bytes and always one unused byte.
    bool ReadMemoryFormFromChunkStream(Tavik_Chunk_Stream& xStream);

    // The boxes of both children within the parent box.
    void GetChildBoxes(const Tavik_Bounding_Box& xParent, Tavik_Bounding_Box& xChildA,
                       Tavik_Bounding_Box& xChildB) const;
};

class Tavik_AABB_Tree {
public:
    // Called once per object that may overlap the query box; returns false to stop the query.
    using Callback = bool (*)(uint32_t uObject);

    static constexpr uint32_t MAX_OBJECTS = 65535;
    // Bytes of one node in the stored and in-memory forms (the stored form may add a padding byte).
    static constexpr uint32_t STORED_NODE_BYTES = 11;
    static constexpr uint32_t MEMORY_NODE_BYTES = 12;

    enum NODE_FORM : int32_t {
        NODE_FORM_STORED = 0,  // ReadFromChunkStream
        NODE_FORM_MEMORY = 1,  // ReadMemoryFormFromChunkStream
    };

    // No nodes and a zero root box.
    Tavik_AABB_Tree() = default;
    ~Tavik_AABB_Tree();
    Tavik_AABB_Tree(const Tavik_AABB_Tree&) = delete;
    Tavik_AABB_Tree& operator=(const Tavik_AABB_Tree&) = delete;

    // Takes a copy of uNodeCount nodes under the root box (the tree over uNodeCount + 1 objects);
    // false (and an empty tree) when the copy cannot be allocated. Check data from files with Validate.
    bool SetNodes(const Tavik_Bounding_Box& xRootBox, const Tavik_AABB_Tree_Node* pxNodes, uint32_t uNodeCount);

    // Reads the root box and uObjectCount − 1 nodes in the given form and validates them. The count is
    // checked against the chunk's remaining bytes before anything is allocated. False, with the tree
    // left empty, on a short read, a bad count or a tree that fails Validate.
    bool ReadFromChunkStream(Tavik_Chunk_Stream& xStream, uint32_t uObjectCount, NODE_FORM eForm);

    // True when the tree is a proper tree over uObjectCount objects: 1 to 65535 objects, exactly
    // uObjectCount − 1 nodes, every child node index above its parent's and inside the tree, every
    // node other than the root the child of exactly one node, and every leaf below uObjectCount.
    bool Validate(uint32_t uObjectCount) const;

    // Calls back every object whose box may overlap xBox (touching counts), depth first, child A
    // before child B; below a node whose box lies wholly inside xBox every object is reported without
    // further box tests. False when a callback stopped the query. The walk keeps its own stack, so
    // deep trees cannot exhaust the program's stack; a query must not start another query on the same
    // tree from its callback.
    bool TestTree(const Tavik_Bounding_Box& xBox, Callback pfnCallback);

    uint32_t GetNumNodes() const { return m_uNumNodes; }
    const Tavik_AABB_Tree_Node* GetNodes() const { return m_pxNodes; }
    const Tavik_Bounding_Box& GetRootBox() const { return m_xRootBox; }

private:
    friend class Tavik_AABB_Tree_Creator;

    struct StackEntry;

    void Clear();
    // Sizes the walk stack for the tree's depth; false when it cannot be allocated.
    bool PrepareStack();
    bool OutputAll(uint32_t uNode, uint32_t uStackBase, Callback pfnCallback);

    // Null when the tree holds a single object.
    Tavik_AABB_Tree_Node* m_pxNodes = nullptr;
    uint32_t m_uNumNodes = 0;
    Tavik_Bounding_Box m_xRootBox;
    StackEntry* m_pxStack = nullptr;
    uint32_t m_uStackSize = 0;
};
