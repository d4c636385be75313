/*
 * Hands out dynamic objects from one pool per kind and moves them once a frame. Update skips a
 * zero time step, builds the tree over static objects when there is none yet, moves the pushers
 * with what they carry, and then updates the dynamic objects. Initialise must run before the first
 * update because it allocates the polygon arrays. Obstacle callbacks receive just a mover and an
 * obstacle, so further data, such as a pusher's swept box, travels through static members.
 */
#include "engine/physics/Tavik_Dynamics_System.h"

#include <new>

#include "engine/core/Tavik_Timers.h"
#include "engine/physics/Tavik_AABB_Tree.h"
#include "engine/physics/Tavik_AABB_Tree_Creator.h"

float Tavik_Dynamics_System::s_fGravity = Tavik_Dynamics_System::DEFAULT_GRAVITY;
int32_t Tavik_Dynamics_System::s_aiNumberOfObjects[TAVIK_DYNAMIC_BLOCK_NUM_TYPES] = {0, 0, 0, 0};
Tavik_TrackingHandlePool<Tavik_Dynamic_DynamicObject> Tavik_Dynamics_System::s_xBlocksDynamic(BLOCK_SIZE_DYNAMIC);
Tavik_TrackingHandlePool<Tavik_Dynamic_StaticObject> Tavik_Dynamics_System::s_xBlocksStatic(BLOCK_SIZE_STATIC);
Tavik_TrackingHandlePool<Tavik_Dynamic_PusherObject> Tavik_Dynamics_System::s_xBlocksPusher(BLOCK_SIZE_PUSHER);
Tavik_TrackingHandlePool<Tavik_Dynamic_ExternalControlObject> Tavik_Dynamics_System::s_xBlocksExternalControl(
    BLOCK_SIZE_EXTERNAL_CONTROL);
Tavik_Collision_Poly* Tavik_Dynamics_System::s_pxCollisionPolysArray = nullptr;
Tavik_Collision_Poly* Tavik_Dynamics_System::s_pxInterferencePolygons = nullptr;
Tavik_AABB_Tree* Tavik_Dynamics_System::g_pxStaticObjAABBTree = nullptr;
Tavik_FindCollObjCB Tavik_Dynamics_System::g_pfnFindCollObjCB = nullptr;
Tavik_FindCollPolyCB Tavik_Dynamics_System::g_pfnFindCollPolyCB = nullptr;
Tavik_Bounding_Box Tavik_Dynamics_System::g_xPusherBoundingBox;
Tavik_Dynamic_DynamicObject* Tavik_Dynamics_System::s_pxCurrentlyUpdatingObject = nullptr;

namespace {

// Returns null when the memory cannot be had. The block is raw memory, so its elements are
// constructed in place, and it goes back through Tavik_Free rather than delete.
Tavik_Collision_Poly* AllocatePolyArray(int32_t iCount) {
    void* pMemory = Tavik_Malloc(sizeof(Tavik_Collision_Poly) * static_cast<size_t>(iCount));
    if (pMemory == nullptr) {
        return nullptr;
    }
    Tavik_Collision_Poly* pxArray = static_cast<Tavik_Collision_Poly*>(pMemory);
    for (int32_t i = 0; i < iCount; ++i) {
        new (&pxArray[i]) Tavik_Collision_Poly();
    }
    return pxArray;
}

void DestroyStaticTree() {
    // The tree creator allocates with new.
    delete Tavik_Dynamics_System::g_pxStaticObjAABBTree;
    // Nulling it also reopens the static kind, which AllocateDynamicsBlock refuses while a tree
    // exists.
    Tavik_Dynamics_System::g_pxStaticObjAABBTree = nullptr;
}

// Also forgets the candidate lists and gathered polygons, which would otherwise point into freed blocks.
void ClearPools() {
    Tavik_Dynamics_System::EmptyCandidateLists();
    Tavik_Dynamics_System::EmptyCollisionPolys();
    Tavik_Dynamics_System::s_xBlocksDynamic.Clear();
    Tavik_Dynamics_System::s_xBlocksStatic.Clear();
    Tavik_Dynamics_System::s_xBlocksPusher.Clear();
    Tavik_Dynamics_System::s_xBlocksExternalControl.Clear();
    for (int32_t& iCount : Tavik_Dynamics_System::s_aiNumberOfObjects) {
        iCount = 0;
    }
}

}  // namespace

// ---- Life cycle.

void Tavik_Dynamics_System::Initialise() {
    s_fGravity = DEFAULT_GRAVITY;
    Tavik_Free(s_pxCollisionPolysArray);
    Tavik_Free(s_pxInterferencePolygons);
    s_pxCollisionPolysArray = AllocatePolyArray(COLLISION_POLYS_CAPACITY);
    s_pxInterferencePolygons = AllocatePolyArray(INTERFERENCE_POLYS_CAPACITY);
    ClearPools();
    DestroyStaticTree();
    s_pxCurrentlyUpdatingObject = nullptr;
}

void Tavik_Dynamics_System::Shutdown() {
    Tavik_Free(s_pxCollisionPolysArray);
    Tavik_Free(s_pxInterferencePolygons);
    // The pointers must not keep their old values, since a later Initialise frees whatever they
    // hold.
    s_pxCollisionPolysArray = nullptr;
    s_pxInterferencePolygons = nullptr;
    ClearPools();
    DestroyStaticTree();
    s_pxCurrentlyUpdatingObject = nullptr;
}

// Unlike Initialise, this keeps the polygon arrays and the current gravity. Pointers that owners
// still hold no longer refer to a live object afterwards.
void Tavik_Dynamics_System::Reset() {
    ClearPools();
    DestroyStaticTree();
    s_pxCurrentlyUpdatingObject = nullptr;
}

// ---- Pools.

namespace {

template <typename T>
Tavik_Dynamic_Object* AllocateFrom(Tavik_TrackingHandlePool<T>& xPool, int32_t& iHandle) {
    iHandle = xPool.AllocateHandle();
    return iHandle < 0 ? nullptr : xPool.Lookup(iHandle);
}

}  // namespace

// Apart from the static case below, an object that already has the requested kind is left as it
// is, without a new Initialise. On a change of kind the old object is released before the new one
// is allocated, so a failed allocation leaves the caller with null. Only the kept flags carry
// over; position, orientation and shape start afresh.
void Tavik_Dynamics_System::AllocateDynamicsBlock(Tavik_Dynamic_Object*& pxObject, TAVIK_DYNAMIC_BLOCK_TYPE eKind) {
    // The set of static objects is fixed once their tree exists. The caller's pointer is nulled either
    // way, so an object it held is released rather than left in its pool with no owner.
    if (g_pxStaticObjAABBTree != nullptr && eKind == TAVIK_DYNAMIC_BLOCK_STATIC) {
        ReleaseDynamicsBlock(pxObject);
        return;
    }
    bool bReplacing = false;
    uint16_t uKeptFlags = 0;
    if (pxObject != nullptr) {
        if (pxObject->GetType() == eKind) {
            return;
        }
        bReplacing = true;
        // Read before the release, which nulls the pointer. The mask is 0x0720, so flags of 0x1324
        // keep 0x0320.
        uKeptFlags = static_cast<uint16_t>(pxObject->GetFlags() & Tavik_Dynamic_Object::FLAGS_KEPT_ON_KIND_CHANGE);
        ReleaseDynamicsBlock(pxObject);
    }

    int32_t iHandle = -1;
    Tavik_Dynamic_Object* pxNew = nullptr;
    switch (eKind) {
        case TAVIK_DYNAMIC_BLOCK_DYNAMIC:
            pxNew = AllocateFrom(s_xBlocksDynamic, iHandle);
            break;
        case TAVIK_DYNAMIC_BLOCK_STATIC:
            pxNew = AllocateFrom(s_xBlocksStatic, iHandle);
            break;
        case TAVIK_DYNAMIC_BLOCK_PUSHER:
            pxNew = AllocateFrom(s_xBlocksPusher, iHandle);
            break;
        case TAVIK_DYNAMIC_BLOCK_EXTERNAL_CONTROL:
            pxNew = AllocateFrom(s_xBlocksExternalControl, iHandle);
            break;
        default:
            pxObject = nullptr;
            return;
    }
    if (pxNew == nullptr) {
        pxObject = nullptr;
        return;
    }
    ++s_aiNumberOfObjects[eKind];
    pxNew->Initialise();
    pxNew->SetRawHandle(iHandle);
    if (bReplacing) {
        // Clearing first makes the kept bits an exact copy: one that was off on the old object
        // ends up off here too.
        pxNew->ClearFlags(Tavik_Dynamic_Object::FLAGS_KEPT_ON_KIND_CHANGE);
        pxNew->AddFlags(uKeptFlags);
    }
    pxObject = pxNew;
}

void Tavik_Dynamics_System::ReleaseDynamicsBlock(Tavik_Dynamic_Object*& pxObject) {
    if (pxObject == nullptr) {
        return;
    }
    const int32_t iRawHandle = pxObject->GetRawHandle();
    const int32_t iKind = pxObject->GetType();
    pxObject = nullptr;
    if (iRawHandle == -1) {
        // A local object that no pool handed out: nothing to give back.
        return;
    }
    // Strips the kind byte, which the pools do not use: 0x02000005 is handle 5 in the pusher pool.
    const int32_t iHandle = iRawHandle & 0x00FFFFFF;
    bool bReleased = false;
    switch (iKind) {
        case TAVIK_DYNAMIC_BLOCK_DYNAMIC:
            bReleased = s_xBlocksDynamic.ReleaseHandle(iHandle);
            break;
        case TAVIK_DYNAMIC_BLOCK_STATIC:
            bReleased = s_xBlocksStatic.ReleaseHandle(iHandle);
            break;
        case TAVIK_DYNAMIC_BLOCK_PUSHER:
            bReleased = s_xBlocksPusher.ReleaseHandle(iHandle);
            break;
        case TAVIK_DYNAMIC_BLOCK_EXTERNAL_CONTROL:
            bReleased = s_xBlocksExternalControl.ReleaseHandle(iHandle);
            break;
        default:
            break;
    }
    // A handle released twice must not lower the count again: the count would drift below the
    // number of objects really in use.
    if (!bReleased) {
        return;
    }
    --s_aiNumberOfObjects[iKind];
    // Dynamic objects that pass through the released one must forget it; if its handle were issued
    // again, they would pass through an unrelated object. Comparing the full raw handle keeps
    // equal pool handles of other kinds apart.
    s_xBlocksDynamic.ForEach([iRawHandle](Tavik_Dynamic_DynamicObject* pxOther, int32_t) {
        if (pxOther->GetHandleToIgnore() == iRawHandle) {
            pxOther->SetHandleToIgnore(-1);
        }
        return true;
    });
}

Tavik_Dynamic_Object* Tavik_Dynamics_System::GetObjectFromRawHandle(int32_t iRawHandle) {
    if (iRawHandle == -1) {
        return nullptr;
    }
    const int32_t iHandle = iRawHandle & 0x00FFFFFF;
    // The unsigned cast keeps the shift from copying a sign bit. 0x03000007 selects handle 7 of
    // the external pool, and a top byte of 4 or more gives null.
    switch ((static_cast<uint32_t>(iRawHandle) >> 24) & 0xFFu) {
        case TAVIK_DYNAMIC_BLOCK_DYNAMIC:
            return s_xBlocksDynamic.Lookup(iHandle);
        case TAVIK_DYNAMIC_BLOCK_STATIC:
            return s_xBlocksStatic.Lookup(iHandle);
        case TAVIK_DYNAMIC_BLOCK_PUSHER:
            return s_xBlocksPusher.Lookup(iHandle);
        case TAVIK_DYNAMIC_BLOCK_EXTERNAL_CONTROL:
            return s_xBlocksExternalControl.Lookup(iHandle);
        default:
            return nullptr;
    }
}

int32_t Tavik_Dynamics_System::GetNumberOfObjects(TAVIK_DYNAMIC_BLOCK_TYPE eKind) {
    return eKind >= 0 && eKind < TAVIK_DYNAMIC_BLOCK_NUM_TYPES ? s_aiNumberOfObjects[eKind] : 0;
}

// ---- Static-object tree.

bool Tavik_Dynamics_System::StaticObjectBoxFill(uint32_t uCount, Tavik_Bounding_Box* pxBoxes,
                                                Tavik_Vector_3* /*pxCentres*/) {
    // Leaves whose handle is not in use get an empty-looking box far away; the search skips them anyway.
    for (uint32_t i = 0; i < uCount; ++i) {
        pxBoxes[i] = Tavik_Bounding_Box(1.0e30f, 1.0e30f, 1.0e30f, 1.0e30f, 1.0e30f, 1.0e30f);
    }
    // Boxes are stored by pool handle, so a leaf's number is its object's handle. With handles 0
    // and 2 in use, box 1 keeps the filler.
    s_xBlocksStatic.ForEach([uCount, pxBoxes](Tavik_Dynamic_StaticObject* pxObject, int32_t iHandle) {
        if (static_cast<uint32_t>(iHandle) < uCount) {
            pxBoxes[iHandle] = pxObject->GetBoundingBox();
        }
        return true;
    });
    return false;
}

// Does nothing while a tree exists, so Update can call it each frame. The boxes are gathered once,
// at this moment, and a static object moved later does not cause a rebuild.
void Tavik_Dynamics_System::CreateStaticObjectAABBTree() {
    if (g_pxStaticObjAABBTree != nullptr || s_aiNumberOfObjects[TAVIK_DYNAMIC_BLOCK_STATIC] <= 0) {
        return;
    }
    const int32_t iLargest = s_xBlocksStatic.GetLargestHandleInUse();
    if (iLargest < 0) {
        return;
    }
    // Sized by the largest handle rather than the object count: handles 0, 1 and 6 need 7 leaves
    // for 3 objects.
    g_pxStaticObjAABBTree = Tavik_AABB_Tree_Creator::Create(static_cast<uint32_t>(iLargest) + 1u, StaticObjectBoxFill);
}

// ---- The frame.

void Tavik_Dynamics_System::Update() {
    const float fTimeStep = Tavik_Timers::s_fGameTime;
    // Pushers move by their velocity unscaled by time, so this return is what holds them still
    // while the game time step is zero.
    if (fTimeStep == 0.0f) {
        return;
    }
    CreateStaticObjectAABBTree();
    // Pushers go first, so dynamic objects meet them in their new places, and a rider already has
    // the floor contact bit that UpdateDynamicObject tests.
    if (s_aiNumberOfObjects[TAVIK_DYNAMIC_BLOCK_PUSHER] > 0) {
        UpdatePusher();
    }
    s_xBlocksDynamic.ForEach([fTimeStep](Tavik_Dynamic_DynamicObject* pxObject, int32_t) {
        if (!pxObject->IsExcludedFromMainUpdate()) {
            UpdateDynamicObject(pxObject, fTimeStep);
        }
        return true;
    });
    EmptyCandidateLists();
}

void Tavik_Dynamics_System::UpdateDynamicObject(Tavik_Dynamic_DynamicObject* pxObject, float fTimeStep) {
    if (pxObject == nullptr || pxObject->HasFlags(Tavik_Dynamic_Object::FLAG_INACTIVE)) {
        return;
    }
    Tavik_Vector_3 xImpulse = pxObject->GetLinImpulse();
    if (pxObject->HasFlags(Tavik_Dynamic_Object::FLAG_GRAVITY)) {
        // Since +y points down, gravity adds to y. The sum is stored back and builds up over the
        // frames: with gravity 10 and a step of 0.02 it grows by 0.2 each time.
        xImpulse.y += s_fGravity * fTimeStep;
        pxObject->SetLinImpulse(xImpulse);
    }

    // At rest on a floor with nothing driving it sideways: when it cannot sink a little, it is
    // supported, and stays put without a sweep this frame.
    if (pxObject->HasFlags(Tavik_Dynamic_Object::FLAG_FLOOR_CONTACT) &&
        !pxObject->HasFlags(Tavik_Dynamic_Object::FLAG_HIT_WALL)) {
        Tavik_Vector_3 xHorizontal = pxObject->GetLinVelocity();
        xHorizontal.y = 0.0f;
        // 0.001 is a squared length, so this admits sideways speeds below about 0.032. A clearly
        // negative y impulse points up, and a rising object must not be held down.
        if (xHorizontal.LengthSquared() < 0.001f && xImpulse.y > -0.0001f) {
            bool bCanSink = false;
            if (pxObject->GetCollisionObject() != nullptr) {
                Tavik_Dynamic_DynamicObject xProbe;
                // The probe is the same shape 0.03 lower. It has to pass through the object's own
                // handle, or the object itself would seem to be what supports it.
                xProbe.InitialiseProbe(pxObject->GetPosition() + Tavik_Vector_3(0.0f, 0.03f, 0.0f),
                                       pxObject->GetCollisionObject(), pxObject->GetRawHandle());
                // While the probe is tested, this names the real object behind it; the earlier
                // value is put back afterwards.
                Tavik_Dynamic_DynamicObject* pxPrevious = s_pxCurrentlyUpdatingObject;
                s_pxCurrentlyUpdatingObject = pxObject;
                bCanSink = CanPlaceBoxAt_Internal(xProbe);
                s_pxCurrentlyUpdatingObject = pxPrevious;
            }
            if (!bCanSink) {
                // Support cancels the fall gathered above. What remains is sideways impulse: below
                // a length of 0.1 the object comes to full rest, otherwise it goes on to the
                // displacement with no vertical impulse.
                xImpulse.y = 0.0f;
                pxObject->SetLinImpulse(xImpulse);
                if (xImpulse.LengthSquared() < 0.01f) {
                    pxObject->ClearFlags(Tavik_Dynamic_Object::FLAG_MOVING);
                    pxObject->SetLinVelocity(Tavik_Vector_3());
                    pxObject->SetLinImpulse(Tavik_Vector_3());
                    return;
                }
            }
        }
    }

    pxObject->SetDisplacement((pxObject->GetLinImpulse() + pxObject->GetLinVelocity()) * fTimeStep);
    DisplaceDynamicObject(pxObject);
}

void Tavik_Dynamics_System::SetFindCollisionObjCallback(Tavik_FindCollObjCB pfnCallback) {
    g_pfnFindCollObjCB = pfnCallback;
}

void Tavik_Dynamics_System::SetFindCollisionPolyCallback(Tavik_FindCollPolyCB pfnCallback) {
    g_pfnFindCollPolyCB = pfnCallback;
}

// ---- Obstacle traversals.

namespace {

// What every traversal skips: inactive objects, objects that ignore objects, the mover itself and the
// object the mover passes through.
bool IsSkippedObstacle(const Tavik_Dynamic_Object* pxMover, const Tavik_Dynamic_Object* pxOther) {
    if (pxOther == nullptr || pxOther == pxMover) {
        return true;
    }
    if (pxOther->HasFlags(Tavik_Dynamic_Object::FLAG_INACTIVE | Tavik_Dynamic_Object::FLAG_IGNORE_OBJECTS)) {
        return true;
    }
    // A mover that ignores nothing holds -1, which no object from the pools has as its raw handle.
    return pxOther->GetRawHandle() == pxMover->GetHandleToIgnore();
}

}  // namespace

// A null mover or callback gives false with nothing visited. Callbacks return true to go on to the
// next object and false to stop; a skipped object counts as true.
bool Tavik_Dynamics_System::TraverseObstaclePusher(Tavik_Dynamic_Object* pxMover, Tavik_ObstacleCallback pfnCallback) {
    if (pxMover == nullptr || pfnCallback == nullptr) {
        return false;
    }
    return s_xBlocksPusher.ForEach([pxMover, pfnCallback](Tavik_Dynamic_PusherObject* pxOther, int32_t) {
        return IsSkippedObstacle(pxMover, pxOther) || pfnCallback(pxMover, pxOther);
    });
}

bool Tavik_Dynamics_System::TraverseObstacleExternal(Tavik_Dynamic_Object* pxMover,
                                                     Tavik_ObstacleCallback pfnCallback) {
    if (pxMover == nullptr || pfnCallback == nullptr) {
        return false;
    }
    return s_xBlocksExternalControl.ForEach([pxMover, pfnCallback](Tavik_Dynamic_ExternalControlObject* pxOther,
                                                                   int32_t) {
        if (IsSkippedObstacle(pxMover, pxOther)) {
            return true;
        }
        // An obstacle that carries the bit lets a mover without it through, while an obstacle
        // without the bit blocks both sorts of mover.
        if (pxOther->HasFlags(Tavik_Dynamic_Object::FLAG_SELECTIVE_OBSTACLE) &&
            !pxMover->HasFlags(Tavik_Dynamic_Object::FLAG_SELECTIVE_OBSTACLE)) {
            return true;
        }
        return pfnCallback(pxMover, pxOther);
    });
}

bool Tavik_Dynamics_System::TraverseObstacleDynamic(Tavik_Dynamic_Object* pxMover, Tavik_ObstacleCallback pfnCallback) {
    if (pxMover == nullptr || pfnCallback == nullptr) {
        return false;
    }
    return s_xBlocksDynamic.ForEach([pxMover, pfnCallback](Tavik_Dynamic_DynamicObject* pxOther, int32_t) {
        if (IsSkippedObstacle(pxMover, pxOther)) {
            return true;
        }
        // Ignoring works in both directions: an object told to ignore the mover is no obstacle to
        // it. The test for -1 is needed for probes, whose handle would otherwise match every
        // object that ignores nothing.
        if (pxMover->GetRawHandle() != -1 && pxOther->GetHandleToIgnore() == pxMover->GetRawHandle()) {
            return true;
        }
        if (IsOtherBodyOfIgnoredObject(pxMover, *pxOther)) {
            return true;
        }
        return pfnCallback(pxMover, pxOther);
    });
}

// ---- Pushers.

namespace {

// A box's bottom is its maximum y and its top its minimum y (+y points down).
bool PusherObstacleCallback(Tavik_Dynamic_Object* pxPusher, Tavik_Dynamic_Object* pxOther) {
    const Tavik_Bounding_Box& xOther = pxOther->GetBoundingBox();
    // The second test spares riders. With the pusher's top at y 2.0, a rider whose bottom is at
    // 1.999 does not block, while an object below with its bottom at 5.0 does.
    if (xOther.Overlaps(Tavik_Dynamics_System::g_xPusherBoundingBox) &&
        xOther.maxY > pxPusher->GetBoundingBox().minY) {
        pxPusher->AddFlags(Tavik_Dynamic_Object::FLAG_COLLIDED);
        return false;
    }
    return true;
}

bool PusherPushCallback(Tavik_Dynamic_Object* pxPusher, Tavik_Dynamic_Object* pxOther) {
    const Tavik_Bounding_Box& xSwept = Tavik_Dynamics_System::g_xPusherBoundingBox;
    const Tavik_Bounding_Box& xOther = pxOther->GetBoundingBox();
    if (!xOther.Overlaps(xSwept)) {
        return true;
    }
    const Tavik_Vector_3& xVelocity = pxPusher->GetLinVelocity();
    if (xVelocity.y < 0.0f) {
        // Moving up: whatever the swept box reaches is lifted to just above the pusher's new top.
        const float fLift = (xOther.maxY - xSwept.minY) + 0.001f;
        // Up is negative y: a bottom at 3.0 against a swept top of 2.5 gives a lift of 0.501 and a
        // new bottom at 2.499.
        pxOther->MoveBy(Tavik_Vector_3(0.0f, -fLift, 0.0f));
        pxOther->AddFlags(Tavik_Dynamic_Object::FLAG_FLOOR_CONTACT);
        return true;
    }
    // Moving sideways or down: only what stands on top rides along.
    if (xOther.maxY >= pxPusher->GetBoundingBox().minY) {
        return true;
    }
    if (pxOther->GetType() != TAVIK_DYNAMIC_BLOCK_DYNAMIC) {
        pxOther->MoveBy(Tavik_Vector_3(0.0f, xVelocity.y, 0.0f));
        pxOther->AddFlags(Tavik_Dynamic_Object::FLAG_FLOOR_CONTACT);
        return true;
    }
    // A rider keeps 0.001 clear of the pusher, and stays put when the level or an object is in the way.
    const Tavik_Vector_3 xDrop(0.0f, xVelocity.y - 0.001f, 0.0f);
    Tavik_Bounding_Box xMoved = xOther;
    xMoved.Translate(xDrop);
    // The landscape search below takes no arguments, so the target box is handed over through this
    // static member and must be set first. The candidate lists are made before polygons are
    // gathered from the objects, and old polygons are dropped so that they do not count in the
    // test.
    Tavik_Dynamics_System::DynamicBoundingBox = xMoved;
    Tavik_Dynamics_System::MakeStaticObjectList(pxOther);
    Tavik_Dynamics_System::MakeExternalControlObjectList(pxOther);
    Tavik_Dynamics_System::EmptyCollisionPolys();
    Tavik_Dynamics_System::FindLandscapePolygonsInObjectsPath();
    Tavik_Dynamics_System::FindStaticObjectPolygonsInObjectsPath(pxOther);
    Tavik_Dynamics_System::FindExternalControlObjectPolygonsInObjectsPath(pxOther);
    for (int32_t i = 0; i < Tavik_Dynamics_System::s_iNumberOfCollisionPolys; ++i) {
        if (Tavik_Dynamics_System::DoesPolygonIntersectBox(&Tavik_Dynamics_System::s_pxCollisionPolysArray[i],
                                                           xMoved)) {
            // One polygon in the way is enough to leave this rider where it is; returning true
            // lets the walk go on to the others.
            return true;
        }
    }
    // A pusher sinking by 0.05 takes the rider down by 0.049.
    pxOther->MoveBy(xDrop);
    pxOther->AddFlags(Tavik_Dynamic_Object::FLAG_FLOOR_CONTACT);
    return true;
}

}  // namespace

void Tavik_Dynamics_System::UpdatePusher() {
    s_xBlocksPusher.ForEach([](Tavik_Dynamic_PusherObject* pxPusher, int32_t) {
        if (pxPusher->HasFlags(Tavik_Dynamic_Object::FLAG_INACTIVE)) {
            return true;
        }
        const Tavik_Vector_3 xVelocity = pxPusher->GetLinVelocity();
        // A pusher at rest is left out before its collided bit is cleared, so the bit still tells
        // how its last move went.
        if (xVelocity == Tavik_Vector_3()) {
            return true;
        }
        // The swept box covers start, end and the space between: a pusher from y 2.0 to 3.0 moving
        // by 0.5 sweeps 2.0 to 3.5. Two corners of the moved box suffice because the boxes are
        // axis-aligned.
        Tavik_Bounding_Box xSwept = pxPusher->GetBoundingBox();
        Tavik_Bounding_Box xMoved = xSwept;
        xMoved.Translate(xVelocity);
        xSwept.AddPoint(xMoved.GetMin());
        xSwept.AddPoint(xMoved.GetMax());
        g_xPusherBoundingBox = xSwept;
        pxPusher->ClearFlags(Tavik_Dynamic_Object::FLAG_COLLIDED);

        // The extra 0.1 above the top is for the push traversal: with the top at 2.0 the box
        // begins at 1.9, so a rider standing 0.001 clear is still found and goes down with the
        // pusher.
        if (xVelocity.y > 0.0f) {
            // Moving down: anything under it (its bottom below the pusher's top) blocks it.
            g_xPusherBoundingBox.minY -= 0.1f;
            if (TraverseObstacleDynamic(pxPusher, PusherObstacleCallback)) {
                TraverseObstacleExternal(pxPusher, PusherObstacleCallback);
            }
        }
        // A blocked pusher moves neither itself nor its riders, and tries again at the next update
        // if it still has a velocity.
        if (!pxPusher->HasFlags(Tavik_Dynamic_Object::FLAG_COLLIDED)) {
            if (TraverseObstacleDynamic(pxPusher, PusherPushCallback)) {
                TraverseObstacleExternal(pxPusher, PusherPushCallback);
            }
            pxPusher->MoveBy(xVelocity);
        }
        return true;
    });
}
