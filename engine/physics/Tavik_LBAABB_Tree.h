// The compact box tree of level data: the tree over a level's modules and one tree per module over
// its collision polygons. It answers box queries, ray queries (nearest box first, with a shrinking
// maximum distance) and straight-down ray queries.
//
// The tree is implicit: internal node m has children 2m + 1 (A) and 2m + 2 (B); an index of N (the
// internal-node count) or more is a leaf, and index − N is the leaf number passed to callbacks, so a
// tree has N + 1 leaves numbered 0 to N. A node is six signed bytes, child A's faces on x, y, z then
// child B's: a byte s ≥ 0 raises the child's minimum to parent minimum + s × extent / 127; s < 0 lowers
// its maximum to parent maximum + s × extent / 127; the other faces are the parent's.
//
// Stored form: N (u32), the root box (6 × f32: min x, max x, min y, max y, min z, max z), then
// (N + 1) / 2 double nodes of 12 bytes.
//
// Queries use fixed working storage per slot (a 32-entry stack and a 1024-entry output list); every
// query names its slot (0 or 1), so a query on slot 1 may run inside a callback of a query on slot 0.
// Two queries on the same slot never nest. A slot outside 0..1 makes the query do nothing.
#pragma once

#include "engine/core/Tavik_Base.h"

#include "engine/core/Tavik_Bounding_Box.h"
#include "engine/core/Tavik_Vector_3.h"

class Tavik_Chunk_Stream;

// Two 6-byte nodes: node m lives in double node m / 2, at byte (m mod 2) × 6.
struct Tavik_LBAABB_Tree_Double_Node {
    static constexpr uint32_t BYTES = 12;
    int8_t m_acBytes[12] = {};

    // Reads the 12 bytes in order.
    bool ReadFromChunkStream(Tavik_Chunk_Stream& xStream);
};

class Tavik_LBAABB_Tree {
public:
    // A leaf whose box overlaps the query box (touching counts).
    using BoxCallback = void (*)(uint32_t uLeaf);
    // A leaf whose box the ray meets within rfMaxDistance, nearest box first. rfMaxDistance is the
    // caller's own variable (the one passed to the query); the callback may lower it to its best hit,
    // and boxes beyond the lowered value are not called back.
    using RayCallback = void (*)(uint32_t uLeaf, float& rfMaxDistance);

    static constexpr uint32_t NUM_SLOTS = 2;
    static constexpr uint32_t STACK_SIZE = 32;
    static constexpr uint32_t OUTPUT_LIST_SIZE = 1024;
    // Bytes of the header before the nodes: N and the root box.
    static constexpr uint32_t HEADER_BYTES = 28;

    // N = 0, an empty root box (minimum 1e30, maximum -1e30 on every axis) and no nodes: it reports
    // nothing.
    Tavik_LBAABB_Tree();
    ~Tavik_LBAABB_Tree();
    Tavik_LBAABB_Tree(const Tavik_LBAABB_Tree&) = delete;
    Tavik_LBAABB_Tree& operator=(const Tavik_LBAABB_Tree&) = delete;

    // Reads N and the root box and allocates the (N + 1) / 2 double nodes (zeroed), which are then read
    // with ReadNodesFromChunkStream (or one by one into GetDoubleNodes()). Must be read inside a chunk:
    // N is refused when it exceeds uMaxNodes or when its nodes would not fit in the chunk's remaining
    // bytes. On any failure the tree is left as freshly made and false is returned.
    bool ReadHeaderFromChunkStream(Tavik_Chunk_Stream& xStream, uint32_t uMaxNodes);
    // Reads every double node; on failure the tree is left as freshly made.
    bool ReadNodesFromChunkStream(Tavik_Chunk_Stream& xStream);
    // Both of the above.
    bool ReadFromChunkStream(Tavik_Chunk_Stream& xStream, uint32_t uMaxNodes);

    // Builds the tree from memory: N, the root box and (N + 1) / 2 double nodes, copied. False (tree
    // left as freshly made) when the copy cannot be allocated.
    bool SetTree(uint32_t uNumNodes, const Tavik_Bounding_Box& xRootBox,
                 const Tavik_LBAABB_Tree_Double_Node* pxDoubleNodes);
    // Back to the freshly made state.
    void Clear();

    // Leaves are collected in the slot's output list and called back in batches, last added first:
    // when the list is full before an addition it is emptied through the callback.
    void TestTreeWithBB(const Tavik_Bounding_Box& xBox, BoxCallback pfnCallback, uint32_t uSlot);
    // A direction whose y is exactly 1.0 goes to TestTreeWithRay_VertDown. Ties go to child B.
    void TestTreeWithRay(const Tavik_Vector_3& xOrigin, const Tavik_Vector_3& xDirection, float* pfMaxDistance,
                         RayCallback pfnCallback, uint32_t uSlot);
    // The direction (0, 1, 0): straight down in world space.
    void TestTreeWithRay_VertDown(const Tavik_Vector_3& xOrigin, float* pfMaxDistance, RayCallback pfnCallback,
                                  uint32_t uSlot);

    uint32_t GetNumNodes() const { return m_uNumNodes; }
    uint32_t GetNumLeaves() const { return m_uNumNodes + 1; }
    uint32_t GetNumDoubleNodes() const { return (m_uNumNodes + 1) / 2; }
    const Tavik_Bounding_Box& GetRootBox() const { return m_xRootBox; }
    Tavik_LBAABB_Tree_Double_Node* GetDoubleNodes() { return m_pxDoubleNodes; }
    const Tavik_LBAABB_Tree_Double_Node* GetDoubleNodes() const { return m_pxDoubleNodes; }

    // The boxes of internal node m's two children within its box (m below N).
    void GetChildBoxes(uint32_t uNode, const Tavik_Bounding_Box& xParent, Tavik_Bounding_Box& xChildA,
                       Tavik_Bounding_Box& xChildB) const;

private:
    uint32_t m_uNumNodes = 0;
    Tavik_Bounding_Box m_xRootBox;
    Tavik_LBAABB_Tree_Double_Node* m_pxDoubleNodes = nullptr;
};
