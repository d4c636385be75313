// Collision candidates and polygon gathering: every sweep and placement test works on one flat array
// of world-space triangles gathered near the moving box from the level's modules and from the boxes
// (or meshes) of nearby objects, plus the interference test and the box-against-triangle test that
// run over that array.
#include "engine/core/Tavik_Maths.h"
#include "engine/physics/Tavik_AABB_Tree.h"
#include "engine/physics/Tavik_CollisionMesh.h"
#include "engine/physics/Tavik_Dynamics_System.h"
#include "engine/physics/Tavik_Dynamics_System_Internal.h"
#include "engine/physics/Tavik_Module_Handler.h"
#include "engine/physics/Tavik_Module_System.h"

using tavik_dynamics::ExtendAlong;
using tavik_dynamics::UnitOrUnchanged;

// Kept equal to the array base plus s_iNumberOfCollisionPolys whenever records are added. The
// appending code in this file writes at the position WritePosition derives from the count, so the
// count is what decides where the next record lands.
Tavik_Collision_Poly* Tavik_Dynamics_System::s_pxCollisionPolysPtr = nullptr;
int32_t Tavik_Dynamics_System::s_iNumberOfCollisionPolys = 0;
// First index and length of the run of level polygons inside the gathered array. InterferenceAt
// compares indices with this run to tell level contact from object contact, so nothing may reorder
// the array between gathering and testing.
int32_t Tavik_Dynamics_System::s_iFirstLandscapeCollisionPoly = 0;
int32_t Tavik_Dynamics_System::s_iNumberOfLandscapeCollisionPolys = 0;
int32_t Tavik_Dynamics_System::s_iNumberOfInterferencePolygons = 0;
bool Tavik_Dynamics_System::s_bLandscapeInterference = false;
Tavik_Dynamic_Object* Tavik_Dynamics_System::g_apxStaticList[CANDIDATE_LIST_CAPACITY] = {};
int32_t Tavik_Dynamics_System::s_iNumberInStaticList = 0;
Tavik_Dynamic_Object* Tavik_Dynamics_System::g_apxExternalControlList[CANDIDATE_LIST_CAPACITY] = {};
int32_t Tavik_Dynamics_System::s_iNumberInExternalControlList = 0;
// Carries the mover into StaticObjectAABBTreeCallback, whose signature has room for a handle only.
// It is null outside MakeStaticObjectList's tree search, and the callback then lists nothing.
const Tavik_Dynamic_Object* Tavik_Dynamics_System::g_pxDynObjForStaticObjTest = nullptr;
// The mask in force for the level gathering in progress. FindLandscapePolygons overwrites it
// before each search, so the value left here afterwards has no effect on the next one.
uint16_t Tavik_Dynamics_System::g_usIgnorePolyFlags = DEFAULT_IGNORE_POLY_FLAGS;
const Tavik_CollisionMesh* Tavik_Dynamics_System::g_pxCMesh = nullptr;
Tavik_Vector_3 Tavik_Dynamics_System::g_xPosition;
Tavik_Vector_3 Tavik_Dynamics_System::s_axCallbackVertex[4];
Tavik_Module_Handler* Tavik_Dynamics_System::s_pxLevelModuleHandler = &Tavik_Module_System::s_xHandler;

namespace {

// Polygon flags that a level polygon's material raises.
constexpr uint16_t kPolyFlagTwoSided = Tavik_Collision_Object::POLY_FLAG_TWO_SIDED;

// Room left in the gathered-polygon array (0 before Initialise allocated it).
int32_t SpaceLeft() {
    // A missing array counts as full, so the appenders that ask for room first return before they
    // touch the null pointer.
    if (Tavik_Dynamics_System::s_pxCollisionPolysArray == nullptr ||
        Tavik_Dynamics_System::s_iNumberOfCollisionPolys < 0) {
        return 0;
    }
    const int32_t iSpace =
        Tavik_Dynamics_System::COLLISION_POLYS_CAPACITY - Tavik_Dynamics_System::s_iNumberOfCollisionPolys;
    return iSpace > 0 ? iSpace : 0;
}

// The next record to write. Derived from the count rather than trusted from the write position, which
// a re-initialised system (new array) would leave pointing into the old one.
Tavik_Collision_Poly* WritePosition() {
    return Tavik_Dynamics_System::s_pxCollisionPolysArray + Tavik_Dynamics_System::s_iNumberOfCollisionPolys;
}

// Must run after the records are written, because it moves the position that WritePosition
// returns. The count goes first, since the pointer is recomputed from it.
void Advance(int32_t iWritten) {
    Tavik_Dynamics_System::s_iNumberOfCollisionPolys += iWritten;
    Tavik_Dynamics_System::s_pxCollisionPolysPtr = WritePosition();
}

// Appends one triangle; the caller has checked that there is room.
void WriteTriangle(const Tavik_Vector_3& xV0, const Tavik_Vector_3& xV1, const Tavik_Vector_3& xV2,
                   const Tavik_Vector_3& xNormal) {
    Tavik_Collision_Poly& xPoly = *WritePosition();
    xPoly.m_axVertex[0] = xV0;
    xPoly.m_axVertex[1] = xV1;
    xPoly.m_axVertex[2] = xV2;
    xPoly.m_xNormal = xNormal;
    Advance(1);
}

// One level triangle and, for a two-sided polygon, its reversed copy, as far as the array has room.
void WriteLevelTriangle(const Tavik_Vector_3& xV0, const Tavik_Vector_3& xV1, const Tavik_Vector_3& xV2,
                        bool bTwoSided) {
    // Room is checked separately for each copy. With 1999 records held, a two-sided triangle gets
    // its front written as the 2000th record and its back is dropped.
    if (SpaceLeft() <= 0) {
        return;
    }
    // The winding decides which way the polygon faces. For corners (0,0,0), (1,0,0), (0,0,1) the
    // cross product of the two edges is (0,-1,0), which points up because +y is down.
    const Tavik_Vector_3 xNormal = UnitOrUnchanged((xV1 - xV0).Cross(xV2 - xV0));
    WriteTriangle(xV0, xV1, xV2, xNormal);
    if (bTwoSided && SpaceLeft() > 0) {
        // The back keeps the same corner order and differs only in its normal, so code that reads
        // the array must take the facing from m_xNormal and not from the winding.
        WriteTriangle(xV0, xV1, xV2, -xNormal);
    }
}

// An object's polygons at its position: the collision object's own (per-polygon objects) or the faces
// of its box, turned by its orientation when asked; the object is offered only the room that is left.
void AppendObjectPolygons(const Tavik_Dynamic_Object& xObject, bool bPerPolygon, bool bRotated) {
    // A null orientation pointer asks for unturned polygons. The position is passed in both cases,
    // as the array holds world-space triangles.
    const Tavik_Collision_Object* const pxShape = xObject.GetCollisionObject();
    const int32_t iSpace = SpaceLeft();
    if (pxShape == nullptr || iSpace <= 0) {
        return;
    }
    const Tavik_Matrix_3x3* const pxOrientation = bRotated ? &xObject.GetOrientation() : nullptr;
    Tavik_Collision_Poly* pxCursor = WritePosition();
    // The qualified call in the second branch suppresses virtual dispatch, so the base class's
    // version runs even when the shape is of a derived class with polygons of its own. What the
    // call does to pxCursor doesn't matter, because Advance works from the count.
    int32_t iWritten = bPerPolygon
                           ? pxShape->FillPolyArray(iSpace, pxCursor, xObject.GetPosition(), pxOrientation)
                           : pxShape->Tavik_Collision_Object::FillPolyArray(iSpace, pxCursor, xObject.GetPosition(),
                                                                            pxOrientation);
    // A shape that reports more than it was offered must not push the count past the array.
    if (iWritten < 0) {
        iWritten = 0;
    } else if (iWritten > iSpace) {
        iWritten = iSpace;
    }
    Advance(iWritten);
}

// Static and externally controlled obstacles: their own polygons with 0x0080, else their box faces;
// turned only with 0x0040.
void AppendListedObjectPolygons(const Tavik_Dynamic_Object& xObject) {
    AppendObjectPolygons(xObject, xObject.HasFlags(Tavik_Dynamic_Object::FLAG_PER_POLY_COLLISION),
                         xObject.HasFlags(Tavik_Dynamic_Object::FLAG_USE_ROTATED_BB));
}

}  // namespace

// ---- Candidates ------------------------------------------------------------------------------------------------

void Tavik_Dynamics_System::MakeDynamicBoundingBoxForObject(const Tavik_Dynamic_Object* pxObject) {
    // A null object leaves the box of the previous gathering in place.
    if (pxObject == nullptr) {
        return;
    }
    // The later steps read this box instead of taking one as an argument, so it has to be set
    // before the candidate lists and the polygons are gathered. Covering the whole path lets one
    // gathering serve every position the object passes through on the way.
    DynamicBoundingBox = ExtendAlong(pxObject->GetBoundingBox(), pxObject->GetDisplacement());
}

// Zeroes the count first, so each early return leaves an empty list. The tree is built on the
// first search that finds a static object in use, and from then on AllocateDynamicsBlock gives out
// no static objects until Reset drops the tree.
void Tavik_Dynamics_System::MakeStaticObjectList(const Tavik_Dynamic_Object* pxMover) {
    s_iNumberInStaticList = 0;
    if (pxMover == nullptr || s_xBlocksStatic.GetCountInUse() == 0) {
        return;
    }
    if (g_pxStaticObjAABBTree == nullptr) {
        CreateStaticObjectAABBTree();
        // Creation can leave the tree null, in which case the mover simply meets no static
        // objects.
        if (g_pxStaticObjAABBTree == nullptr) {
            return;
        }
    }
    g_pxDynObjForStaticObjTest = pxMover;
    g_pxStaticObjAABBTree->TestTree(DynamicBoundingBox, &StaticObjectAABBTreeCallback);
    g_pxDynObjForStaticObjTest = nullptr;
}

// Returns true both for an object it takes and for one it skips; false is kept for a full list,
// where further searching could add nothing.
bool Tavik_Dynamics_System::StaticObjectAABBTreeCallback(uint32_t uHandle) {
    if (s_iNumberInStaticList >= CANDIDATE_LIST_CAPACITY) {
        return false;
    }
    const Tavik_Dynamic_Object* const pxMover = g_pxDynObjForStaticObjTest;
    Tavik_Dynamic_Object* const pxObject = s_xBlocksStatic.Lookup(static_cast<int32_t>(uHandle));
    // Leaves of handles no longer in use carry no object.
    if (pxObject == nullptr || pxMover == nullptr || pxObject == pxMover) {
        return true;
    }
    if (pxObject->HasFlags(Tavik_Dynamic_Object::FLAG_INACTIVE | Tavik_Dynamic_Object::FLAG_IGNORE_OBJECTS)) {
        return true;
    }
    // Compares raw handles, the form in which an object stores the one it ignores.
    if (pxObject->GetRawHandle() == pxMover->GetHandleToIgnore()) {
        return true;
    }
    // A selective obstacle blocks only movers that carry the same flag; for the others it is
    // passed over here and its polygons are never gathered from this list.
    if (pxObject->HasFlags(Tavik_Dynamic_Object::FLAG_SELECTIVE_OBSTACLE) &&
        !pxMover->HasFlags(Tavik_Dynamic_Object::FLAG_SELECTIVE_OBSTACLE)) {
        return true;
    }
    g_apxStaticList[s_iNumberInStaticList++] = pxObject;
    // Taking the 32nd object returns false at once. The check at the top still protects the array
    // if the callback is entered again with a full list.
    return s_iNumberInStaticList < CANDIDATE_LIST_CAPACITY;
}

void Tavik_Dynamics_System::MakeExternalControlObjectList(Tavik_Dynamic_Object* pxMover) {
    s_iNumberInExternalControlList = 0;
    if (pxMover == nullptr) {
        return;
    }
    // The traversal filters by flags and ignore handle but not by position, so the callback does
    // the overlap test. DynamicBoundingBox must already be the mover's.
    TraverseObstacleExternal(pxMover, &ExternalControlObjectListCallback);
}

bool Tavik_Dynamics_System::ExternalControlObjectListCallback(Tavik_Dynamic_Object* /*pxMover*/,
                                                              Tavik_Dynamic_Object* pxOther) {
    if (s_iNumberInExternalControlList >= CANDIDATE_LIST_CAPACITY) {
        return false;
    }
    // Touching the swept box is enough to be listed; whether there is real contact is decided
    // later, triangle by triangle, in InterferenceAt.
    if (pxOther != nullptr && pxOther->GetType() == TAVIK_DYNAMIC_BLOCK_EXTERNAL_CONTROL &&
        pxOther->GetBoundingBox().Overlaps(DynamicBoundingBox)) {
        g_apxExternalControlList[s_iNumberInExternalControlList++] = pxOther;
    }
    return s_iNumberInExternalControlList < CANDIDATE_LIST_CAPACITY;
}

void Tavik_Dynamics_System::FindCollisionCandidates(Tavik_Dynamic_DynamicObject* pxMover) {
    if (g_pfnFindCollObjCB != nullptr) {
        // The installer owns candidate finding; the lists keep whatever they held.
        g_pfnFindCollObjCB(pxMover, DynamicBoundingBox);
        return;
    }
    MakeStaticObjectList(pxMover);
    MakeExternalControlObjectList(pxMover);
}

// Only the counts are cleared. The old pointers stay in the arrays and may dangle once their
// objects are released, so entries at or past the count must not be read.
void Tavik_Dynamics_System::EmptyCandidateLists() {
    s_iNumberInStaticList = 0;
    s_iNumberInExternalControlList = 0;
}

// ---- Polygons ------------------------------------------------------------------------------------------------

void Tavik_Dynamics_System::EmptyCollisionPolys() {
    s_pxCollisionPolysPtr = s_pxCollisionPolysArray;
    s_iNumberOfCollisionPolys = 0;
    s_iFirstLandscapeCollisionPoly = 0;
    s_iNumberOfLandscapeCollisionPolys = 0;
}

void Tavik_Dynamics_System::FindCollisionPolygons(Tavik_Dynamic_DynamicObject* pxMover) {
    // Emptying comes before the array check, so that without an array the count is still zero and
    // no result of an earlier gathering is tested again.
    EmptyCollisionPolys();
    if (s_pxCollisionPolysArray == nullptr) {
        return;
    }
    // The callback replaces all the sources below, not just the level. The landscape range stays
    // empty as left by EmptyCollisionPolys, so InterferenceAt doesn't report landscape contact for
    // these polygons.
    if (g_pfnFindCollPolyCB != nullptr) {
        uint32_t uWritten = g_pfnFindCollPolyCB(pxMover, DynamicBoundingBox, s_pxCollisionPolysArray,
                                                static_cast<uint32_t>(COLLISION_POLYS_CAPACITY));
        // The reported count is cut to the capacity because the loops over the array trust
        // s_iNumberOfCollisionPolys as their bound.
        if (uWritten > static_cast<uint32_t>(COLLISION_POLYS_CAPACITY)) {
            uWritten = static_cast<uint32_t>(COLLISION_POLYS_CAPACITY);
        }
        s_iNumberOfCollisionPolys = static_cast<int32_t>(uWritten);
        s_pxCollisionPolysPtr = s_pxCollisionPolysArray + uWritten;
        return;
    }
    // The order is also the priority when space runs out: level polygons get in first and dynamic
    // objects last. With 1990 level triangles, the objects share the remaining 10 records.
    FindLandscapePolygonsInObjectsPath();
    FindStaticObjectPolygonsInObjectsPath(pxMover);
    FindPusherObjectPolygonsInObjectsPath();
    // A mover that ignores objects still gets the listed statics and the pushers, which are
    // gathered above this test.
    if (pxMover != nullptr && !pxMover->HasFlags(Tavik_Dynamic_Object::FLAG_IGNORE_OBJECTS)) {
        FindExternalControlObjectPolygonsInObjectsPath(pxMover);
        FindDynamicObjectPolygonsInObjectsPath(pxMover);
    }
}

void Tavik_Dynamics_System::FindLandscapePolygonsInObjectsPath() {
    // The mask comes from the object being updated and not from the mover passed to
    // FindCollisionPolygons, so s_pxCurrentlyUpdatingObject must be set before gathering if the
    // mover's own mask is to apply.
    FindLandscapePolygons(s_pxCurrentlyUpdatingObject != nullptr ? s_pxCurrentlyUpdatingObject->GetIgnorePolyFlags()
                                                                 : DEFAULT_IGNORE_POLY_FLAGS);
}

void Tavik_Dynamics_System::FindLandscapePolygons(uint16_t uIgnorePolyFlags) {
    // The range is reset before the early return, so a search that can't run leaves a valid empty
    // range. It starts at the present count, which lets this be called on an array that already
    // holds other polygons.
    s_iFirstLandscapeCollisionPoly = s_iNumberOfCollisionPolys;
    s_iNumberOfLandscapeCollisionPolys = 0;
    if (SpaceLeft() <= 0 || s_pxLevelModuleHandler == nullptr) {
        return;
    }
    g_usIgnorePolyFlags = uIgnorePolyFlags;
    // The search is nested: the module tree calls ModuleCallback for a module, and that searches
    // the module's polygon tree, which calls Callback for a polygon. Mesh, position and mask
    // travel through statics because the callbacks receive only an index.
    s_pxLevelModuleHandler->TestModuleTree(DynamicBoundingBox, &ModuleCallback);
    // With the mesh cleared, Callback writes nothing until ModuleCallback sets one again.
    g_pxCMesh = nullptr;
    s_iNumberOfLandscapeCollisionPolys = s_iNumberOfCollisionPolys - s_iFirstLandscapeCollisionPoly;
}

void Tavik_Dynamics_System::ModuleCallback(uint32_t uModule) {
    // The handler whose module tree is being searched.
    Tavik_Module_Handler* const pxHandler = Tavik_Module_Handler::s_pxCallbackHandler;
    if (pxHandler == nullptr) {
        return;
    }
    const Tavik_Module* const pxModule = pxHandler->GetModuleData(static_cast<int32_t>(uModule));
    // A module without geometry has nothing to offer (and its polygon tree, if any, names nothing).
    if (pxModule == nullptr || pxModule->m_pxCollisionMesh == nullptr) {
        return;
    }
    // Mesh and position must both be set before the polygon search below, since Callback pairs the
    // mesh's vertices with this position.
    g_pxCMesh = pxModule->m_pxCollisionMesh;
    g_xPosition = pxModule->m_xPosition;
    pxHandler->TestTreeForModule(static_cast<int32_t>(uModule), DynamicBoundingBox, &Callback);
}

void Tavik_Dynamics_System::Callback(uint32_t uPolygon) {
    const Tavik_CollisionMesh* const pxMesh = g_pxCMesh;
    if (SpaceLeft() <= 0 || pxMesh == nullptr || uPolygon >= pxMesh->GetNumPolys()) {
        return;
    }
    // The polygon's own flags plus those its material raises (0x0002, 0x0004, 0x0008).
    const uint16_t uFlags = pxMesh->GetPolyFlagsWithMaterial(uPolygon);
    // One shared bit is enough to leave the polygon out. Flags 0x000A pass a mask of 0x0004 but
    // are rejected by 0x0002.
    if ((uFlags & g_usIgnorePolyFlags) != 0) {
        return;
    }
    const Tavik_CollisionMesh::Polygon& xPolygon = pxMesh->GetPoly(uPolygon);
    const Tavik_Vector_3* const pxVertices = pxMesh->GetVertices();
    const bool bQuad = pxMesh->IsQuad(uPolygon);
    const int32_t iCorners = bQuad ? 4 : 3;
    for (int32_t iCorner = 0; iCorner < iCorners; ++iCorner) {
        // Modules are placed by translation alone; adding the position is all that turns a mesh
        // vertex into a world-space one.
        s_axCallbackVertex[iCorner] = pxVertices[xPolygon.m_auVertex[iCorner]] + g_xPosition;
    }
    const bool bTwoSided = (uFlags & kPolyFlagTwoSided) != 0;
    WriteLevelTriangle(s_axCallbackVertex[0], s_axCallbackVertex[1], s_axCallbackVertex[2], bTwoSided);
    if (bQuad) {
        // Corners 2, 3, 0 complete the quad along the diagonal 2-0 and keep the winding of the
        // first half, so both halves face the same way. Each half computes its own normal, which
        // matters when the four corners are not in one plane. A two-sided quad takes up to four
        // records.
        WriteLevelTriangle(s_axCallbackVertex[2], s_axCallbackVertex[3], s_axCallbackVertex[0], bTwoSided);
    }
}

void Tavik_Dynamics_System::FindStaticObjectPolygonsInObjectsPath(const Tavik_Dynamic_Object* /*pxMover*/) {
    for (int32_t iEntry = 0; iEntry < s_iNumberInStaticList && SpaceLeft() > 0; ++iEntry) {
        const Tavik_Dynamic_Object* const pxObject = g_apxStaticList[iEntry];
        // The overlap is tested again because the list is built in a separate step and, with a
        // find-object callback installed, may still hold entries found for an earlier box.
        if (pxObject != nullptr && pxObject->GetBoundingBox().Overlaps(DynamicBoundingBox)) {
            AppendListedObjectPolygons(*pxObject);
        }
    }
}

void Tavik_Dynamics_System::FindExternalControlObjectPolygonsInObjectsPath(const Tavik_Dynamic_Object* /*pxMover*/) {
    for (int32_t iEntry = 0; iEntry < s_iNumberInExternalControlList && SpaceLeft() > 0; ++iEntry) {
        const Tavik_Dynamic_Object* const pxObject = g_apxExternalControlList[iEntry];
        if (pxObject != nullptr && pxObject->GetBoundingBox().Overlaps(DynamicBoundingBox)) {
            AppendListedObjectPolygons(*pxObject);
        }
    }
}

void Tavik_Dynamics_System::FindPusherObjectPolygonsInObjectsPath() {
    s_xBlocksPusher.ForEach([](Tavik_Dynamic_PusherObject* pxPusher, int32_t /*iHandle*/) {
        if (pxPusher->GetBoundingBox().Overlaps(DynamicBoundingBox)) {
            // Both arguments are false, so a pusher offers its plain box even if it carries the
            // per-polygon or rotation flags that AppendListedObjectPolygons obeys.
            AppendObjectPolygons(*pxPusher, false, false);
        }
        return SpaceLeft() > 0;
    });
}

// Walks the pool directly and keeps no candidate list, so the 32-entry limit of the other two
// kinds doesn't apply here. The exclusions are tested from both sides: what the mover ignores, and
// what ignores the mover.
void Tavik_Dynamics_System::FindDynamicObjectPolygonsInObjectsPath(const Tavik_Dynamic_Object* pxMover) {
    if (pxMover == nullptr) {
        return;
    }
    const int32_t iMoverHandle = pxMover->GetRawHandle();
    const int32_t iMoverIgnores = pxMover->GetHandleToIgnore();
    s_xBlocksDynamic.ForEach([pxMover, iMoverHandle, iMoverIgnores](Tavik_Dynamic_DynamicObject* pxOther,
                                                                     int32_t /*iHandle*/) {
        const Tavik_Dynamic_DynamicObject& xOther = *pxOther;
        if (&xOther == pxMover || xOther.GetCollisionObject() == nullptr ||
            !xOther.GetBoundingBox().Overlaps(DynamicBoundingBox)) {
            return true;
        }
        if (xOther.HasFlags(Tavik_Dynamic_Object::FLAG_INACTIVE | Tavik_Dynamic_Object::FLAG_IGNORE_OBJECTS)) {
            return true;
        }
        if (xOther.GetRawHandle() == iMoverIgnores) {
            return true;
        }
        // The test for -1 is needed because -1 also stands for ignoring nothing. Without it, a
        // mover that has no handle would pass through every object that ignores nothing.
        if (iMoverHandle != -1 && xOther.GetHandleToIgnore() == iMoverHandle) {
            return true;
        }
        if (IsOtherBodyOfIgnoredObject(pxMover, xOther)) {
            return true;
        }
        AppendObjectPolygons(xOther, false, false);
        return SpaceLeft() > 0;
    });
}

bool Tavik_Dynamics_System::IsOtherBodyOfIgnoredObject(const Tavik_Dynamic_Object* pxMover,
                                                       const Tavik_Dynamic_Object& xOther) {
    const int32_t iIgnored = pxMover != nullptr ? pxMover->GetHandleToIgnore() : -1;
    // Example: bodies A and B ignore each other and a grenade ignores A. For the grenade as mover
    // and B as the other, B ignores A too, and A in turn ignores B, so the result is true. A
    // second grenade that ignores A passes this check, but A doesn't ignore it, so it still
    // blocks.
    if (iIgnored == -1 || xOther.GetHandleToIgnore() != iIgnored) {
        return false;
    }
    const Tavik_Dynamic_Object* const pxIgnored = GetObjectFromRawHandle(iIgnored);
    // An object without a handle is excluded here, since its -1 would otherwise match an ignored
    // object that ignores nothing.
    return pxIgnored != nullptr && xOther.GetRawHandle() != -1 && pxIgnored->GetHandleToIgnore() == xOther.GetRawHandle();
}

// ---- Interference and box-triangle tests -------------------------------------------------------------------

int32_t Tavik_Dynamics_System::InterferenceAt(float fT, Tavik_Dynamic_DynamicObject* pxObject) {
    // The results of the previous call are discarded before the checks, so a call that can't run
    // reports no contact.
    s_iNumberOfInterferencePolygons = 0;
    s_bLandscapeInterference = false;
    if (pxObject == nullptr || s_pxInterferencePolygons == nullptr || s_pxCollisionPolysArray == nullptr) {
        return 0;
    }
    Tavik_Bounding_Box xBox = pxObject->GetBoundingBox();
    if (fT != 0.0f) {
        // Moves a copy of the box; the object stays where it is. With a displacement of (0,2,0)
        // and fT of 0.25 the box is tested 0.5 further along y.
        xBox.Translate(pxObject->GetDisplacement() * fT);
    }
    const int32_t iLandscapeEnd = s_iFirstLandscapeCollisionPoly + s_iNumberOfLandscapeCollisionPolys;
    for (int32_t iPoly = 0; iPoly < s_iNumberOfCollisionPolys; ++iPoly) {
        const Tavik_Collision_Poly& xPoly = s_pxCollisionPolysArray[iPoly];
        if (!DoesPolygonIntersectBox(&xPoly, xBox)) {
            continue;
        }
        // With a range starting at 0 and holding 12 polygons, indices 0 to 11 count as landscape
        // and index 12 is the first object polygon.
        if (iPoly >= s_iFirstLandscapeCollisionPoly && iPoly < iLandscapeEnd) {
            s_bLandscapeInterference = true;
        }
        s_pxInterferencePolygons[s_iNumberOfInterferencePolygons++] = xPoly;
        // Stops as soon as the list is full, so the returned count tops out at 1000 and the
        // polygons after that point are not tested.
        if (s_iNumberOfInterferencePolygons >= INTERFERENCE_POLYS_CAPACITY) {
            break;
        }
    }
    return s_iNumberOfInterferencePolygons;
}

int32_t Tavik_Dynamics_System::DoesTriangleIntersectNRBB(const Tavik_Collision_Poly* pxPoly,
                                                         const Tavik_Bounding_Box& xBox) {
    const Tavik_Vector_3& xV0 = pxPoly->m_axVertex[0];
    const Tavik_Vector_3& xV1 = pxPoly->m_axVertex[1];
    const Tavik_Vector_3& xV2 = pxPoly->m_axVertex[2];
    // All three corners beyond one face of the box: no contact.
    if (xV0.x < xBox.minX && xV1.x < xBox.minX && xV2.x < xBox.minX) return 0;
    // The comparisons are strict, so a triangle lying exactly in a face is not rejected. With maxY
    // at 1, a floor at y = 1 goes on to the further tests, which is what makes resting contact
    // count.
    if (xV0.z < xBox.minZ && xV1.z < xBox.minZ && xV2.z < xBox.minZ) return 0;
    if (xV0.y < xBox.minY && xV1.y < xBox.minY && xV2.y < xBox.minY) return 0;
    if (xV0.x > xBox.maxX && xV1.x > xBox.maxX && xV2.x > xBox.maxX) return 0;
    if (xV0.z > xBox.maxZ && xV1.z > xBox.maxZ && xV2.z > xBox.maxZ) return 0;
    if (xV0.y > xBox.maxY && xV1.y > xBox.maxY && xV2.y > xBox.maxY) return 0;
    if (xBox.Contains(xV0) || xBox.Contains(xV1) || xBox.Contains(xV2)) {
        return 1;
    }
    // Undecided covers hits and misses alike. For a box from 0 to 1 on each axis, corners
    // (3,0,0.5), (0,3,0.5) and (3,3,0.5) lie beyond no single face together, yet the triangle
    // passes clear of the box.
    return 2;
}

// Relies on DoesTriangleIntersectNRBB having returned 2. A small triangle wholly inside the box
// has no edge that crosses a face and may miss the diagonal as well, so calling this on its own
// could report no contact.
bool Tavik_Dynamics_System::DoesPolygonIntersectNRBB_ComplexTests(const Tavik_Collision_Poly* pxPoly,
                                                                 const Tavik_Bounding_Box& xBox) {
    const Tavik_Vector_3& xV0 = pxPoly->m_axVertex[0];
    const Tavik_Vector_3& xV1 = pxPoly->m_axVertex[1];
    const Tavik_Vector_3& xV2 = pxPoly->m_axVertex[2];
    // Each start and edge at the same index belong together: the edges run from corner 2 to 0,
    // from 1 to 2, and from 0 to 1.
    const Tavik_Vector_3 axStart[3] = {xV2, xV1, xV0};
    const Tavik_Vector_3 axEdge[3] = {xV0 - xV2, xV2 - xV1, xV1 - xV0};
    // Box planes in test order: axis and the plane's value.
    const int32_t aiAxis[6] = {1, 1, 0, 0, 2, 2};
    const float afPlane[6] = {xBox.minY, xBox.maxY, xBox.minX, xBox.maxX, xBox.minZ, xBox.maxZ};
    const Tavik_Vector_3 xMin = xBox.GetMin();
    const Tavik_Vector_3 xMax = xBox.GetMax();
    for (int32_t iEdge = 0; iEdge < 3; ++iEdge) {
        const Tavik_Vector_3& xStart = axStart[iEdge];
        const Tavik_Vector_3& xEdge = axEdge[iEdge];
        for (int32_t iPlane = 0; iPlane < 6; ++iPlane) {
            const int32_t iAxis = aiAxis[iPlane];
            // An edge parallel to the plane has no single crossing point, and the division below
            // would be by zero.
            if (xEdge[iAxis] == 0.0f) {
                continue;
            }
            // Fraction of the edge at which it meets the plane. For a box from -1 to 1 on each
            // axis, an edge from (-3,0,0) to (3,0,0) meets minX at (-1+3)/6 = 1/3, at the point
            // (-1,0,0); y and z are within the box, so it touches.
            const float fU = (afPlane[iPlane] - xStart[iAxis]) / xEdge[iAxis];
            if (fU < 0.0f || fU > 1.0f) {
                continue;
            }
            const Tavik_Vector_3 xPoint = xStart + xEdge * fU;
            // Only the two other axes are compared. The point lies on the plane by construction,
            // and testing its own axis would let rounding reject a true hit.
            const int32_t iOther1 = (iAxis + 1) % 3;
            const int32_t iOther2 = (iAxis + 2) % 3;
            if (xPoint[iOther1] >= xMin[iOther1] && xPoint[iOther1] <= xMax[iOther1] &&
                xPoint[iOther2] >= xMin[iOther2] && xPoint[iOther2] <= xMax[iOther2]) {
                return true;
            }
        }
    }
    // No edge crosses a face: the triangle can still cut through the box's middle. The diagonal that
    // spans the box along the normal crosses the triangle's plane whenever the box straddles it.
    const Tavik_Vector_3& xNormal = pxPoly->m_xNormal;
    Tavik_Vector_3 xFrom;
    Tavik_Vector_3 xTo;
    for (int32_t iAxis = 0; iAxis < 3; ++iAxis) {
        // Picks the corners so that the diagonal runs with the normal. For a box from -1 to 1 and
        // normal (0,-1,0) it goes from (1,1,1) to (-1,-1,-1); a component of exactly 0 takes the
        // max-to-min direction, which is as good as the other.
        const bool bPositive = xNormal[iAxis] > 0.0f;
        xFrom[iAxis] = bPositive ? xMin[iAxis] : xMax[iAxis];
        xTo[iAxis] = bPositive ? xMax[iAxis] : xMin[iAxis];
    }
    const float fT = Tavik_Maths::RayIntersectsTri(xFrom, xTo - xFrom, xV0, xV1, xV2, nullptr);
    // The direction passed is the whole diagonal, so 0 to 1 spans the box from corner to corner. A
    // large floor through the middle of that example box is met at 0.5.
    return fT >= 0.0f && fT <= 1.0f;
}

bool Tavik_Dynamics_System::DoesPolygonIntersectBox(const Tavik_Collision_Poly* pxPoly,
                                                    const Tavik_Bounding_Box& xBox) {
    // The cheap test goes first and settles most of the clear cases; it also establishes what the
    // complex tests depend on, namely that no corner lies inside the box.
    switch (DoesTriangleIntersectNRBB(pxPoly, xBox)) {
        case 0:
            return false;
        case 1:
            return true;
        default:
            return DoesPolygonIntersectNRBB_ComplexTests(pxPoly, xBox);
    }
}
