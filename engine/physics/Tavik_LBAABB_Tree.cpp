/*
 * Loads an implicit box tree and walks it depth first for box and ray queries, rebuilding each
 * child box from its parent's box and six stored bytes. Data comes in through
 * ReadHeaderFromChunkStream followed by ReadNodesFromChunkStream, or is copied by SetTree; each
 * path begins with Clear. Queries decode boxes with GetChildBoxes, push internal children that
 * pass the test and report leaves by callback. Both ray queries share WalkWithRay and differ in
 * the box test they hand it. The stacks and output lists are file-wide, so nested queries need
 * different slots even when they run on different trees.
 */
#include "engine/physics/Tavik_LBAABB_Tree.h"

#include <new>

#include "engine/core/Tavik_ResourceAllocator.h"
#include "engine/resource/Tavik_Chunk_Stream.h"

namespace {

// A node's bytes are relative to its parent, so its decoded box has to travel with its index; it
// cannot be rebuilt from the index alone.
struct StackEntry {
    uint32_t m_uNode;
    Tavik_Bounding_Box m_xBox;
};

// Working storage of the two query slots. A depth-first walk of an implicit tree holds at most one
// entry per level plus one, so 32 entries serve any 32-bit node count; pushes are still checked.
StackEntry g_axStack[Tavik_LBAABB_Tree::NUM_SLOTS][Tavik_LBAABB_Tree::STACK_SIZE];
uint32_t g_auOutputList[Tavik_LBAABB_Tree::NUM_SLOTS][Tavik_LBAABB_Tree::OUTPUT_LIST_SIZE];

// Minimum above maximum on each axis, so no point lies inside and a tree with no nodes reports
// nothing.
constexpr Tavik_Bounding_Box kEmptyRootBox(1.0e30f, -1.0e30f, 1.0e30f, -1.0e30f, 1.0e30f, -1.0e30f);

// The ray against a child box: the slab test of the compact trees, with its own direction thresholds.
bool RayHitsBox(const Tavik_Vector_3& xOrigin, const Tavik_Vector_3& xDirection, float fMaxDistance,
                const Tavik_Bounding_Box& xBox, float& fEntry) {
    const Tavik_Vector_3 xMin = xBox.GetMin();
    const Tavik_Vector_3 xMax = xBox.GetMax();
    // Finds the latest entry among the axes on which the origin lies outside the box, then checks
    // that the other two coordinates are inside at that distance. From (0, 0, 0) along (1, 1, 0)
    // to a box of x 2..4, y 1..3, z 0..5, the entries are 2 on x and 1 on y; at 2 the point is (2,
    // 2, 0), a hit with entry 2.
    float fBest = -1.0f;
    int iBestAxis = -1;
    for (int iAxis = 0; iAxis < 3; ++iAxis) {
        float fAxisEntry = -1.0f;
        if (xOrigin[iAxis] < xMin[iAxis]) {
            // The ray must move towards the box on this axis. The threshold also keeps the
            // division below away from zero.
            if (!(xDirection[iAxis] > 1.0e-6f)) return false;
            fAxisEntry = (xMin[iAxis] - xOrigin[iAxis]) / xDirection[iAxis];
        } else if (xOrigin[iAxis] > xMax[iAxis]) {
            if (!(xDirection[iAxis] < -1.0e-6f)) return false;
            fAxisEntry = (xMax[iAxis] - xOrigin[iAxis]) / xDirection[iAxis];
        } else {
            continue;
        }
        if (iBestAxis < 0 || fAxisEntry > fBest) {
            fBest = fAxisEntry;
            iBestAxis = iAxis;
        }
    }
    // No axis was outside, so the origin is in the box and the entry distance is 0 whatever the
    // maximum.
    if (iBestAxis < 0) {
        fEntry = 0.0f;
        return true;
    }
    // An entry exactly at the maximum still counts as a hit.
    if (fBest > fMaxDistance) {
        return false;
    }
    // Visits the two axes other than the best one: for best axis 2 these are 0 and 1. The best
    // axis itself is skipped, as rounding could put its coordinate just off the face.
    for (int iStep = 1; iStep <= 2; ++iStep) {
        const int iAxis = (iBestAxis + iStep) % 3;
        const float fCoordinate = xOrigin[iAxis] + fBest * xDirection[iAxis];
        if (fCoordinate < xMin[iAxis] || fCoordinate > xMax[iAxis]) return false;
    }
    fEntry = fBest;
    return true;
}

// The straight-down ray (0, 1, 0) against a child box.
bool DownRayHitsBox(const Tavik_Vector_3& xOrigin, const Tavik_Vector_3& /*xDirection*/, float fMaxDistance,
                    const Tavik_Bounding_Box& xBox, float& fEntry) {
    // Y grows downwards here, so minY is the top face. With the origin at y 5 and a box of y
    // 8..10, a maximum of 2 reaches 7 and misses, while a maximum of 4 hits with entry 3.
    if (xOrigin.x < xBox.minX || xOrigin.x > xBox.maxX || xOrigin.z < xBox.minZ || xOrigin.z > xBox.maxZ ||
        xOrigin.y > xBox.maxY || xOrigin.y + fMaxDistance < xBox.minY) {
        return false;
    }
    const float fToTop = xBox.minY - xOrigin.y;
    // An origin already level with the box gives a negative distance to the top, which becomes 0.
    fEntry = fToTop > 0.0f ? fToTop : 0.0f;
    return true;
}

}  // namespace

bool Tavik_LBAABB_Tree_Double_Node::ReadFromChunkStream(Tavik_Chunk_Stream& xStream) {
    for (int8_t& cByte : m_acBytes) {
        xStream >> cByte;
    }
    return !xStream.IsInError();
}

Tavik_LBAABB_Tree::Tavik_LBAABB_Tree() : m_xRootBox(kEmptyRootBox) {}

Tavik_LBAABB_Tree::~Tavik_LBAABB_Tree() { Clear(); }

void Tavik_LBAABB_Tree::Clear() {
    if (m_pxDoubleNodes != nullptr) {
        // Nodes are released under the same resource type they were allocated with; each push
        // needs its pop.
        Tavik_ResourceAllocator::PushResource(TAVIK_RESOURCE_TYPE_MODULE);
        delete[] m_pxDoubleNodes;
        Tavik_ResourceAllocator::PopResource();
    }
    m_pxDoubleNodes = nullptr;
    m_uNumNodes = 0;
    m_xRootBox = kEmptyRootBox;
}

bool Tavik_LBAABB_Tree::ReadHeaderFromChunkStream(Tavik_Chunk_Stream& xStream, uint32_t uMaxNodes) {
    Clear();
    uint32_t uNumNodes = 0;
    Tavik_Bounding_Box xRootBox;
    // Read into locals, so a failed read or a refused count leaves the members in their cleared
    // state.
    xStream >> uNumNodes >> xRootBox;
    if (xStream.IsInError()) {
        return false;
    }
    // The node count comes from the file: it must be one the caller can use and its nodes must be in
    // the chunk, before anything is allocated.
    const uint64_t uNumDoubleNodes = (static_cast<uint64_t>(uNumNodes) + 1) / 2;
    // A count of 5 needs 3 double nodes, so at least 36 bytes must remain in the chunk. The 64-bit
    // sum keeps the largest 32-bit count from wrapping to 0.
    if (uNumNodes > uMaxNodes || uNumDoubleNodes * Tavik_LBAABB_Tree_Double_Node::BYTES > xStream.GetChunkBytesLeft()) {
        return false;
    }
    if (uNumDoubleNodes > 0) {
        Tavik_ResourceAllocator::PushResource(TAVIK_RESOURCE_TYPE_MODULE);
        m_pxDoubleNodes = new (std::nothrow) Tavik_LBAABB_Tree_Double_Node[uNumDoubleNodes];
        // The pop comes before the null check so that the failure return does not leave the type
        // pushed.
        Tavik_ResourceAllocator::PopResource();
        if (m_pxDoubleNodes == nullptr) {
            return false;
        }
    }
    // Set after the allocation has succeeded, so a nonzero count always has an array behind it.
    m_uNumNodes = uNumNodes;
    m_xRootBox = xRootBox;
    return true;
}

bool Tavik_LBAABB_Tree::ReadNodesFromChunkStream(Tavik_Chunk_Stream& xStream) {
    const uint32_t uNumDoubleNodes = GetNumDoubleNodes();
    for (uint32_t uDouble = 0; uDouble < uNumDoubleNodes; ++uDouble) {
        if (!m_pxDoubleNodes[uDouble].ReadFromChunkStream(xStream)) {
            // Some nodes may already have been filled; a half-read tree is dropped whole.
            Clear();
            return false;
        }
    }
    return true;
}

bool Tavik_LBAABB_Tree::ReadFromChunkStream(Tavik_Chunk_Stream& xStream, uint32_t uMaxNodes) {
    return ReadHeaderFromChunkStream(xStream, uMaxNodes) && ReadNodesFromChunkStream(xStream);
}

bool Tavik_LBAABB_Tree::SetTree(uint32_t uNumNodes, const Tavik_Bounding_Box& xRootBox,
                                const Tavik_LBAABB_Tree_Double_Node* pxDoubleNodes) {
    // Clear runs before the arguments are used, so neither the box nor the nodes may belong to
    // this same tree.
    Clear();
    const uint32_t uNumDoubleNodes = static_cast<uint32_t>((static_cast<uint64_t>(uNumNodes) + 1) / 2);
    if (uNumDoubleNodes > 0) {
        // A null node pointer is accepted when the count is 0, where the tree is just the root box
        // as leaf 0.
        if (pxDoubleNodes == nullptr) {
            return false;
        }
        Tavik_ResourceAllocator::PushResource(TAVIK_RESOURCE_TYPE_MODULE);
        m_pxDoubleNodes = new (std::nothrow) Tavik_LBAABB_Tree_Double_Node[uNumDoubleNodes];
        Tavik_ResourceAllocator::PopResource();
        if (m_pxDoubleNodes == nullptr) {
            return false;
        }
        for (uint32_t uDouble = 0; uDouble < uNumDoubleNodes; ++uDouble) {
            m_pxDoubleNodes[uDouble] = pxDoubleNodes[uDouble];
        }
    }
    m_uNumNodes = uNumNodes;
    m_xRootBox = xRootBox;
    return true;
}

void Tavik_LBAABB_Tree::GetChildBoxes(uint32_t uNode, const Tavik_Bounding_Box& xParent, Tavik_Bounding_Box& xChildA,
                                      Tavik_Bounding_Box& xChildB) const {
    // Node 5 lies in double node 2 at bytes 6 to 11. There is no range check: the caller must pass
    // a node below the internal-node count.
    const int8_t* pcBytes = &m_pxDoubleNodes[uNode / 2].m_acBytes[(uNode % 2) * 6];
    const Tavik_Vector_3 xMin = xParent.GetMin();
    const Tavik_Vector_3 xMax = xParent.GetMax();
    Tavik_Vector_3 axChildMin[2] = {xMin, xMin};
    Tavik_Vector_3 axChildMax[2] = {xMax, xMax};
    for (int iChild = 0; iChild < 2; ++iChild) {
        for (int iAxis = 0; iAxis < 3; ++iAxis) {
            const int8_t cValue = pcBytes[iChild * 3 + iAxis];
            const float fExtent = xMax[iAxis] - xMin[iAxis];
            // One byte moves one face per axis. For a parent spanning 0 to 254, a byte of 64
            // raises the minimum to 128 and -64 lowers the maximum to 126; 0 keeps both faces.
            if (cValue >= 0) {
                axChildMin[iChild][iAxis] = xMin[iAxis] + static_cast<float>(cValue) * fExtent / 127.0f;
            } else {
                axChildMax[iChild][iAxis] = xMax[iAxis] + static_cast<float>(cValue) * fExtent / 127.0f;
            }
        }
    }
    xChildA = Tavik_Bounding_Box(axChildMin[0], axChildMax[0]);
    xChildB = Tavik_Bounding_Box(axChildMin[1], axChildMax[1]);
}

void Tavik_LBAABB_Tree::TestTreeWithBB(const Tavik_Bounding_Box& xBox, BoxCallback pfnCallback, uint32_t uSlot) {
    if (uSlot >= NUM_SLOTS || pfnCallback == nullptr) {
        return;
    }
    // With no internal nodes the root box itself is leaf 0.
    if (m_uNumNodes == 0) {
        if (m_xRootBox.Overlaps(xBox)) pfnCallback(0);
        return;
    }
    StackEntry* pxStack = g_axStack[uSlot];
    uint32_t* puOutput = g_auOutputList[uSlot];
    uint32_t uTop = 0;
    uint32_t uOutputCount = 0;
    // Full list: hand the batch over, last added first, and start a new one.
    auto AddLeaf = [&](uint32_t uLeaf) {
        // This flush happens in the middle of the walk, so a callback that queried the same slot
        // would overwrite the live stack.
        if (uOutputCount == OUTPUT_LIST_SIZE) {
            while (uOutputCount > 0) pfnCallback(puOutput[--uOutputCount]);
        }
        puOutput[uOutputCount++] = uLeaf;
    };
    // The root goes on untested; its children are tested when it is popped.
    pxStack[uTop++] = {0, m_xRootBox};
    while (uTop > 0) {
        const StackEntry xEntry = pxStack[--uTop];
        Tavik_Bounding_Box xChildA;
        Tavik_Bounding_Box xChildB;
        GetChildBoxes(xEntry.m_uNode, xEntry.m_xBox, xChildA, xChildB);
        // Widened to 64 bits because doubling a large 32-bit node index could wrap and make a leaf
        // look like an internal node.
        const uint64_t uIndexA = 2ull * xEntry.m_uNode + 1;
        const uint64_t uIndexB = uIndexA + 1;
        // B is handled before A, so A ends on top of the stack and is walked first. With 2
        // internal nodes and every box overlapping, the list fills as 0, 2, 1 and the callbacks
        // arrive as 1, 2, 0.
        if (xChildB.Overlaps(xBox)) {
            if (uIndexB >= m_uNumNodes) {
                AddLeaf(static_cast<uint32_t>(uIndexB - m_uNumNodes));
            } else if (uTop < STACK_SIZE) {
                pxStack[uTop++] = {static_cast<uint32_t>(uIndexB), xChildB};
            }
        }
        if (xChildA.Overlaps(xBox)) {
            if (uIndexA >= m_uNumNodes) {
                AddLeaf(static_cast<uint32_t>(uIndexA - m_uNumNodes));
            } else if (uTop < STACK_SIZE) {
                pxStack[uTop++] = {static_cast<uint32_t>(uIndexA), xChildA};
            }
        }
    }
    while (uOutputCount > 0) pfnCallback(puOutput[--uOutputCount]);
}

namespace {

// The ray walk shared by the general and the straight-down query; only the child test differs.
template <typename ChildTest>
void WalkWithRay(const Tavik_LBAABB_Tree& xTree, const Tavik_Vector_3& xOrigin, const Tavik_Vector_3& xDirection,
                 float* pfMaxDistance, Tavik_LBAABB_Tree::RayCallback pfnCallback, uint32_t uSlot, ChildTest Test) {
    if (uSlot >= Tavik_LBAABB_Tree::NUM_SLOTS || pfnCallback == nullptr || pfMaxDistance == nullptr) {
        return;
    }
    const uint32_t uNumNodes = xTree.GetNumNodes();
    float fEntry = 0.0f;
    if (uNumNodes == 0) {
        if (Test(xOrigin, xDirection, *pfMaxDistance, xTree.GetRootBox(), fEntry)) pfnCallback(0, *pfMaxDistance);
        return;
    }
    StackEntry* pxStack = g_axStack[uSlot];
    uint32_t uTop = 0;
    pxStack[uTop++] = {0, xTree.GetRootBox()};
    while (uTop > 0) {
        const StackEntry xEntry = pxStack[--uTop];
        Tavik_Bounding_Box xBoxA;
        Tavik_Bounding_Box xBoxB;
        // A popped node is not retested, but its children are tested against the current maximum,
        // so a distance lowered since the push still prunes them.
        xTree.GetChildBoxes(xEntry.m_uNode, xEntry.m_xBox, xBoxA, xBoxB);
        const uint64_t uIndexA = 2ull * xEntry.m_uNode + 1;
        const uint64_t uIndexB = uIndexA + 1;
        // Whenever A is a leaf B is one too, as its index is higher. The reverse fails for the
        // node whose B index equals the count: with 2 internal nodes, the root has A as node 1 and
        // B as leaf 0.
        const bool bLeafA = uIndexA >= uNumNodes;
        const bool bLeafB = uIndexB >= uNumNodes;
        float fEntryA = 0.0f;
        float fEntryB = 0.0f;
        bool bHitA = Test(xOrigin, xDirection, *pfMaxDistance, xBoxA, fEntryA);
        bool bHitB = Test(xOrigin, xDirection, *pfMaxDistance, xBoxB, fEntryB);
        // Equal entries make this false, which puts B first; that includes an origin inside both
        // boxes.
        const bool bAFirst = bHitA && bHitB && fEntryA < fEntryB;

        if (bAFirst && bLeafA) {
            pfnCallback(static_cast<uint32_t>(uIndexA - uNumNodes), *pfMaxDistance);
            bHitA = false;
            // The callback may have lowered the maximum, so B must still start strictly nearer.
            // With B's entry at 5, lowering the maximum to 4 drops B.
            bHitB = bHitB && fEntryB < *pfMaxDistance;
        }
        if (bHitB && bLeafB) {
            pfnCallback(static_cast<uint32_t>(uIndexB - uNumNodes), *pfMaxDistance);
            bHitB = false;
            bHitA = bHitA && fEntryA < *pfMaxDistance;
        }
        if (bHitA && !bAFirst) {
            if (bLeafA) {
                pfnCallback(static_cast<uint32_t>(uIndexA - uNumNodes), *pfMaxDistance);
                // Nothing is lost by skipping the pushes: B is then a leaf as well and has already
                // been handled.
                continue;
            }
            if (uTop < Tavik_LBAABB_Tree::STACK_SIZE) pxStack[uTop++] = {static_cast<uint32_t>(uIndexA), xBoxA};
        }
        // Pushed after A when B is nearer or tied, so B is popped first.
        if (bHitB && uTop < Tavik_LBAABB_Tree::STACK_SIZE) {
            pxStack[uTop++] = {static_cast<uint32_t>(uIndexB), xBoxB};
        }
        // The nearer child goes on top, so it is taken next.
        if (bHitA && bAFirst && uTop < Tavik_LBAABB_Tree::STACK_SIZE) {
            pxStack[uTop++] = {static_cast<uint32_t>(uIndexA), xBoxA};
        }
    }
}

}  // namespace

void Tavik_LBAABB_Tree::TestTreeWithRay(const Tavik_Vector_3& xOrigin, const Tavik_Vector_3& xDirection,
                                        float* pfMaxDistance, RayCallback pfnCallback, uint32_t uSlot) {
    // An exact match selects the vertical test, which ignores the x and z of the direction. A y
    // just below 1 takes the general path.
    if (xDirection.y == 1.0f) {
        TestTreeWithRay_VertDown(xOrigin, pfMaxDistance, pfnCallback, uSlot);
        return;
    }
    WalkWithRay(*this, xOrigin, xDirection, pfMaxDistance, pfnCallback, uSlot, RayHitsBox);
}

void Tavik_LBAABB_Tree::TestTreeWithRay_VertDown(const Tavik_Vector_3& xOrigin, float* pfMaxDistance,
                                                 RayCallback pfnCallback, uint32_t uSlot) {
    // The direction is passed to satisfy the shared walk's signature; the down test does not read
    // it.
    WalkWithRay(*this, xOrigin, Tavik_Vector_3(0.0f, 1.0f, 0.0f), pfMaxDistance, pfnCallback, uSlot,
                DownRayHitsBox);
}
