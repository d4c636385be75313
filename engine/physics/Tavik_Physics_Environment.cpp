/*
 * Connects ragdolls to the level's collision meshes through face keys. FillCache searches the
 * modules with the cache's box, and the search reports to FaceSearchCallback, which receives just
 * a polygon number and takes the cache and the module from static fields. One FillCache must
 * therefore finish before another starts. GetFace goes the other way, from key to world triangle,
 * and looks the module and mesh up afresh on each call, so holders of a key must expect it to
 * fail.
 */
#include "engine/physics/Tavik_Physics_Environment.h"

#include <cmath>

#include "engine/physics/Tavik_CollisionMesh.h"
#include "engine/physics/Tavik_Module_Handler.h"
#include "engine/physics/Tavik_Module_System.h"
#include "engine/physics/Tavik_Physics_EnvironmentCache.h"

Tavik_Physics_EnvironmentCache* Tavik_Physics_Environment::s_pxCurrentCache = nullptr;
uint32_t Tavik_Physics_Environment::s_uCurrentAABBSector = 0;
Tavik_Module_Handler* Tavik_Physics_Environment::s_pxModuleHandler = nullptr;

Tavik_Module_Handler& Tavik_Physics_Environment::GetModuleHandler() {
    return s_pxModuleHandler != nullptr ? *s_pxModuleHandler : Tavik_Module_System::s_xHandler;
}

void Tavik_Physics_Environment::FillCache(Tavik_Physics_EnvironmentCache* pxCache) {
    if (pxCache == nullptr) {
        return;
    }
    Tavik_Module_Handler& xHandler = GetModuleHandler();
    s_pxCurrentCache = pxCache;
    const int32_t iModuleCount = xHandler.GetNumModules();
    for (int32_t iModule = 0; iModule < iModuleCount; ++iModule) {
        // A module may come without geometry; it has nothing to collide with.
        const Tavik_CollisionMesh* pxMesh = xHandler.GetCollisionMeshForModule(iModule);
        if (pxMesh == nullptr || (pxMesh->GetPolyFlags() & pxCache->GetIgnoreFlags()) != 0) {
            continue;
        }
        // Has to be set before the search, since the callback joins this module number with the
        // polygon number to form the key.
        s_uCurrentAABBSector = static_cast<uint32_t>(iModule);
        xHandler.TestTreeForModule(iModule, pxCache->GetBox(), FaceSearchCallback);
    }
    // With the pointer cleared, a callback arriving outside FillCache does nothing.
    s_pxCurrentCache = nullptr;
}

void Tavik_Physics_Environment::FaceSearchCallback(uint32_t uPolygon) {
    Tavik_Physics_EnvironmentCache* pxCache = s_pxCurrentCache;
    if (pxCache == nullptr) {
        return;
    }
    const Tavik_CollisionMesh* pxMesh =
        GetModuleHandler().GetCollisionMeshForModule(static_cast<int32_t>(s_uCurrentAABBSector));
    // The tree's leaf numbers come from level data: one past the mesh names no polygon.
    if (pxMesh == nullptr || uPolygon >= pxMesh->GetNumPolys() || uPolygon >= kMaxKeyedPolygons) {
        return;
    }
    if ((pxMesh->GetPolyFlagsWithMaterial(uPolygon) & pxCache->GetIgnoreFlags()) != 0) {
        return;
    }
    const Tavik_Physics_FaceKey uKey = MakeFaceKey(s_uCurrentAABBSector, uPolygon, 0);
    pxCache->AddFaceToCache(uKey);
    // Adding 1 sets the lowest bit, the triangle number. Polygon 5 of module 2 gives (2 << 32) |
    // 10 for its first triangle and (2 << 32) | 11 for its second.
    if (pxMesh->IsQuad(uPolygon)) {
        pxCache->AddFaceToCache(uKey + 1);
    }
}

bool Tavik_Physics_Environment::GetFace(Tavik_Physics_FaceKey uKey, Tavik_Physics_Face& xFace) {
    const Tavik_Module_Handler& xHandler = GetModuleHandler();
    const uint32_t uModule = GetModuleFromKey(uKey);
    if (uModule >= static_cast<uint32_t>(xHandler.GetNumModules())) {
        return false;
    }
    const Tavik_Module* pxModule = xHandler.GetModuleData(static_cast<int32_t>(uModule));
    const Tavik_CollisionMesh* pxMesh = pxModule != nullptr ? pxModule->m_pxCollisionMesh : nullptr;
    const uint32_t uPolygon = GetPolygonFromKey(uKey);
    if (pxMesh == nullptr || uPolygon >= pxMesh->GetNumPolys()) {
        return false;
    }
    const Tavik_CollisionMesh::Polygon& xPolygon = pxMesh->GetPoly(uPolygon);
    const Tavik_Vector_3* pxVertices = pxMesh->GetVertices();
    uint16_t auCorner[3];
    if (GetTriangleFromKey(uKey) == 0) {
        auCorner[0] = xPolygon.m_auVertex[0];
        auCorner[1] = xPolygon.m_auVertex[1];
        auCorner[2] = xPolygon.m_auVertex[2];
    } else {
        if (xPolygon.m_auVertex[3] == Tavik_CollisionMesh::NO_VERTEX) {
            return false;
        }
        // The order P2, P3, P0 keeps the winding of the first half, so both normals of a flat
        // convex quad point the same way.
        auCorner[0] = xPolygon.m_auVertex[2];
        auCorner[1] = xPolygon.m_auVertex[3];
        auCorner[2] = xPolygon.m_auVertex[0];
    }
    for (int32_t iCorner = 0; iCorner < 3; ++iCorner) {
        // A module is placed by translation alone; no rotation is applied to its vertices.
        xFace.m_axCorner[iCorner] = pxVertices[auCorner[iCorner]] + pxModule->m_xPosition;
    }
    const Tavik_Vector_3 xCross =
        (xFace.m_axCorner[1] - xFace.m_axCorner[0]).Cross(xFace.m_axCorner[2] - xFace.m_axCorner[0]);
    // A degenerate triangle keeps its (near) zero normal rather than dividing by nothing.
    const float fLengthSquared = xCross.LengthSquared();
    // The cross product's length is twice the triangle's area, so the limit on its square leaves
    // triangles of less than about 1.6e-8 in area without a unit normal.
    xFace.m_xNormal = fLengthSquared > 1.0e-15f ? xCross / std::sqrt(fLengthSquared) : xCross;
    return true;
}
