// The level ray cast: the module tree finds the modules along the ray nearest first, and each module's
// polygon tree finds its polygons along the ray; both walks stop at boxes beyond the nearest hit so far.

#include "engine/core/Tavik_Maths.h"
#include "engine/physics/Tavik_CollisionMesh.h"
#include "engine/physics/Tavik_LBAABB_Tree.h"
#include "engine/physics/Tavik_LOS.h"
#include "engine/physics/Tavik_Module_Handler.h"

namespace {

// The cast in progress (casts never nest).
const Tavik_LOS_InputData* g_pxLOSInput = nullptr;
Tavik_LOS_OutputData* g_pxLOSOutput = nullptr;
int32_t g_iCurrentModule = -1;
const Tavik_CollisionMesh* g_pxCurrentMesh = nullptr;
Tavik_Vector_3 g_xModuleSpaceOrigin;
int32_t g_iHitModule = -1;
int32_t g_iHitPoly = -1;

// A triangle hit counts from the ray's start on (a ray starting on the plane hits at 0), nearer than
// the best so far, and on the front face unless the polygon is two-sided.
bool CountsAsHit(const Tavik_Vector_3& xP0, const Tavik_Vector_3& xP1, const Tavik_Vector_3& xP2, bool bTwoSided,
                 float& rfMaxDistance) {
    bool bFrontFacing = false;
    const float fDistance = Tavik_Maths::RayIntersectsTri(g_xModuleSpaceOrigin, g_pxLOSInput->m_xDirection, xP0, xP1,
                                                          xP2, &bFrontFacing);
    if (fDistance >= 0.0f && fDistance < rfMaxDistance && (bFrontFacing || bTwoSided)) {
        rfMaxDistance = fDistance;
        return true;
    }
    return false;
}

void LOSPolygonCallback(uint32_t uPoly, float& rfMaxDistance) {
    const Tavik_CollisionMesh* const pxMesh = g_pxCurrentMesh;
    // The tree is level data: a leaf beyond the mesh's polygons names nothing.
    if (pxMesh == nullptr || uPoly >= pxMesh->GetNumPolys()) {
        return;
    }
    const uint32_t uFlags = pxMesh->GetPolyFlagsWithMaterial(uPoly);
    if (Tavik_LOS::s_uPolyFlagsToTestFor != Tavik_LOS_InputData::TEST_FOR_ALL &&
        (uFlags & Tavik_LOS::s_uPolyFlagsToTestFor) == 0) {
        return;
    }
    if ((uFlags & Tavik_LOS::s_uPolyFlagsToIgnore) != 0) {
        return;
    }
    const bool bTwoSided = (uFlags & Tavik_Collision_Object::POLY_FLAG_TWO_SIDED) != 0;
    const Tavik_CollisionMesh::Polygon& xPoly = pxMesh->GetPoly(uPoly);
    const Tavik_Vector_3* const pxVertices = pxMesh->GetVertices();
    const Tavik_Vector_3& xP0 = pxVertices[xPoly.m_auVertex[0]];
    const Tavik_Vector_3& xP1 = pxVertices[xPoly.m_auVertex[1]];
    const Tavik_Vector_3& xP2 = pxVertices[xPoly.m_auVertex[2]];
    if (CountsAsHit(xP0, xP1, xP2, bTwoSided, rfMaxDistance)) {
        g_iHitModule = g_iCurrentModule;
        g_iHitPoly = static_cast<int32_t>(uPoly);
        return;
    }
    if (pxMesh->IsQuad(uPoly) && CountsAsHit(xP2, pxVertices[xPoly.m_auVertex[3]], xP0, bTwoSided, rfMaxDistance)) {
        g_iHitModule = g_iCurrentModule;
        g_iHitPoly = static_cast<int32_t>(uPoly);
    }
}

void LOSModuleCallback(uint32_t uLeaf, float& rfMaxDistance) {
    Tavik_Module_Handler* const pxHandler = Tavik_Module_Handler::s_pxCallbackHandler;
    if (pxHandler == nullptr || uLeaf >= static_cast<uint32_t>(pxHandler->GetConversionArrayLength())) {
        return;
    }
    const int32_t iModule = pxHandler->GetConversionArray()[uLeaf];
    const Tavik_Module* const pxModule = pxHandler->GetModuleData(iModule);
    // A module may come without geometry: there is nothing in it to hit.
    if (pxModule == nullptr || pxModule->m_pxCollisionMesh == nullptr) {
        return;
    }
    const Tavik_CollisionMesh* const pxMesh = pxModule->m_pxCollisionMesh;
    if ((pxMesh->GetPolyFlags() & Tavik_LOS::s_uPolyFlagsToIgnore) != 0) {
        return;
    }
    g_iCurrentModule = iModule;
    g_pxCurrentMesh = pxMesh;
    g_xModuleSpaceOrigin = g_pxLOSInput->m_xOrigin - pxModule->m_xPosition;
    Tavik_LBAABB_Tree* const pxTree = pxHandler->GetPolygonTree(iModule);
    if (pxTree != nullptr) {
        // The polygon trees are built in world space, so the world ray walks them.
        pxTree->TestTreeWithRay(g_pxLOSInput->m_xOrigin, g_pxLOSInput->m_xDirection, &rfMaxDistance,
                                &LOSPolygonCallback, 1);
    }
}

}  // namespace

bool Tavik_Module_Handler::FindPolyInLOS_New(const Tavik_LOS_InputData* pxInput, Tavik_LOS_OutputData* pxOutput) {
    g_pxLOSInput = pxInput;
    g_pxLOSOutput = pxOutput;
    if (pxInput == nullptr || pxOutput == nullptr) {
        return false;
    }
    g_iHitModule = -1;
    g_iHitPoly = -1;
    Tavik_Module_Handler* const pxSavedHandler = s_pxCallbackHandler;
    s_pxCallbackHandler = this;
    if (m_pxModuleTree != nullptr && m_piConversionArray != nullptr) {
        m_pxModuleTree->TestTreeWithRay(pxInput->m_xOrigin, pxInput->m_xDirection, &pxOutput->m_fDistance,
                                        &LOSModuleCallback, 0);
    }
    s_pxCallbackHandler = pxSavedHandler;
    g_iCurrentModule = -1;
    g_pxCurrentMesh = nullptr;
    if (g_iHitModule == -1) {
        return false;
    }
    const Tavik_CollisionMesh* const pxMesh = GetCollisionMeshForModule(g_iHitModule);
    if (pxMesh == nullptr) {
        return true;
    }
    const uint32_t uPoly = static_cast<uint32_t>(g_iHitPoly);
    // Modules are never rotated, so the mesh-space normal is the world-space one.
    pxOutput->m_xNormal = pxMesh->GetPolyNormal(uPoly);
    pxOutput->m_uPolyFlags = pxMesh->GetPolyFlagsWithMaterial(uPoly);
    pxOutput->m_sMaterial = pxMesh->GetPolyMaterial(uPoly);
    pxOutput->m_iModule = g_iHitModule;
    pxOutput->m_iPoly = g_iHitPoly;
    return true;
}
