/*
 * Builds a binary box tree top-down over object boxes that a callback fills in. Create allocates
 * the tree, its nodes and scratch arrays, takes the union of the boxes as the root and hands the
 * full range to SortObjectsIntoNodes, which splits it in two, stores the child faces as bytes
 * relative to the node's box and goes on with each part. Both work on the static members, so
 * Create sets these up before the sort and clears the pointers at the end. Scratch memory goes on
 * success and failure alike.
 */
#include "engine/physics/Tavik_AABB_Tree_Creator.h"

#include <new>

#include "engine/core/Tavik_ResourceAllocator.h"
#include "engine/physics/Tavik_AABB_Tree.h"

Tavik_AABB_Tree* Tavik_AABB_Tree_Creator::Tree = nullptr;
Tavik_Bounding_Box* Tavik_AABB_Tree_Creator::LeafAABB = nullptr;
Tavik_Vector_3* Tavik_AABB_Tree_Creator::LeafCentre = nullptr;
uint16_t* Tavik_AABB_Tree_Creator::OldObjectSet = nullptr;
uint16_t* Tavik_AABB_Tree_Creator::NewObjectSet = nullptr;
uint8_t* Tavik_AABB_Tree_Creator::ToRightBitfield = nullptr;
// The highest node index handed out so far; the next node takes the value after it.
uint32_t Tavik_AABB_Tree_Creator::NodeIndex = 0;

namespace {

// Copies coordinates without arithmetic, so a union's face exactly equals that face of one of its
// boxes; the face ownership tests in SortObjectsIntoNodes compare with != and rely on this.
void AddBox(Tavik_Bounding_Box& xUnion, const Tavik_Bounding_Box& xBox) {
    if (xBox.minX < xUnion.minX) xUnion.minX = xBox.minX;
    if (xBox.maxX > xUnion.maxX) xUnion.maxX = xBox.maxX;
    if (xBox.minY < xUnion.minY) xUnion.minY = xBox.minY;
    if (xBox.maxY > xUnion.maxY) xUnion.maxY = xBox.maxY;
    if (xBox.minZ < xUnion.minZ) xUnion.minZ = xBox.minZ;
    if (xBox.maxZ > xUnion.maxZ) xUnion.maxZ = xBox.maxZ;
}

float Volume(const Tavik_Bounding_Box& xBox) {
    const Tavik_Vector_3 xSize = xBox.GetSize();
    return xSize.x * xSize.y * xSize.z;
}

// The stored byte for a face moved inward by fInward within an extent: truncated, so the rebuilt face
// lies towards the parent's face and the rebuilt child box still holds the child's objects.
uint8_t EncodeFace(float fInward, float fExtent) {
    // A flat box has no extent to divide by; the huge divisor brings any ordinary distance down to
    // byte 0, the parent's own face.
    const float fDivisor = fExtent > 0.0f ? fExtent : 1.0e10f;
    const float fValue = 128.0f * fInward / fDivisor;
    // Written as a negated test so that a NaN also gives 0 instead of reaching the cast, where it
    // would be undefined.
    if (!(fValue > 0.0f)) return 0;
    if (fValue >= 128.0f) return 128;
    return static_cast<uint8_t>(fValue);
}

}  // namespace

Tavik_AABB_Tree* Tavik_AABB_Tree_Creator::Create(uint32_t uCount, FillFunction pfnFill) {
    if (uCount == 0 || uCount > Tavik_AABB_Tree::MAX_OBJECTS || pfnFill == nullptr) {
        return nullptr;
    }
    Tavik_ResourceAllocator::PushResource(TAVIK_RESOURCE_TYPE_AABB_TREE);
    Tree = new (std::nothrow) Tavik_AABB_Tree;
    Tavik_AABB_Tree_Node* pxNodes = nullptr;
    if (Tree != nullptr && uCount >= 2) {
        // A binary tree with n leaves has n - 1 inner nodes, so 5 objects need 4; a single object
        // needs none and is held by the root box alone.
        pxNodes = new (std::nothrow) Tavik_AABB_Tree_Node[uCount - 1];
    }
    LeafAABB = new (std::nothrow) Tavik_Bounding_Box[uCount];
    LeafCentre = new (std::nothrow) Tavik_Vector_3[uCount];
    OldObjectSet = new (std::nothrow) uint16_t[uCount];
    NewObjectSet = new (std::nothrow) uint16_t[uCount];
    ToRightBitfield = new (std::nothrow) uint8_t[uCount];
    Tavik_ResourceAllocator::PopResource();

    Tavik_AABB_Tree* pxResult = nullptr;
    if (Tree != nullptr && (uCount < 2 || pxNodes != nullptr) && LeafAABB != nullptr && LeafCentre != nullptr &&
        OldObjectSet != nullptr && NewObjectSet != nullptr && ToRightBitfield != nullptr) {
        if (!pfnFill(uCount, LeafAABB, LeafCentre)) {
            for (uint32_t uObject = 0; uObject < uCount; ++uObject) {
                LeafCentre[uObject] = LeafAABB[uObject].GetCentre();
            }
        }
        Tree->m_pxNodes = pxNodes;
        Tree->m_uNumNodes = uCount - 1;
        // The tree holds the array now; clearing the local keeps the delete[] below from freeing
        // it under the tree.
        pxNodes = nullptr;
        if (uCount == 1) {
            Tree->m_xRootBox = LeafAABB[0];
        } else {
            Tavik_Bounding_Box xRoot = LeafAABB[0];
            for (uint32_t uObject = 0; uObject < uCount; ++uObject) {
                AddBox(xRoot, LeafAABB[uObject]);
                OldObjectSet[uObject] = static_cast<uint16_t>(uObject);
            }
            Tree->m_xRootBox = xRoot;
            NodeIndex = 0;
            SortObjectsIntoNodes(0, 0, uCount, xRoot, xRoot);
        }
        if (Tree->PrepareStack()) {
            pxResult = Tree;
            // Clearing Tree keeps the finished tree out of the cleanup below; when PrepareStack
            // fails it stays set and is deleted there.
            Tree = nullptr;
        }
    }

    Tavik_ResourceAllocator::PushResource(TAVIK_RESOURCE_TYPE_AABB_TREE);
    // Deleting a null pointer does nothing, so the same cleanup serves success and every
    // allocation failure.
    delete Tree;
    delete[] pxNodes;
    delete[] LeafAABB;
    delete[] LeafCentre;
    delete[] OldObjectSet;
    delete[] NewObjectSet;
    delete[] ToRightBitfield;
    Tavik_ResourceAllocator::PopResource();
    Tree = nullptr;
    LeafAABB = nullptr;
    LeafCentre = nullptr;
    OldObjectSet = nullptr;
    NewObjectSet = nullptr;
    ToRightBitfield = nullptr;
    return pxResult;
}

void Tavik_AABB_Tree_Creator::SortObjectsIntoNodes(uint32_t uNode, uint32_t uFirst, uint32_t uLast,
                                                   Tavik_Bounding_Box xExactBox, Tavik_Bounding_Box xNodeBox) {
    // Child A is built by recursion and child B by going round the loop again: B's node index is only
    // taken once A's subtree is numbered (depth-first numbering), and the long chains that a degenerate
    // split makes run down B without growing the program's stack.
    for (;;) {
        // The node array keeps its size during the build, so this reference stays good across the
        // recursive call below.
        Tavik_AABB_Tree_Node& xNode = Tree->m_pxNodes[uNode];

        uint32_t auLeftCount[3] = {0, 0, 0};
        uint32_t auRightCount[3] = {0, 0, 0};
        Tavik_Bounding_Box axLeftBox[3];
        Tavik_Bounding_Box axRightBox[3];
        float afCost[3];
        for (int iAxis = 0; iAxis < 3; ++iAxis) {
            axLeftBox[iAxis].SetEmpty();
            axRightBox[iAxis].SetEmpty();
        }
        const Tavik_Vector_3 xSplit = xExactBox.GetCentre();
        for (uint32_t uPosition = uFirst; uPosition < uLast; ++uPosition) {
            const uint16_t uObject = OldObjectSet[uPosition];
            uint8_t ucBits = 0;
            for (int iAxis = 0; iAxis < 3; ++iAxis) {
                if (LeafCentre[uObject][iAxis] > xSplit[iAxis]) {
                    ucBits = static_cast<uint8_t>(ucBits | (1u << iAxis));
                    ++auRightCount[iAxis];
                    AddBox(axRightBox[iAxis], LeafAABB[uObject]);
                } else {
                    ++auLeftCount[iAxis];
                    AddBox(axLeftBox[iAxis], LeafAABB[uObject]);
                }
            }
            ToRightBitfield[uObject] = ucBits;
        }
        for (int iAxis = 0; iAxis < 3; ++iAxis) {
            const float fLeft = static_cast<float>(auLeftCount[iAxis]);
            const float fRight = static_cast<float>(auRightCount[iAxis]);
            // The squared counts favour an even split: 10 objects parted 5 and 5 cost 5000, parted
            // 9 and 1 cost 8200, so the uneven split wins only if its boxes are over 3200 smaller
            // in total volume. A side without objects has no box to measure and adds nothing.
            afCost[iAxis] = 100.0f * (fLeft * fLeft + fRight * fRight) +
                            (auLeftCount[iAxis] > 0 ? Volume(axLeftBox[iAxis]) : 0.0f) +
                            (auRightCount[iAxis] > 0 ? Volume(axRightBox[iAxis]) : 0.0f);
        }
        int iAxis = 0;
        // Equal costs go to the later axis, so three equal costs pick axis 2.
        if (afCost[0] < afCost[1]) {
            iAxis = afCost[0] < afCost[2] ? 0 : 2;
        } else {
            iAxis = afCost[1] < afCost[2] ? 1 : 2;
        }

        uint32_t uLeftCount = auLeftCount[iAxis];
        Tavik_Bounding_Box xLeftBox = axLeftBox[iAxis];
        Tavik_Bounding_Box xRightBox = axRightBox[iAxis];
        if (auLeftCount[iAxis] == 0 || auRightCount[iAxis] == 0) {
            // Every centre on one side (identical centres, for one): split off the first object.
            uLeftCount = 1;
            xLeftBox = LeafAABB[OldObjectSet[uFirst]];
            // The range holds at least two objects, so this one exists. The first object already
            // stands at uFirst, so nothing is reordered.
            xRightBox = LeafAABB[OldObjectSet[uFirst + 1]];
            for (uint32_t uPosition = uFirst + 2; uPosition < uLast; ++uPosition) {
                AddBox(xRightBox, LeafAABB[OldObjectSet[uPosition]]);
            }
        } else {
            // Left objects from the front in order, right ones from the back in reverse order.
            uint32_t uFront = uFirst;
            uint32_t uBack = uLast;
            const uint8_t ucAxisBit = static_cast<uint8_t>(1u << iAxis);
            // Objects 4, 7, 2, 9 with 7 and 9 on the right become 4, 2, 9, 7. uFront and uBack
            // meet once every object is placed.
            for (uint32_t uPosition = uFirst; uPosition < uLast; ++uPosition) {
                const uint16_t uObject = OldObjectSet[uPosition];
                if ((ToRightBitfield[uObject] & ucAxisBit) != 0) {
                    NewObjectSet[--uBack] = uObject;
                } else {
                    NewObjectSet[uFront++] = uObject;
                }
            }
            for (uint32_t uPosition = uFirst; uPosition < uLast; ++uPosition) {
                OldObjectSet[uPosition] = NewObjectSet[uPosition];
            }
        }
        const uint32_t uRightCount = (uLast - uFirst) - uLeftCount;

        // Each face goes to the child whose exact box has moved off the node's exact face.
        xNode = Tavik_AABB_Tree_Node();
        const Tavik_Vector_3 xExactMin = xExactBox.GetMin();
        const Tavik_Vector_3 xExactMax = xExactBox.GetMax();
        const Tavik_Vector_3 xNodeMin = xNodeBox.GetMin();
        const Tavik_Vector_3 xNodeMax = xNodeBox.GetMax();
        const Tavik_Vector_3 xLeftMin = xLeftBox.GetMin();
        const Tavik_Vector_3 xLeftMax = xLeftBox.GetMax();
        const Tavik_Vector_3 xRightMin = xRightBox.GetMin();
        const Tavik_Vector_3 xRightMax = xRightBox.GetMax();
        static constexpr uint8_t kLowFlags[3] = {Tavik_AABB_Tree_Node::FLAG_LOW_X, Tavik_AABB_Tree_Node::FLAG_LOW_Y,
                                                 Tavik_AABB_Tree_Node::FLAG_LOW_Z};
        static constexpr uint8_t kHighFlags[3] = {Tavik_AABB_Tree_Node::FLAG_HIGH_X,
                                                  Tavik_AABB_Tree_Node::FLAG_HIGH_Y,
                                                  Tavik_AABB_Tree_Node::FLAG_HIGH_Z};
        for (int iFaceAxis = 0; iFaceAxis < 3; ++iFaceAxis) {
            const float fExtent = xNodeMax[iFaceAxis] - xNodeMin[iFaceAxis];
            // The node's exact box is the union of both children, so at least one of them touches
            // each exact face and one flag with one byte is enough. With a node from 0 to 10, left
            // 0 to 4 and right 3 to 10, the right child owns the low face and the left child the
            // high face.
            const bool bLeftOwnsLow = xLeftMin[iFaceAxis] != xExactMin[iFaceAxis];
            const float fOwnerLow = bLeftOwnsLow ? xLeftMin[iFaceAxis] : xRightMin[iFaceAxis];
            if (bLeftOwnsLow) xNode.m_ucFlags = static_cast<uint8_t>(xNode.m_ucFlags | kLowFlags[iFaceAxis]);
            // Distances count from the node's rebuilt box, since that is what a query has at hand.
            // In the same example 3 of 10 gives 38.4, stored as 38, which rebuilds to 2.96875,
            // just below 3; the high face moves by 6, stored as 76, and rebuilds to 4.0625, just
            // above 4.
            xNode.m_aucLow[iFaceAxis] = EncodeFace(fOwnerLow - xNodeMin[iFaceAxis], fExtent);

            const bool bLeftOwnsHigh = xLeftMax[iFaceAxis] != xExactMax[iFaceAxis];
            const float fOwnerHigh = bLeftOwnsHigh ? xLeftMax[iFaceAxis] : xRightMax[iFaceAxis];
            if (bLeftOwnsHigh) xNode.m_ucFlags = static_cast<uint8_t>(xNode.m_ucFlags | kHighFlags[iFaceAxis]);
            xNode.m_aucHigh[iFaceAxis] = EncodeFace(xNodeMax[iFaceAxis] - fOwnerHigh, fExtent);

            // Rounding in the rebuild may still push a face past the objects; step it back until the
            // rebuilt face holds them.
            while (xNode.m_aucLow[iFaceAxis] > 0 &&
                   xNodeMin[iFaceAxis] + static_cast<float>(xNode.m_aucLow[iFaceAxis]) * fExtent / 128.0f > fOwnerLow) {
                --xNode.m_aucLow[iFaceAxis];
            }
            while (xNode.m_aucHigh[iFaceAxis] > 0 &&
                   xNodeMax[iFaceAxis] - static_cast<float>(xNode.m_aucHigh[iFaceAxis]) * fExtent / 128.0f <
                       fOwnerHigh) {
                --xNode.m_aucHigh[iFaceAxis];
            }
        }
        Tavik_Bounding_Box xChildBoxA;
        Tavik_Bounding_Box xChildBoxB;
        // Needs all six faces and their flags in place. The children are built against these
        // rounded boxes, so their own bytes count from the same faces a query reaches on its way
        // down.
        xNode.GetChildBoxes(xNodeBox, xChildBoxA, xChildBoxB);

        const uint32_t uMiddle = uFirst + uLeftCount;
        if (uLeftCount == 1) {
            xNode.m_ucFlags = static_cast<uint8_t>(xNode.m_ucFlags | Tavik_AABB_Tree_Node::FLAG_A_IS_LEAF);
            // A leaf child stores the object's index in the field that otherwise holds a node
            // index; the flag tells the two apart.
            xNode.m_uChildA = OldObjectSet[uFirst];
        } else {
            xNode.m_uChildA = static_cast<uint16_t>(++NodeIndex);
            SortObjectsIntoNodes(xNode.m_uChildA, uFirst, uMiddle, xLeftBox, xChildBoxA);
        }
        if (uRightCount == 1) {
            xNode.m_ucFlags = static_cast<uint8_t>(xNode.m_ucFlags | Tavik_AABB_Tree_Node::FLAG_B_IS_LEAF);
            xNode.m_uChildB = OldObjectSet[uLast - 1];
            return;
        }
        xNode.m_uChildB = static_cast<uint16_t>(++NodeIndex);
        uNode = xNode.m_uChildB;
        uFirst = uMiddle;
        // The exact box drives the split and the ownership tests, the rebuilt box the encoding, so
        // both must move on together.
        xExactBox = xRightBox;
        xNodeBox = xChildBoxB;
    }
}
