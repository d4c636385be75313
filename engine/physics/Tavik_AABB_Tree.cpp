/*
 * Loads, checks and searches a binary tree of boxes in which a child's box exists only as byte
 * offsets from its parent's. Nodes arrive by copy or from a stream; the stream path runs the
 * structural check, while the copy path leaves that to the caller. Both then measure the tree's
 * depth and allocate a walk stack to fit, so the walk itself neither allocates nor recurses. A
 * query rebuilds boxes downward from the root box, drops children that miss the query box, and
 * passes subtrees wholly inside it to a second loop that skips the geometry and shares the same
 * stack.
 */
#include "engine/physics/Tavik_AABB_Tree.h"

#include <new>

#include "engine/core/Tavik_ResourceAllocator.h"
#include "engine/resource/Tavik_Chunk_Stream.h"

// One piece of pending work of a query: test a node's children against the query box, report one
// object, or report every object below a node.
struct Tavik_AABB_Tree::StackEntry {
    enum KIND : uint8_t { KIND_TEST_NODE, KIND_OBJECT, KIND_ALL_BELOW };
    KIND m_eKind;
    uint32_t m_uIndex;
    Tavik_Bounding_Box m_xBox;  // only for KIND_TEST_NODE
};

namespace {

// The error state is tested once, after all eleven bytes, so a node whose read returned false may
// be partly overwritten and must not be used.
bool ReadNodeBytes(Tavik_Chunk_Stream& xStream, Tavik_AABB_Tree_Node& xNode) {
    for (uint8_t& ucLow : xNode.m_aucLow) xStream >> ucLow;
    for (uint8_t& ucHigh : xNode.m_aucHigh) xStream >> ucHigh;
    xStream >> xNode.m_uChildA >> xNode.m_uChildB >> xNode.m_ucFlags;
    return !xStream.IsInError();
}

// Equal faces count as inside, so a child box that exactly matches the query box takes the path
// without further tests.
bool BoxInside(const Tavik_Bounding_Box& xInner, const Tavik_Bounding_Box& xOuter) {
    return xInner.minX >= xOuter.minX && xInner.maxX <= xOuter.maxX && xInner.minY >= xOuter.minY &&
           xInner.maxY <= xOuter.maxY && xInner.minZ >= xOuter.minZ && xInner.maxZ <= xOuter.maxZ;
}

}  // namespace

bool Tavik_AABB_Tree_Node::ReadFromChunkStream(Tavik_Chunk_Stream& xStream) {
    if (!ReadNodeBytes(xStream, *this)) {
        return false;
    }
    // Records start at even positions; an odd one is followed by a padding byte.
    if ((xStream.GetPosition() & 1u) != 0) {
        // The test uses the position after the eleven bytes: a record starting at 100 ends at 111,
        // so one byte is skipped and the next starts at 112, while one starting at 101 ends at 112
        // and skips nothing.
        uint8_t ucPadding = 0;
        xStream >> ucPadding;
    }
    return !xStream.IsInError();
}

bool Tavik_AABB_Tree_Node::ReadMemoryFormFromChunkStream(Tavik_Chunk_Stream& xStream) {
    if (!ReadNodeBytes(xStream, *this)) {
        return false;
    }
    uint8_t ucUnused = 0;
    xStream >> ucUnused;
    return !xStream.IsInError();
}

// All four corners start as the parent's, then each axis moves one minimum face and one maximum
// face. With x from 0 to 256, low byte 32, high byte 64, FLAG_LOW_X set and FLAG_HIGH_X clear, the
// faces are 64 and 128: child A spans 64 to 256 and child B spans 0 to 128. The children may
// therefore overlap.
void Tavik_AABB_Tree_Node::GetChildBoxes(const Tavik_Bounding_Box& xParent, Tavik_Bounding_Box& xChildA,
                                         Tavik_Bounding_Box& xChildB) const {
    const Tavik_Vector_3 xMin = xParent.GetMin();
    const Tavik_Vector_3 xMax = xParent.GetMax();
    Tavik_Vector_3 xMinA = xMin, xMaxA = xMax, xMinB = xMin, xMaxB = xMax;
    static constexpr uint8_t kLowFlags[3] = {FLAG_LOW_X, FLAG_LOW_Y, FLAG_LOW_Z};
    static constexpr uint8_t kHighFlags[3] = {FLAG_HIGH_X, FLAG_HIGH_Y, FLAG_HIGH_Z};
    for (int iAxis = 0; iAxis < 3; ++iAxis) {
        const float fExtent = xMax[iAxis] - xMin[iAxis];
        const float fLow = xMin[iAxis] + static_cast<float>(m_aucLow[iAxis]) * fExtent / 128.0f;
        const float fHigh = xMax[iAxis] - static_cast<float>(m_aucHigh[iAxis]) * fExtent / 128.0f;
        ((m_ucFlags & kLowFlags[iAxis]) != 0 ? xMinA : xMinB)[iAxis] = fLow;
        ((m_ucFlags & kHighFlags[iAxis]) != 0 ? xMaxA : xMaxB)[iAxis] = fHigh;
    }
    xChildA = Tavik_Bounding_Box(xMinA, xMaxA);
    xChildB = Tavik_Bounding_Box(xMinB, xMaxB);
}

Tavik_AABB_Tree::~Tavik_AABB_Tree() { Clear(); }

// Leaves the tree as a default-constructed one, and may be called repeatedly because the pointers
// are nulled after deletion. The deletes run under the same resource type that was pushed for the
// allocations.
void Tavik_AABB_Tree::Clear() {
    Tavik_ResourceAllocator::PushResource(TAVIK_RESOURCE_TYPE_AABB_TREE);
    delete[] m_pxNodes;
    delete[] m_pxStack;
    Tavik_ResourceAllocator::PopResource();
    m_pxNodes = nullptr;
    m_pxStack = nullptr;
    m_uNumNodes = 0;
    m_uStackSize = 0;
    m_xRootBox = Tavik_Bounding_Box();
}

bool Tavik_AABB_Tree::SetNodes(const Tavik_Bounding_Box& xRootBox, const Tavik_AABB_Tree_Node* pxNodes,
                               uint32_t uNodeCount) {
    // The old nodes are deleted before the copy, so pxNodes must not point into this tree's own
    // array. With a count of zero pxNodes is ignored and the tree stands for one object.
    Clear();
    if (uNodeCount > 0) {
        if (pxNodes == nullptr) {
            return false;
        }
        Tavik_ResourceAllocator::PushResource(TAVIK_RESOURCE_TYPE_AABB_TREE);
        m_pxNodes = new (std::nothrow) Tavik_AABB_Tree_Node[uNodeCount];
        Tavik_ResourceAllocator::PopResource();
        if (m_pxNodes == nullptr) {
            return false;
        }
        for (uint32_t uNode = 0; uNode < uNodeCount; ++uNode) {
            m_pxNodes[uNode] = pxNodes[uNode];
        }
    }
    m_uNumNodes = uNodeCount;
    m_xRootBox = xRootBox;
    // PrepareStack reads the node members, so they are set first. If it fails the nodes are
    // dropped too, since a query without a stack would report nothing.
    if (!PrepareStack()) {
        Clear();
        return false;
    }
    return true;
}

bool Tavik_AABB_Tree::ReadFromChunkStream(Tavik_Chunk_Stream& xStream, uint32_t uObjectCount, NODE_FORM eForm) {
    Clear();
    // Zero has to be refused before the subtraction below, which would wrap to 4294967295 nodes.
    if (uObjectCount == 0 || uObjectCount > MAX_OBJECTS) {
        return false;
    }
    Tavik_Bounding_Box xRootBox;
    if (!xStream.ReadBoundingBox(xRootBox)) {
        return false;
    }
    const uint32_t uNodeCount = uObjectCount - 1;
    const uint32_t uNodeBytes = eForm == NODE_FORM_MEMORY ? MEMORY_NODE_BYTES : STORED_NODE_BYTES;
    // For the stored form this is a lower bound, as padding is not counted: three objects need two
    // nodes, or at least 22 bytes. A chunk that passes can still run short, which the result of
    // each node's read catches.
    if (static_cast<uint64_t>(uNodeCount) * uNodeBytes > xStream.GetChunkBytesLeft()) {
        return false;
    }
    Tavik_AABB_Tree_Node* pxNodes = nullptr;
    if (uNodeCount > 0) {
        Tavik_ResourceAllocator::PushResource(TAVIK_RESOURCE_TYPE_AABB_TREE);
        pxNodes = new (std::nothrow) Tavik_AABB_Tree_Node[uNodeCount];
        Tavik_ResourceAllocator::PopResource();
        if (pxNodes == nullptr) {
            return false;
        }
    }
    bool bRead = true;
    for (uint32_t uNode = 0; uNode < uNodeCount && bRead; ++uNode) {
        bRead = eForm == NODE_FORM_MEMORY ? pxNodes[uNode].ReadMemoryFormFromChunkStream(xStream)
                                          : pxNodes[uNode].ReadFromChunkStream(xStream);
    }
    // The tree takes ownership even after a failed read, so the single Clear below frees the array
    // on every failure from here on. Validate and PrepareStack also work on these members.
    m_pxNodes = pxNodes;
    m_uNumNodes = uNodeCount;
    m_xRootBox = xRootBox;
    if (!bRead || !Validate(uObjectCount) || !PrepareStack()) {
        Clear();
        return false;
    }
    return true;
}

bool Tavik_AABB_Tree::Validate(uint32_t uObjectCount) const {
    if (uObjectCount == 0 || uObjectCount > MAX_OBJECTS || m_uNumNodes != uObjectCount - 1) {
        return false;
    }
    if (m_uNumNodes == 0) {
        return true;
    }
    if (m_pxNodes == nullptr) {
        return false;
    }
    // Every node below the root must be referenced once, by a node with a lower index: the nodes then
    // form one tree with no cycles and no shared subtrees.
    Tavik_ResourceAllocator::PushResource(TAVIK_RESOURCE_TYPE_TEMPORARY);
    // One zeroed mark per node, set when a parent claims that node. Running out of memory here
    // gives the same false as a malformed tree.
    uint8_t* pucReferenced = new (std::nothrow) uint8_t[m_uNumNodes]();
    Tavik_ResourceAllocator::PopResource();
    if (pucReferenced == nullptr) {
        return false;
    }
    bool bValid = true;
    for (uint32_t uNode = 0; uNode < m_uNumNodes && bValid; ++uNode) {
        const Tavik_AABB_Tree_Node& xNode = m_pxNodes[uNode];
        const uint16_t auChild[2] = {xNode.m_uChildA, xNode.m_uChildB};
        const bool abLeaf[2] = {(xNode.m_ucFlags & Tavik_AABB_Tree_Node::FLAG_A_IS_LEAF) != 0,
                                (xNode.m_ucFlags & Tavik_AABB_Tree_Node::FLAG_B_IS_LEAF) != 0};
        for (int iChild = 0; iChild < 2 && bValid; ++iChild) {
            if (abLeaf[iChild]) {
                // A leaf holds an object index, so it is checked against the object count and
                // leaves no mark; the marks cover nodes alone.
                bValid = auChild[iChild] < uObjectCount;
            } else {
                // The range tests come first so that the mark is never read outside the array.
                // Requiring a higher index also keeps the root from being anyone's child.
                bValid = auChild[iChild] > uNode && auChild[iChild] < m_uNumNodes &&
                         pucReferenced[auChild[iChild]] == 0;
                if (bValid) pucReferenced[auChild[iChild]] = 1;
            }
        }
    }
    // Starts at 1 because the root has no parent. Once this passes, the leaf count fits as well:
    // four objects give three nodes with six child slots, two of which lead to nodes 1 and 2,
    // leaving four leaves.
    for (uint32_t uNode = 1; uNode < m_uNumNodes && bValid; ++uNode) {
        bValid = pucReferenced[uNode] != 0;
    }
    Tavik_ResourceAllocator::PushResource(TAVIK_RESOURCE_TYPE_TEMPORARY);
    delete[] pucReferenced;
    Tavik_ResourceAllocator::PopResource();
    return bValid;
}

bool Tavik_AABB_Tree::PrepareStack() {
    Tavik_ResourceAllocator::PushResource(TAVIK_RESOURCE_TYPE_AABB_TREE);
    delete[] m_pxStack;
    m_pxStack = nullptr;
    m_uStackSize = 0;
    // A walk holds at most one waiting sibling per level plus the two children of the node in hand,
    // so the tree's depth bounds the stack. Depths follow node order, since children that the walk
    // follows always have higher indices than their parent.
    uint32_t uMaxDepth = 0;
    bool bAllocated = true;
    if (m_uNumNodes > 0) {
        uint32_t* puDepth = new (std::nothrow) uint32_t[m_uNumNodes]();
        if (puDepth == nullptr) {
            bAllocated = false;
        } else {
            // One forward pass is enough, because a node's parents come before it and its depth is
            // final when it is reached. A chain 0, 1, 2 gets depths 0, 1 and 2.
            for (uint32_t uNode = 0; uNode < m_uNumNodes; ++uNode) {
                const Tavik_AABB_Tree_Node& xNode = m_pxNodes[uNode];
                const uint16_t auChild[2] = {xNode.m_uChildA, xNode.m_uChildB};
                const uint8_t aucLeafFlag[2] = {Tavik_AABB_Tree_Node::FLAG_A_IS_LEAF,
                                                Tavik_AABB_Tree_Node::FLAG_B_IS_LEAF};
                for (int iChild = 0; iChild < 2; ++iChild) {
                    // SetNodes does not validate, so the same index tests as in the walk are
                    // applied here: they keep the writes inside puDepth and ignore links the walk
                    // would not follow.
                    if ((xNode.m_ucFlags & aucLeafFlag[iChild]) == 0 && auChild[iChild] > uNode &&
                        auChild[iChild] < m_uNumNodes && puDepth[auChild[iChild]] < puDepth[uNode] + 1) {
                        puDepth[auChild[iChild]] = puDepth[uNode] + 1;
                    }
                }
                if (puDepth[uNode] > uMaxDepth) uMaxDepth = puDepth[uNode];
            }
            delete[] puDepth;
        }
    }
    if (bAllocated) {
        // A node at depth d is expanded with at most d siblings waiting and adds two entries, so
        // the peak is the maximum depth plus 2, with one slot to spare. A maximum depth of 2 gives
        // 5 entries.
        m_uStackSize = uMaxDepth + 3;
        m_pxStack = new (std::nothrow) StackEntry[m_uStackSize];
        bAllocated = m_pxStack != nullptr;
        if (!bAllocated) m_uStackSize = 0;
    }
    Tavik_ResourceAllocator::PopResource();
    return bAllocated;
}

bool Tavik_AABB_Tree::TestTree(const Tavik_Bounding_Box& xBox, Callback pfnCallback) {
    if (pfnCallback == nullptr) {
        return true;
    }
    // Without nodes the root box is the box of object 0, so one overlap test answers the query.
    if (m_uNumNodes == 0 || m_pxNodes == nullptr) {
        return m_xRootBox.Overlaps(xBox) ? pfnCallback(0) : true;
    }
    if (m_pxStack == nullptr) {
        return true;
    }
    uint32_t uTop = 0;
    // The root's own box is not tested against the query; the tests begin with its two children.
    m_pxStack[uTop++] = {StackEntry::KIND_TEST_NODE, 0, m_xRootBox};
    while (uTop > 0) {
        // This must be a copy: the pushes below reuse the slot just popped, while the entry's box
        // and index are still needed.
        const StackEntry xEntry = m_pxStack[--uTop];
        if (xEntry.m_eKind == StackEntry::KIND_OBJECT) {
            if (!pfnCallback(xEntry.m_uIndex)) return false;
            continue;
        }
        if (xEntry.m_eKind == StackEntry::KIND_ALL_BELOW) {
            // Passing uTop as the base protects the siblings still waiting below it. OutputAll
            // returns with its own entries used up, so this loop carries on with the same uTop.
            if (!OutputAll(xEntry.m_uIndex, uTop, pfnCallback)) return false;
            continue;
        }
        const uint32_t uNode = xEntry.m_uIndex;
        const Tavik_AABB_Tree_Node& xNode = m_pxNodes[uNode];
        Tavik_Bounding_Box axChild[2];
        xNode.GetChildBoxes(xEntry.m_xBox, axChild[0], axChild[1]);
        const uint16_t auChild[2] = {xNode.m_uChildA, xNode.m_uChildB};
        const bool abLeaf[2] = {(xNode.m_ucFlags & Tavik_AABB_Tree_Node::FLAG_A_IS_LEAF) != 0,
                                (xNode.m_ucFlags & Tavik_AABB_Tree_Node::FLAG_B_IS_LEAF) != 0};
        // Child B's work goes on first so that child A's whole subtree is done before it.
        for (int iChild = 1; iChild >= 0; --iChild) {
            if (!axChild[iChild].Overlaps(xBox)) {
                continue;
            }
            StackEntry xWork{StackEntry::KIND_OBJECT, auChild[iChild], axChild[iChild]};
            if (!abLeaf[iChild]) {
                // A child index that does not lead deeper would loop; Validate refuses such trees,
                // and the walk never follows one.
                if (auChild[iChild] <= uNode || auChild[iChild] >= m_uNumNodes) continue;
                xWork.m_eKind = BoxInside(axChild[iChild], xBox) ? StackEntry::KIND_ALL_BELOW
                                                                 : StackEntry::KIND_TEST_NODE;
            }
            // With the stack sized by PrepareStack for these nodes there is room here; the test
            // keeps a write from ever passing the end.
            if (uTop < m_uStackSize) m_pxStack[uTop++] = xWork;
        }
    }
    return true;
}

// Reports the objects under uNode, which must be a node index and not an object index, in the same
// A-before-B order as TestTree. If node 3 has object 7 as child A and node 5 as child B, object 7
// is reported first, then everything under node 5. False means a callback stopped the query, and
// TestTree passes it on.
bool Tavik_AABB_Tree::OutputAll(uint32_t uNode, uint32_t uStackBase, Callback pfnCallback) {
    // Shares the query's stack above the entries still waiting there.
    uint32_t uTop = uStackBase;
    if (uTop >= m_uStackSize) return true;
    // Goes back into the slot TestTree has just popped, so changing loops needs no extra stack
    // space.
    m_pxStack[uTop++] = {StackEntry::KIND_ALL_BELOW, uNode, {}};
    while (uTop > uStackBase) {
        const StackEntry xEntry = m_pxStack[--uTop];
        if (xEntry.m_eKind == StackEntry::KIND_OBJECT) {
            if (!pfnCallback(xEntry.m_uIndex)) return false;
            continue;
        }
        const uint32_t uCurrent = xEntry.m_uIndex;
        const Tavik_AABB_Tree_Node& xNode = m_pxNodes[uCurrent];
        const uint16_t auChild[2] = {xNode.m_uChildA, xNode.m_uChildB};
        const bool abLeaf[2] = {(xNode.m_ucFlags & Tavik_AABB_Tree_Node::FLAG_A_IS_LEAF) != 0,
                                (xNode.m_ucFlags & Tavik_AABB_Tree_Node::FLAG_B_IS_LEAF) != 0};
        for (int iChild = 1; iChild >= 0; --iChild) {
            // Only node links need this test; a leaf's value is an object number and may be lower
            // than the current node's index.
            if (!abLeaf[iChild] && (auChild[iChild] <= uCurrent || auChild[iChild] >= m_uNumNodes)) continue;
            if (uTop >= m_uStackSize) continue;
            m_pxStack[uTop++] = {abLeaf[iChild] ? StackEntry::KIND_OBJECT : StackEntry::KIND_ALL_BELOW,
                                 auChild[iChild], {}};
        }
    }
    return true;
}
