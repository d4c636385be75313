// A point where one ragdoll node rests against one level triangle. Contacts live in one block pool
// (blocks of 8, a block freed as soon as its last contact goes), so making and breaking contacts does
// not touch the general allocator except when a block is added or emptied. A node keeps its contacts
// in a doubly linked list of which it holds the head.
#pragma once

#include "engine/core/Tavik_Base.h"

#include "engine/core/Tavik_Vector_3.h"
#include "engine/physics/Tavik_Physics_Environment.h"

class Tavik_ResizingMempool;

class Tavik_Physics_Contact {
public:
    static constexpr uint32_t kContactsPerBlock = 8;

    // The empty pool (no blocks yet). Does nothing when the pool exists.
    static void Initialise();
    // Empties the pool when no contact is in use; with contacts still in use it does nothing, so no
    // node is left holding freed memory.
    static void Reset();
    // Frees every block and the pool itself.
    static void Shutdown();
    // A contact with the broken flag and both links cleared (the caller fills the rest); null when
    // the pool does not exist or memory runs out.
    static Tavik_Physics_Contact* Create();
    // Back to the pool; the caller unlinks it from its node's list first. Ignores null.
    static void Destroy(Tavik_Physics_Contact* pxContact);

    static uint32_t GetNumberInUse() { return s_uNumberInUse; }
    static uint32_t GetNumberOfBlocks();

    Tavik_Vector_3 m_xPoint;  // the node's position when the contact was made
    float m_fDepth = 0.0f;    // largest penetration along the face normal since, decayed each iteration
    uint8_t m_ucBroken = 0;
    Tavik_Physics_FaceKey m_uFaceKey = 0;
    Tavik_Physics_Contact* m_pxPrevious = nullptr;
    Tavik_Physics_Contact* m_pxNext = nullptr;

    static Tavik_ResizingMempool* s_pxContactPool;

private:
    static uint32_t s_uNumberInUse;
};
