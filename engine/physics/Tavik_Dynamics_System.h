// Owns every dynamic object: one pool per kind, and once per frame moves the world: pushers push and
// carry what touches them, then gravity acts on every dynamic object and each is swept along its
// velocity and impulse against the level and the other objects. Placement and floor queries answer
// questions about space with the same machinery. Motion is kinematic sweeping with sliding and
// bouncing; there is no rigid-body simulation here.
//
// The working state lives in statics, so one sweep or query runs at a time (main thread), and none may
// start from inside another's callbacks.
#pragma once

#include "engine/core/Tavik_Base.h"

#include "engine/core/Tavik_Bounding_Box.h"
#include "engine/core/Tavik_TrackingHandlePool.h"
#include "engine/core/Tavik_Vector_3.h"
#include "engine/physics/Tavik_Collision_Object.h"
#include "engine/physics/Tavik_Dynamic_Object.h"

class Tavik_AABB_Tree;
class Tavik_CollisionMesh;
class Tavik_Module_Handler;

// Replace the candidate gathering of a sweep while set (the independent system's frame).
using Tavik_FindCollObjCB = void (*)(const Tavik_Dynamic_DynamicObject* pxMover, const Tavik_Bounding_Box& xBox);
// Replace the polygon gathering of a sweep while set: writes up to uCapacity polygons, returns how many.
using Tavik_FindCollPolyCB = uint32_t (*)(const Tavik_Dynamic_DynamicObject* pxMover, const Tavik_Bounding_Box& xBox,
                                          Tavik_Collision_Poly* pxArray, uint32_t uCapacity);
// An obstacle traversal's callback; false stops the traversal.
using Tavik_ObstacleCallback = bool (*)(Tavik_Dynamic_Object* pxMover, Tavik_Dynamic_Object* pxOther);

class Tavik_Dynamics_System {
public:
    static constexpr int32_t BLOCK_SIZE_DYNAMIC = 64;
    static constexpr int32_t BLOCK_SIZE_STATIC = 64;
    static constexpr int32_t BLOCK_SIZE_PUSHER = 4;
    static constexpr int32_t BLOCK_SIZE_EXTERNAL_CONTROL = 64;
    static constexpr int32_t COLLISION_POLYS_CAPACITY = 2000;
    static constexpr int32_t INTERFERENCE_POLYS_CAPACITY = 1000;
    static constexpr int32_t CANDIDATE_LIST_CAPACITY = 32;
    // The gathering of a query with no current object leaves these level polygons out.
    static constexpr uint16_t DEFAULT_IGNORE_POLY_FLAGS = 0x0004u;
    static constexpr float DEFAULT_GRAVITY = 10.0f;

    // ---- Life cycle and the frame.

    // Gravity 10, the two polygon arrays, empty pools and zero counts.
    static void Initialise();
    // Frees the polygon arrays and every pool block.
    static void Shutdown();
    // Between levels: frees every pool block, zeroes the counts and drops the static-object tree.
    // Pointers to objects handed out before are dangling afterwards.
    static void Reset();
    // Once per frame of play; does nothing when the frame's game time step is exactly 0.
    static void Update();

    // ---- Pools.

    // Gives the caller an initialised object of the kind. An object the caller already holds is kept
    // when it is of that kind, else released (its bits 0x0020, 0x0100, 0x0200 and 0x0400 carry over
    // to the new one). Null on failure, and for static objects once the static-object tree exists.
    static void AllocateDynamicsBlock(Tavik_Dynamic_Object*& pxObject, TAVIK_DYNAMIC_BLOCK_TYPE eKind);
    // Returns the object to its pool and nulls the caller's pointer; null is ignored. Every dynamic
    // object that was ignoring it stops doing so.
    static void ReleaseDynamicsBlock(Tavik_Dynamic_Object*& pxObject);
    // The object in use under a raw handle (kind in the top byte), or null.
    static Tavik_Dynamic_Object* GetObjectFromRawHandle(int32_t iRawHandle);
    // Objects of a kind handed out and not released.
    static int32_t GetNumberOfObjects(TAVIK_DYNAMIC_BLOCK_TYPE eKind);

    // ---- Per-object step, pushers and traversals.

    // Gravity, the rest test and the displacement for one object, whatever its 0x0010 bit.
    static void UpdateDynamicObject(Tavik_Dynamic_DynamicObject* pxObject, float fTimeStep);
    // Moves every active pusher by its velocity, pushing and carrying what touches it.
    static void UpdatePusher();
    static void SetFindCollisionObjCallback(Tavik_FindCollObjCB pfnCallback);
    static void SetFindCollisionPolyCallback(Tavik_FindCollPolyCB pfnCallback);
    // Call back every object of the kind that can be an obstacle for the mover: not inactive, not
    // ignoring objects, not the mover, not the mover's handle to ignore (external: not selective unless
    // the mover is; dynamic: not ignoring the mover). False as soon as a callback returns false, and
    // for a null mover.
    static bool TraverseObstaclePusher(Tavik_Dynamic_Object* pxMover, Tavik_ObstacleCallback pfnCallback);
    static bool TraverseObstacleExternal(Tavik_Dynamic_Object* pxMover, Tavik_ObstacleCallback pfnCallback);
    static bool TraverseObstacleDynamic(Tavik_Dynamic_Object* pxMover, Tavik_ObstacleCallback pfnCallback);
    // Builds the tree over the static objects when there is none and at least one static object.
    static void CreateStaticObjectAABBTree();

    // ---- Placement and floor queries.

    // Whether the shape's box at the position touches nothing (the handle's object is passed through).
    static bool CanPlaceBoxAt(const Tavik_Vector_3& xPosition, const Tavik_Collision_Object& xShape,
                              int32_t iHandleToIgnore);
    static bool CanPlaceBoxAt_Internal(Tavik_Dynamic_DynamicObject& xObject);
    // Whether the object would fit at the position with the shape; the object is left as it was.
    static bool CanPlaceDynamicObjectAt(Tavik_Dynamic_Object* pxObject, const Tavik_Vector_3& xPosition,
                                        const Tavik_Collision_Object& xShape);
    // Whether a floor polygon (normal y below fMaximumNormalY) lies at most fDepth below the position,
    // under the footprint's x/z extent (±0.25 without one).
    static bool FindFloorPolysBelowPosition(const Tavik_Vector_3& xPosition, float fDepth, float fMaximumNormalY,
                                            const Tavik_Collision_Object* pxFootprint);
    // The level polygons in the box, gathered into s_pxCollisionPolysArray; returns the count. The first
    // leaves out polygon flags 0x0002 and 0x0004, the second 0x0002 only.
    static int32_t FindVisibleCollisionPolysInBoundingBox(const Tavik_Bounding_Box& xBox);
    static int32_t FindVisiblePolysInBoundingBox(const Tavik_Bounding_Box& xBox);
    // The flatter launch elevation (radians, upward positive) to reach a point fDistance away
    // horizontally and fHeight below (+y is down) at fSpeed under s_fGravity; false when out of reach,
    // or when the distance or speed leaves no defined answer.
    static bool GetRequiredElevation(float& fAngle, float fDistance, float fHeight, float fSpeed);

    // ---- State.

    static float s_fGravity;
    static int32_t s_aiNumberOfObjects[TAVIK_DYNAMIC_BLOCK_NUM_TYPES];
    static Tavik_TrackingHandlePool<Tavik_Dynamic_DynamicObject> s_xBlocksDynamic;
    static Tavik_TrackingHandlePool<Tavik_Dynamic_StaticObject> s_xBlocksStatic;
    static Tavik_TrackingHandlePool<Tavik_Dynamic_PusherObject> s_xBlocksPusher;
    static Tavik_TrackingHandlePool<Tavik_Dynamic_ExternalControlObject> s_xBlocksExternalControl;
    // COLLISION_POLYS_CAPACITY and INTERFERENCE_POLYS_CAPACITY records; null before Initialise.
    static Tavik_Collision_Poly* s_pxCollisionPolysArray;
    static Tavik_Collision_Poly* s_pxInterferencePolygons;
    // Leaves are static pool handles; null until built, and after Reset.
    static Tavik_AABB_Tree* g_pxStaticObjAABBTree;
    static Tavik_FindCollObjCB g_pfnFindCollObjCB;
    static Tavik_FindCollPolyCB g_pfnFindCollPolyCB;
    // The swept box of the pusher being updated.
    static Tavik_Bounding_Box g_xPusherBoundingBox;
    // The object whose displacement (or query) is in progress; its ignore mask filters level polygons.
    static Tavik_Dynamic_DynamicObject* s_pxCurrentlyUpdatingObject;

    // ======================================================================================
    // Sweeping and polygon gathering
    // ======================================================================================

    // ---- Sweep working state (one sweep at a time).
    // The box for which candidates and polygons are gathered.
    static Tavik_Bounding_Box DynamicBoundingBox;
    static Tavik_Vector_3 s_xDirectionOfTravel;
    static Tavik_Vector_3 s_xOngoingCollisionNormal;
    static float s_fDistanceToStepUp;
    // The lift given to a stepper before it moves.
    static constexpr float s_fBumpSmoothing = 0.02f;
    static Tavik_Vector_3 s_xParticlesLastObstacleNormal;

    // ---- Sweeps.
    // Moves the object by its stored displacement.
    static void DisplaceDynamicObject(Tavik_Dynamic_DynamicObject* pxObject);
    // One sweep step of the remaining displacement against the polygons gathered last; true when it
    // ended in contact. Other kinds return false; the last two arguments have no effect.
    static bool MoveObject(Tavik_Dynamic_Object* pxObject, unsigned short uUnused = 0, bool* pbUnused = nullptr);
    // Tests the step held in s_fDistanceToStepUp and performs it when free.
    static bool SteppingUpIsValid(Tavik_Dynamic_DynamicObject* pxObject);
    static void MoveExternalObject(Tavik_Dynamic_Object* pxObject, const Tavik_Vector_3& xDisplacement,
                                   bool bClearImpulse);
    static void MoveCollisionObject(const Tavik_Collision_Object& xShape, const Tavik_Vector_3& xStart,
                                    const Tavik_Vector_3& xDisplacement, Tavik_Vector_3& xResult,
                                    int32_t iHandleToIgnore);
    static bool MoveParticle(Tavik_Vector_3& xPosition, Tavik_Vector_3& xVelocity, float fElasticity);
    static void MoveShard(Tavik_Vector_3& xPosition, Tavik_Vector_3& xVelocity, float fTimeStep, float fElasticity);

    // ---- Gathered polygons, interference list and candidate lists.
    static Tavik_Collision_Poly* s_pxCollisionPolysPtr;
    static int32_t s_iNumberOfCollisionPolys;
    static int32_t s_iFirstLandscapeCollisionPoly;
    static int32_t s_iNumberOfLandscapeCollisionPolys;
    static int32_t s_iNumberOfInterferencePolygons;
    static bool s_bLandscapeInterference;
    static Tavik_Dynamic_Object* g_apxStaticList[CANDIDATE_LIST_CAPACITY];
    static int32_t s_iNumberInStaticList;
    static Tavik_Dynamic_Object* g_apxExternalControlList[CANDIDATE_LIST_CAPACITY];
    static int32_t s_iNumberInExternalControlList;
    static const Tavik_Dynamic_Object* g_pxDynObjForStaticObjTest;
    static uint16_t g_usIgnorePolyFlags;
    static const Tavik_CollisionMesh* g_pxCMesh;
    static Tavik_Vector_3 g_xPosition;
    static Tavik_Vector_3 s_axCallbackVertex[4];
    // The level whose polygons are gathered: the module system's handler. A benchmark points it at a
    // level of its own so that it leaves the game's level alone; null gathers no level polygons.
    static Tavik_Module_Handler* s_pxLevelModuleHandler;

    // ---- Gathering steps. Each works on DynamicBoundingBox.
    // DynamicBoundingBox = the object's box extended along its displacement.
    static void MakeDynamicBoundingBoxForObject(const Tavik_Dynamic_Object* pxObject);
    // The two candidate lists for a mover (a null mover leaves them empty). These never consult the
    // find-object callback; FindCollisionCandidates does.
    static void MakeStaticObjectList(const Tavik_Dynamic_Object* pxMover);
    static void MakeExternalControlObjectList(Tavik_Dynamic_Object* pxMover);
    // The candidate gathering of a sweep: the find-object callback when set, else both lists.
    static void FindCollisionCandidates(Tavik_Dynamic_DynamicObject* pxMover);
    // Empties both candidate lists.
    static void EmptyCandidateLists();
    // Empties the gathered-polygon array (count, landscape range, write position).
    static void EmptyCollisionPolys();
    // The whole polygon gathering of a sweep for the mover: empties the array, then the find-polygon
    // callback when set, else level, listed statics, pushers, and (unless the mover ignores objects)
    // listed externals and other dynamic objects.
    static void FindCollisionPolygons(Tavik_Dynamic_DynamicObject* pxMover);
    // Appends the level polygons leaving out uIgnorePolyFlags (never consults the find callbacks);
    // records the landscape range. Modules without a collision mesh are skipped.
    static void FindLandscapePolygons(uint16_t uIgnorePolyFlags);
    // FindLandscapePolygons with the current object's ignore mask (0x0004 without one).
    static void FindLandscapePolygonsInObjectsPath();
    // These append whatever the mover's 0x0100; the caller decides whether to run them.
    static void FindStaticObjectPolygonsInObjectsPath(const Tavik_Dynamic_Object* pxMover);
    static void FindExternalControlObjectPolygonsInObjectsPath(const Tavik_Dynamic_Object* pxMover);
    static void FindDynamicObjectPolygonsInObjectsPath(const Tavik_Dynamic_Object* pxMover);
    // Whether xOther is the other body of the object the mover ignores: a character's client and
    // server bodies ignore each other and stand in one place, so what ignores the one (a placement
    // probe, the character's own grenade) must not meet the other. Two objects that merely ignore the
    // same third one (two grenades of one thrower) are no such pair and still block each other.
    static bool IsOtherBodyOfIgnoredObject(const Tavik_Dynamic_Object* pxMover, const Tavik_Dynamic_Object& xOther);
    // Every pusher in use whose box overlaps, whatever its flags: its box faces, unrotated.
    static void FindPusherObjectPolygonsInObjectsPath();

    // ---- Interference and box-triangle tests.
    // The number of gathered polygons that the object's box, moved by displacement × t, touches; fills
    // the interference list.
    static int32_t InterferenceAt(float fT, Tavik_Dynamic_DynamicObject* pxObject);
    // 0 no contact, 1 a vertex inside the box, 2 undecided (run the complex tests).
    static int32_t DoesTriangleIntersectNRBB(const Tavik_Collision_Poly* pxPoly, const Tavik_Bounding_Box& xBox);
    static bool DoesPolygonIntersectNRBB_ComplexTests(const Tavik_Collision_Poly* pxPoly,
                                                      const Tavik_Bounding_Box& xBox);
    // Both of the above together: whether the triangle touches the box (boundaries count).
    static bool DoesPolygonIntersectBox(const Tavik_Collision_Poly* pxPoly, const Tavik_Bounding_Box& xBox);

    // ---- Callbacks of the list building and of the level gathering.
    // Signatures match Tavik_AABB_Tree::Callback and the module handler's callbacks.
    static bool StaticObjectAABBTreeCallback(uint32_t uHandle);
    static bool ExternalControlObjectListCallback(Tavik_Dynamic_Object* pxMover, Tavik_Dynamic_Object* pxOther);
    static void ModuleCallback(uint32_t uModule);
    static void Callback(uint32_t uPolygon);

    // ======================================================================================
    // End of sweeping and polygon gathering
    // ======================================================================================

private:
    static bool StaticObjectBoxFill(uint32_t uCount, Tavik_Bounding_Box* pxBoxes, Tavik_Vector_3* pxCentres);
    // Whether any gathered polygon touches the box.
    static bool AnyGatheredPolygonIntersects(const Tavik_Bounding_Box& xBox);
    // The placement tests shared by CanPlaceBoxAt_Internal and CanPlaceDynamicObjectAt.
    static bool PlacementTest(Tavik_Dynamic_DynamicObject& xObject, bool bConsultPolyCallback);
};
