// Builds a Tavik_AABB_Tree over n object boxes at run time: each node splits its objects at the
// midpoint of their union on the axis that keeps the two halves small and balanced. The working state
// is static, so one build runs at a time (main thread).
#pragma once

#include "engine/core/Tavik_Base.h"

#include "engine/core/Tavik_Bounding_Box.h"
#include "engine/core/Tavik_Vector_3.h"

class Tavik_AABB_Tree;

class Tavik_AABB_Tree_Creator {
public:
    // Writes the uCount object boxes and may write their centres; returns true when it wrote the
    // centres, false to let the creator use the box midpoints.
    using FillFunction = bool (*)(uint32_t uCount, Tavik_Bounding_Box* pxBoxes, Tavik_Vector_3* pxCentres);

    // The new tree (the caller owns it), or null when uCount is 0 or above 65535, fill is null or
    // memory runs out.
    static Tavik_AABB_Tree* Create(uint32_t uCount, FillFunction pfnFill);

private:
    // Sorts the objects at set positions uFirst to uLast − 1 (at least two) into node uNode: xExactBox
    // is their union and xNodeBox the box a query rebuilds for the node.
    static void SortObjectsIntoNodes(uint32_t uNode, uint32_t uFirst, uint32_t uLast, Tavik_Bounding_Box xExactBox,
                                     Tavik_Bounding_Box xNodeBox);

    static Tavik_AABB_Tree* Tree;
    static Tavik_Bounding_Box* LeafAABB;
    static Tavik_Vector_3* LeafCentre;
    static uint16_t* OldObjectSet;
    static uint16_t* NewObjectSet;
    // Per object: bit a set when its centre lies right of the split value on axis a.
    static uint8_t* ToRightBitfield;
    static uint32_t NodeIndex;
};
