// Questions about space answered with the sweep's gathering: can a box stand here, is there floor
// under a point, which level polygons lie in a box, and at what angle must a projectile leave.
#include <algorithm>
#include <cmath>

#include "engine/physics/Tavik_Collision_Box.h"
#include "engine/physics/Tavik_Dynamics_System.h"

namespace {

// Stops a traversal at the first obstacle whose box overlaps the mover's (touching counts).
bool OverlapStopsCallback(Tavik_Dynamic_Object* pxMover, Tavik_Dynamic_Object* pxOther) {
    return !pxOther->GetBoundingBox().Overlaps(pxMover->GetBoundingBox());
}

}  // namespace

bool Tavik_Dynamics_System::AnyGatheredPolygonIntersects(const Tavik_Bounding_Box& xBox) {
    if (s_pxCollisionPolysArray == nullptr) {
        return false;
    }
    for (int32_t i = 0; i < s_iNumberOfCollisionPolys; ++i) {
        if (DoesPolygonIntersectBox(&s_pxCollisionPolysArray[i], xBox)) {
            return true;
        }
    }
    return false;
}

bool Tavik_Dynamics_System::PlacementTest(Tavik_Dynamic_DynamicObject& xObject, bool bConsultPolyCallback) {
    // Pushers and other dynamic objects are tested by box alone.
    if (!TraverseObstaclePusher(&xObject, OverlapStopsCallback) ||
        !TraverseObstacleDynamic(&xObject, OverlapStopsCallback)) {
        return false;
    }

    DynamicBoundingBox = xObject.GetBoundingBox();
    // The candidate lists are always built here: a placement answers for the world as it stands.
    MakeStaticObjectList(&xObject);
    MakeExternalControlObjectList(&xObject);
    EmptyCollisionPolys();
    if (bConsultPolyCallback && g_pfnFindCollPolyCB != nullptr && s_pxCollisionPolysArray != nullptr) {
        const uint32_t uCapacity = static_cast<uint32_t>(COLLISION_POLYS_CAPACITY - s_iNumberOfCollisionPolys);
        const uint32_t uWritten =
            std::min(uCapacity, g_pfnFindCollPolyCB(&xObject, DynamicBoundingBox,
                                                    s_pxCollisionPolysArray + s_iNumberOfCollisionPolys, uCapacity));
        s_iNumberOfCollisionPolys += static_cast<int32_t>(uWritten);
        s_pxCollisionPolysPtr = s_pxCollisionPolysArray + s_iNumberOfCollisionPolys;
    } else {
        // Externally controlled objects count whatever the object's 0x0100: it must not be placed
        // inside a turret or a vehicle even if it passes through them when it moves.
        FindLandscapePolygonsInObjectsPath();
        FindStaticObjectPolygonsInObjectsPath(&xObject);
        FindExternalControlObjectPolygonsInObjectsPath(&xObject);
        FindPusherObjectPolygonsInObjectsPath();
    }
    const bool bFree = !AnyGatheredPolygonIntersects(xObject.GetBoundingBox());
    EmptyCandidateLists();
    return bFree;
}

bool Tavik_Dynamics_System::CanPlaceBoxAt_Internal(Tavik_Dynamic_DynamicObject& xObject) {
    return PlacementTest(xObject, true);
}

bool Tavik_Dynamics_System::CanPlaceBoxAt(const Tavik_Vector_3& xPosition, const Tavik_Collision_Object& xShape,
                                          int32_t iHandleToIgnore) {
    Tavik_Dynamic_DynamicObject xProbe;
    xProbe.InitialiseProbe(xPosition, &xShape, iHandleToIgnore);
    return CanPlaceBoxAt_Internal(xProbe);
}

bool Tavik_Dynamics_System::CanPlaceDynamicObjectAt(Tavik_Dynamic_Object* pxObject, const Tavik_Vector_3& xPosition,
                                                    const Tavik_Collision_Object& xShape) {
    if (pxObject == nullptr || pxObject->GetType() != TAVIK_DYNAMIC_BLOCK_DYNAMIC) {
        return false;
    }
    Tavik_Dynamic_DynamicObject& xObject = *static_cast<Tavik_Dynamic_DynamicObject*>(pxObject);
    const Tavik_Vector_3 xOldPosition = xObject.GetPosition();
    const Tavik_Collision_Object* pxOldShape = xObject.GetCollisionObject();
    const Tavik_Bounding_Box xOldBox = xObject.GetBoundingBox();

    xObject.SetPosition(xPosition);
    xObject.SetCollisionObject(&xShape);
    const bool bFree = PlacementTest(xObject, false);

    // Put everything back as it was: the box is restored as stored rather than rebuilt, since a swept
    // box and one rebuilt from the position can differ in the last bit.
    xObject.SetPosition(xOldPosition);
    xObject.SetCollisionObject(pxOldShape);
    xObject.SetBoundingBox(xOldBox);
    return bFree;
}

bool Tavik_Dynamics_System::FindFloorPolysBelowPosition(const Tavik_Vector_3& xPosition, float fDepth,
                                                        float fMaximumNormalY,
                                                        const Tavik_Collision_Object* pxFootprint) {
    float fMinX = -0.25f;
    float fMaxX = 0.25f;
    float fMinZ = -0.25f;
    float fMaxZ = 0.25f;
    if (pxFootprint != nullptr) {
        const Tavik_Bounding_Box& xFoot = pxFootprint->GetBoundingBox();
        fMinX = xFoot.minX;
        fMaxX = xFoot.maxX;
        fMinZ = xFoot.minZ;
        fMaxZ = xFoot.maxZ;
    }
    // A slab 0.1 thick just above the position, swept down by the depth.
    const Tavik_Collision_Box xProbeBox(fMinX, fMaxX, -0.1f, 0.0f, fMinZ, fMaxZ);
    Tavik_Dynamic_DynamicObject xProbe;
    xProbe.InitialiseProbe(xPosition, &xProbeBox);
    xProbe.SetDisplacement(Tavik_Vector_3(0.0f, fDepth, 0.0f));

    Tavik_Bounding_Box xSearch = xProbe.GetBoundingBox();
    if (fDepth > 0.0f) {
        xSearch.maxY += fDepth;
    } else {
        xSearch.minY += fDepth;
    }
    DynamicBoundingBox = xSearch;
    MakeStaticObjectList(&xProbe);
    EmptyCollisionPolys();
    FindLandscapePolygonsInObjectsPath();
    FindStaticObjectPolygonsInObjectsPath(&xProbe);

    bool bFound = false;
    if (s_pxCollisionPolysArray != nullptr) {
        for (int32_t i = 0; i < s_iNumberOfCollisionPolys && !bFound; ++i) {
            const Tavik_Collision_Poly& xPoly = s_pxCollisionPolysArray[i];
            bFound = xPoly.m_xNormal.y < fMaximumNormalY && DoesPolygonIntersectBox(&xPoly, xSearch);
        }
    }
    EmptyCandidateLists();
    return bFound;
}

int32_t Tavik_Dynamics_System::FindVisibleCollisionPolysInBoundingBox(const Tavik_Bounding_Box& xBox) {
    DynamicBoundingBox = xBox;
    EmptyCollisionPolys();
    FindLandscapePolygons(static_cast<uint16_t>(Tavik_Collision_Object::POLY_FLAG_2 |
                                                Tavik_Collision_Object::POLY_FLAG_NOT_SOLID));
    return s_iNumberOfCollisionPolys;
}

int32_t Tavik_Dynamics_System::FindVisiblePolysInBoundingBox(const Tavik_Bounding_Box& xBox) {
    DynamicBoundingBox = xBox;
    EmptyCollisionPolys();
    FindLandscapePolygons(Tavik_Collision_Object::POLY_FLAG_2);
    return s_iNumberOfCollisionPolys;
}

bool Tavik_Dynamics_System::GetRequiredElevation(float& fAngle, float fDistance, float fHeight, float fSpeed) {
    // A speed of 0 would make a = d²/0: NaN for zero distance, which slips past the test below and
    // yields a NaN angle reported as success. No speed reaches nothing.
    if (!(fSpeed > 0.0f)) {
        return false;
    }
    const float fA = s_fGravity * fDistance * fDistance / (2.0f * fSpeed * fSpeed);
    if (!(fA > 0.0f)) {
        return false;
    }
    const float fDiscriminant = fDistance * fDistance - 4.0f * fA * (fA - fHeight);
    if (fDiscriminant < 0.0f) {
        return false;
    }
    const float fRoot = fDiscriminant > 1.0e-15f ? std::sqrt(fDiscriminant) : 0.0f;
    fAngle = std::atan((fDistance - fRoot) / (2.0f * fA));
    return true;
}
