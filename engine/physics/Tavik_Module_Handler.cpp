/*
 * Owns a level's modules, their links and the box trees over modules and polygons, and keeps two
 * bytes per module with a bit for each camera: linked in and visible. AllocateModuleStorage makes
 * the modules and PreLoad the bytes; after that Update sets a camera's bits by following links
 * from where it stands, and CullRenderListForCurCam narrows the visible bits to its view. Box and
 * position queries go through TestModuleTree, whose callbacks receive only a module number and
 * therefore find the handler and leave their answers in statics.
 */
#include "engine/physics/Tavik_Module_Handler.h"

#include <cmath>
#include <cstring>
#include <new>

#include "engine/core/Tavik_Frustum_Planes.h"
#include "engine/core/Tavik_ResourceAllocator.h"
#include "engine/net/Tavik_Network.h"
#include "engine/physics/Tavik_CollisionMesh.h"
#include "engine/physics/Tavik_Environment_System.h"
#include "engine/physics/Tavik_LBAABB_Tree.h"
#include "engine/render/Tavik_Camera.h"

Tavik_Module_Handler* Tavik_Module_Handler::s_pxCallbackHandler = nullptr;
Tavik_Module_Handler::ModuleCallback Tavik_Module_Handler::s_pModuleTestCallbackFunction = nullptr;
// The box of the module query in progress, kept here because the tree's callback receives nothing
// but a leaf number.
Tavik_Bounding_Box Tavik_Module_Handler::s_xModuleTestBB;
int16_t Tavik_Module_Handler::s_ausModuleList[kFixedCullingListLength] = {};
uint16_t Tavik_Module_Handler::s_usNumModulesInList = 0;
int16_t Tavik_Module_Handler::s_ausVariableLengthModuleList[kMaxVariableCullingListLength] = {};
uint16_t Tavik_Module_Handler::s_usNumModulesInVariableList = 0;
uint16_t Tavik_Module_Handler::s_usMaxNumModulesInVariableList = kMaxVariableCullingListLength;
// Answer slots of the query callbacks. Each query sets its slot to "none" before the tree is
// walked, since a walk that finds nothing writes nothing.
int32_t Tavik_Module_Handler::s_iLastModuleIndex = -1;
int32_t Tavik_Module_Handler::s_iVisibleModule = -1;
bool Tavik_Module_Handler::s_bOverlapsLinkedInModule = false;
bool Tavik_Module_Handler::s_bIncludeScenery = false;
bool Tavik_Module_Handler::ForceRedrawAll = false;
// While true, the next start module wipes the current camera's bits before adding its own;
// AddLinksFromModule then sets it back to false.
bool Tavik_Module_Handler::g_bFirstRenderListModuleFound = false;

namespace {

// Module allocations are accounted as module memory while the handler makes or frees them.
class ModuleResourceScope {
public:
    // Push and pop are tied to the object's lifetime, so the early returns after a failed
    // allocation stay balanced. Copying is deleted because a copy would pop a second time.
    ModuleResourceScope() { Tavik_ResourceAllocator::PushResource(TAVIK_RESOURCE_TYPE_MODULE); }
    ~ModuleResourceScope() { Tavik_ResourceAllocator::PopResource(); }
    ModuleResourceScope(const ModuleResourceScope&) = delete;
    ModuleResourceScope& operator=(const ModuleResourceScope&) = delete;
};

// The bounding sphere and the inscribed sphere are outside the view when:
bool IsSphereOutside(float fX, float fY, float fZ, float fRadius, const Tavik_CameraData& xCamera) {
    // Even the sphere's foremost point lies behind the camera.
    if (fZ + fRadius < 0.0f) {
        return true;
    }
    // The distance beyond a side plane is (|x| - z·tan)·cos, so comparing |x| - z·tan with radius
    // / cos gives the same answer. At a half angle of 45 degrees with x = 10, z = 5 and radius 3,
    // 5 is more than 3 × 1.414 = 4.24, so the sphere is outside. The absolute value covers left
    // and right in one test.
    if (std::fabs(fX) - fZ * xCamera.m_fTanHalfHorizontalFOV > fRadius * xCamera.m_fOneOverCosHalfHorizontalFOV) {
        return true;
    }
    return std::fabs(fY) - fZ * xCamera.m_fTanHalfVerticalFOV > fRadius * xCamera.m_fOneOverCosHalfVerticalFOV;
}

}  // namespace

// ---- Tavik_Module -------------------------------------------------------------------------------------------

Tavik_Module::~Tavik_Module() {
    // The module owns its mesh and its link list, so deleting the module array releases both.
    delete m_pxCollisionMesh;
    m_pxCollisionMesh = nullptr;
    FreeLinks();
}

bool Tavik_Module::CreateLinks(int32_t iCapacity) {
    FreeLinks();
    if (iCapacity <= 0) {
        // No links is a valid state that needs no array, while a negative count is a failure. In
        // both cases the old links are already gone.
        return iCapacity == 0;
    }
    m_piLinks = new (std::nothrow) int32_t[static_cast<uint32_t>(iCapacity)];
    if (m_piLinks == nullptr) {
        return false;
    }
    m_iLinkCapacity = iCapacity;
    return true;
}

bool Tavik_Module::AddLink(int32_t iModule) {
    if (m_piLinks == nullptr || m_iNumLinks >= m_iLinkCapacity) {
        return false;
    }
    // The number is stored as given, which is why the walks over links check it against the module
    // count before using it as an index.
    m_piLinks[m_iNumLinks++] = iModule;
    return true;
}

void Tavik_Module::FreeLinks() {
    delete[] m_piLinks;
    m_piLinks = nullptr;
    m_iNumLinks = 0;
    m_iLinkCapacity = 0;
}

bool Tavik_Module::GetWorldBox(Tavik_Bounding_Box& xBox) const {
    if (m_pxCollisionMesh == nullptr) {
        return false;
    }
    // The mesh's box is relative to the module, and only the position is added, no rotation. On
    // false the caller's box is left unchanged.
    xBox = m_pxCollisionMesh->GetBoundingBox();
    xBox.Translate(m_xPosition);
    return true;
}

// ---- Building -----------------------------------------------------------------------------------------------

Tavik_Module_Handler::Tavik_Module_Handler() = default;

Tavik_Module_Handler::~Tavik_Module_Handler() { Reset(); }

bool Tavik_Module_Handler::AllocateModuleStorage(Tavik_Environment* pxEnvironment) {
    // Storage is made once per level: a second module list would describe modules the first one's
    // storage was not made for.
    if (m_bStorageAllocated || pxEnvironment == nullptr || pxEnvironment->m_iNumModules < 0) {
        return false;
    }
    const int32_t iCount = pxEnvironment->m_iNumModules;
    ModuleResourceScope xScope;
    // A level without modules is accepted: no array is made, but the storage still counts as
    // allocated.
    if (iCount > 0) {
        m_pxModules = new (std::nothrow) Tavik_Module[static_cast<uint32_t>(iCount)];
        if (m_pxModules == nullptr) {
            return false;
        }
    }
    m_iNumModules = iCount;
    m_pxEnvironment = pxEnvironment;
    m_bStorageAllocated = true;
    return true;
}

void Tavik_Module_Handler::PreLoad() {
    // A second call does nothing until Reset clears the flag, so links added since the first call
    // survive it.
    if (m_bPreloaded) {
        return;
    }
    m_pxEnvironment = Tavik_Environment_System::s_pxCurrentEnvironment;
    if (!m_bStorageAllocated && m_pxEnvironment != nullptr) {
        AllocateModuleStorage(m_pxEnvironment);
    }
    ModuleResourceScope xScope;
    delete[] m_pucVisible;
    delete[] m_pucLinkedIn;
    m_pucVisible = nullptr;
    m_pucLinkedIn = nullptr;
    if (m_iNumModules > 0) {
        // The empty parentheses zero the bytes, so no module starts out as seen by a camera.
        m_pucVisible = new (std::nothrow) uint8_t[static_cast<uint32_t>(m_iNumModules)]();
        m_pucLinkedIn = new (std::nothrow) uint8_t[static_cast<uint32_t>(m_iNumModules)]();
    }
    for (int32_t iModule = 0; iModule < m_iNumModules; ++iModule) {
        Tavik_Module& xModule = m_pxModules[iModule];
        // Links go here, so a level's links have to be added after PreLoad, not before.
        xModule.FreeLinks();
        // A module without geometry has no box: its centre is its position.
        xModule.m_xCentre = xModule.m_xPosition;
        if (xModule.m_pxCollisionMesh != nullptr) {
            xModule.m_xCentre += xModule.m_pxCollisionMesh->GetBoundingBox().GetCentre();
        }
    }
    // Polygon trees that already exist are kept; only a missing pointer array is made, with every
    // entry null.
    if (m_ppxPolygonTrees == nullptr) {
        CreateLBAABBTreeForModule(m_iNumModules);
    }
    ForceRedrawAll = false;
    s_usNumModulesInList = 0;
    m_bPreloaded = true;
}

bool Tavik_Module_Handler::CreateLBAABBModuleTree() {
    ModuleResourceScope xScope;
    // The previous tree is dropped first. The conversion array is separate and stays as it is, so
    // it has to be made to match the new tree's leaves.
    delete m_pxModuleTree;
    m_pxModuleTree = new (std::nothrow) Tavik_LBAABB_Tree;
    return m_pxModuleTree != nullptr;
}

bool Tavik_Module_Handler::CreateModuleTreeLBAABBConversionArray(int32_t iCount) {
    ModuleResourceScope xScope;
    delete[] m_piConversionArray;
    m_piConversionArray = nullptr;
    m_iConversionArrayLength = 0;
    if (iCount <= 0) {
        return iCount == 0;
    }
    m_piConversionArray = new (std::nothrow) int32_t[static_cast<uint32_t>(iCount)];
    if (m_piConversionArray == nullptr) {
        return false;
    }
    for (int32_t iIndex = 0; iIndex < iCount; ++iIndex) {
        // -1 marks a leaf with no module yet; ModuleTreeLeafCallback passes over such leaves.
        m_piConversionArray[iIndex] = -1;
    }
    m_iConversionArrayLength = iCount;
    return true;
}

// The argument is the number of modules, not one module's index. Existing trees are deleted, then
// an array of null pointers is made for CreatePolygonTree to fill; a count of 0 only frees.
bool Tavik_Module_Handler::CreateLBAABBTreeForModule(int32_t iCount) {
    ModuleResourceScope xScope;
    for (int32_t iModule = 0; iModule < m_iNumPolygonTrees; ++iModule) {
        delete m_ppxPolygonTrees[iModule];
    }
    delete[] m_ppxPolygonTrees;
    m_ppxPolygonTrees = nullptr;
    m_iNumPolygonTrees = 0;
    if (iCount <= 0) {
        return iCount == 0;
    }
    m_ppxPolygonTrees = new (std::nothrow) Tavik_LBAABB_Tree*[static_cast<uint32_t>(iCount)]();
    if (m_ppxPolygonTrees == nullptr) {
        return false;
    }
    m_iNumPolygonTrees = iCount;
    return true;
}

Tavik_LBAABB_Tree* Tavik_Module_Handler::CreatePolygonTree(int32_t iModule) {
    if (iModule < 0 || iModule >= m_iNumPolygonTrees) {
        return nullptr;
    }
    ModuleResourceScope xScope;
    // A module's earlier tree is replaced, so pointers to it held elsewhere end here. The handler
    // keeps ownership of the new tree it returns.
    delete m_ppxPolygonTrees[iModule];
    m_ppxPolygonTrees[iModule] = new (std::nothrow) Tavik_LBAABB_Tree;
    return m_ppxPolygonTrees[iModule];
}

void Tavik_Module_Handler::FreeTrees() {
    ModuleResourceScope xScope;
    delete m_pxModuleTree;
    m_pxModuleTree = nullptr;
    // A count of 0 frees the array. With tree and array gone, TestModuleTree returns at once and
    // box queries find nothing through it.
    CreateModuleTreeLBAABBConversionArray(0);
    // The pointer array stays (PreLoad made it); only the trees go.
    for (int32_t iModule = 0; iModule < m_iNumPolygonTrees; ++iModule) {
        delete m_ppxPolygonTrees[iModule];
        m_ppxPolygonTrees[iModule] = nullptr;
    }
}

void Tavik_Module_Handler::Reset() {
    ModuleResourceScope xScope;
    delete[] m_pucVisible;
    delete[] m_pucLinkedIn;
    m_pucVisible = nullptr;
    m_pucLinkedIn = nullptr;
    // Counts of 0 take the free-only path of these two helpers, which also sets their lengths to
    // 0.
    CreateLBAABBTreeForModule(0);
    delete m_pxModuleTree;
    m_pxModuleTree = nullptr;
    CreateModuleTreeLBAABBConversionArray(0);
    // The module destructors free the collision meshes and links along with the array.
    delete[] m_pxModules;
    m_pxModules = nullptr;
    m_iNumModules = 0;
    // Clearing the flags is what lets AllocateModuleStorage and PreLoad run again for the next
    // level.
    m_bStorageAllocated = false;
    m_bPreloaded = false;
    m_bLinksLoaded = false;
    m_pxEnvironment = nullptr;
}

// ---- Per frame ------------------------------------------------------------------------------------------------

void Tavik_Module_Handler::ClearCameraBits(uint8_t ucBit) {
    // For the bit 0x02 the mask is 0xFD, so the bits of the other cameras and of the players
    // survive. The caller has checked that both arrays exist.
    const uint8_t ucKeep = static_cast<uint8_t>(~ucBit);
    for (int32_t iModule = 0; iModule < m_iNumModules; ++iModule) {
        m_pucVisible[iModule] &= ucKeep;
        m_pucLinkedIn[iModule] &= ucKeep;
    }
}

void Tavik_Module_Handler::Update(const Tavik_Vector_3* pxPosition, const int32_t* piModule) {
    if (m_iNumModules <= 0 || m_pucVisible == nullptr || m_pucLinkedIn == nullptr) {
        return;
    }
    const uint8_t ucBit = Tavik_Camera::s_ucCameraIndexBitFlag;
    // Without links every module becomes visible to this camera. The linked-in bits are not
    // touched, and culling looks only at modules that have one.
    if (!m_bUseLinks) {
        for (int32_t iModule = 0; iModule < m_iNumModules; ++iModule) {
            m_pucVisible[iModule] |= ucBit;
        }
        return;
    }
    const Tavik_Vector_3 xPosition = pxPosition != nullptr ? *pxPosition : Tavik_Camera::s_pxCurrentCamera->m_xPosition;
    if (piModule != nullptr) {
        // The bits are cleared before the module number is checked, so a scenery or out-of-range
        // number leaves this camera with no modules at all.
        ClearCameraBits(ucBit);
        AddLinksFromModule(*piModule);
        return;
    }
    // Every module whose box holds the camera starts a walk; none found leaves last frame's bits.
    TestModuleTree(Tavik_Bounding_Box(xPosition, xPosition),
                   [](uint32_t uModule) { s_pxCallbackHandler->AddLinksFromModule(static_cast<int32_t>(uModule)); });
}

void Tavik_Module_Handler::AddLinksFromModule(int32_t iModule) {
    if (iModule < 0 || iModule >= m_iNumModules || m_pucVisible == nullptr || m_pucLinkedIn == nullptr ||
        IsScenery(iModule)) {
        return;
    }
    const uint8_t ucBit = Tavik_Camera::s_ucCameraIndexBitFlag;
    if (g_bFirstRenderListModuleFound) {
        // The first start module of this camera's update wipes the previous frame; later ones add up.
        ClearCameraBits(ucBit);
        g_bFirstRenderListModuleFound = false;
    }
    // The start module belongs to both sets, whether or not it has links.
    m_pucVisible[iModule] |= ucBit;
    m_pucLinkedIn[iModule] |= ucBit;
    const Tavik_Environment_Module* const pxDescription =
        m_pxEnvironment != nullptr ? m_pxEnvironment->GetModuleDescription(iModule) : nullptr;
    if (pxDescription != nullptr) {
        // Flags are only added to the environment's word here, so those of several start modules
        // accumulate.
        m_pxEnvironment->m_uLinkedFlags |= pxDescription->m_uLinkedFlags;
    }
    const Tavik_Module& xModule = m_pxModules[iModule];
    // One step deep: the neighbours of the start module are marked, but their own links are not
    // followed.
    for (int32_t iLink = 0; iLink < xModule.m_iNumLinks; ++iLink) {
        const int32_t iLinked = xModule.m_piLinks[iLink];
        if (iLinked < 0 || iLinked >= m_iNumModules) {
            continue;
        }
        if ((m_pucVisible[iLinked] & ucBit) == 0) {
            m_pucVisible[iLinked] |= ucBit;
            const Tavik_Environment_Module* const pxLinked =
                m_pxEnvironment != nullptr ? m_pxEnvironment->GetModuleDescription(iLinked) : nullptr;
            // The low six bits hold the group, so 0x45 gives 5. Without a description the value 32
            // fails the test below, which also keeps a null environment from being used.
            const uint32_t uGroup = pxLinked != nullptr ? (pxLinked->m_uGroup & 63u) : 32u;
            // Only groups 0 to 31 have a bit in the mask.
            if (uGroup < 32u) {
                m_pxEnvironment->m_uLinkedGroupMask |= 1u << uGroup;
            }
        }
        // Set even when the module was already visible, because the path without links sets the
        // visible bit alone.
        m_pucLinkedIn[iLinked] |= ucBit;
    }
}

void Tavik_Module_Handler::CullRenderListForCurCam() {
    if (m_iNumModules <= 0 || m_pucVisible == nullptr || m_pucLinkedIn == nullptr) {
        return;
    }
    const uint8_t ucBit = Tavik_Camera::s_ucCameraIndexBitFlag;
    const Tavik_CameraData& xCamera = *Tavik_Camera::s_pxCurrentCamera;
    // Culling from a fixed position uses planes of its own, so the camera's stay as they are.
    Tavik_Frustum_Planes xFixedPlanes;
    Tavik_Frustum_Planes* pxPlanes = &Tavik_Camera::s_xFrustumPlanes;
    const Tavik_Vector_3 xCameraPosition = m_bCullFromFixedPosition ? m_xFixedCullPosition : xCamera.m_xPosition;
    const Tavik_Vector_3 xRight = xCamera.m_xOrientation.GetColumn(0);
    const Tavik_Vector_3 xDown = xCamera.m_xOrientation.GetColumn(1);
    const Tavik_Vector_3 xForward = xCamera.m_xOrientation.GetColumn(2);
    if (m_bCullFromFixedPosition) {
        pxPlanes = &xFixedPlanes;
    }
    for (int32_t iModule = 0; iModule < m_iNumModules; ++iModule) {
        // Modules that are not linked in keep whatever visible bit they have; this pass decides
        // only about the linked ones.
        if ((m_pucLinkedIn[iModule] & ucBit) == 0) {
            continue;
        }
        bool bVisible = true;
        Tavik_Bounding_Box xBox;
        if (!m_bFrustumCull) {
            bVisible = true;
        } else if (!m_pxModules[iModule].GetWorldBox(xBox)) {
            // No geometry: nothing to draw.
            bVisible = false;
        } else {
            const Tavik_Vector_3 xSize = xBox.GetSize();
            const Tavik_Vector_3 xOffset = xBox.GetCentre() - xCameraPosition;
            // Turns the offset into camera axes: x to the right, y down and z forward, as the
            // sphere test expects.
            const float fX = xRight.Dot(xOffset);
            const float fY = xDown.Dot(xOffset);
            const float fZ = xForward.Dot(xOffset);
            // Half the diagonal reaches every corner, and the factor 1.001 adds a small margin. A
            // box of 6 × 8 × 24 has a diagonal of 26 and so an outer radius of 13.013. If even
            // this sphere is outside, so is the box.
            const float fOuterRadius = 1.001f * 0.5f * xSize.Length();
            if (IsSphereOutside(fX, fY, fZ, fOuterRadius, xCamera)) {
                bVisible = false;
            } else {
                float fSmallest = xSize.x < xSize.y ? xSize.x : xSize.y;
                fSmallest = xSize.z < fSmallest ? xSize.z : fSmallest;
                // Slightly under half the shortest side, so the sphere stays within the box: 2.997
                // for a shortest side of 6.
                const float fInnerRadius = 0.4995f * fSmallest;
                // A box whose inner sphere passes stays visible without further work. Only boxes
                // between the two answers, with the outer sphere in and the inner one out, go on
                // to the dearer plane test.
                if (IsSphereOutside(fX, fY, fZ, fInnerRadius, xCamera)) {
                    // Planes are worked out at the point of need, so a view settled by spheres
                    // alone does not pay for them.
                    if (pxPlanes->m_bNeedsRebuild) {
                        if (m_bCullFromFixedPosition) {
                            pxPlanes->SetFromCamera(xCameraPosition, xRight, xDown, xForward,
                                                    xCamera.m_fHalfHorizontalFOV, xCamera.m_fHalfVerticalFOV);
                        } else {
                            pxPlanes->SetFromCurrentCamera();
                        }
                    }
                    bVisible = !pxPlanes->IsBoxOutside(xBox.GetMin(), xBox.GetMax());
                }
            }
        }
        // Written both ways, so a module culled in an earlier frame gets its bit back when it
        // returns to view.
        if (bVisible) {
            m_pucVisible[iModule] |= ucBit;
        } else {
            m_pucVisible[iModule] &= static_cast<uint8_t>(~ucBit);
        }
    }
}

void Tavik_Module_Handler::BuildLinkedInListCallback(int32_t iModule) {
    if (!m_bPreloaded || iModule < 0 || iModule >= m_iNumModules || m_pucLinkedIn == nullptr || IsScenery(iModule)) {
        return;
    }
    // Marks the module and its direct neighbours for the players. Calls add up until
    // ClearPlayersBit, and the visible bytes are not involved.
    m_pucLinkedIn[iModule] |= kPlayersBit;
    const Tavik_Module& xModule = m_pxModules[iModule];
    for (int32_t iLink = 0; iLink < xModule.m_iNumLinks; ++iLink) {
        const int32_t iLinked = xModule.m_piLinks[iLink];
        if (iLinked >= 0 && iLinked < m_iNumModules) {
            m_pucLinkedIn[iLinked] |= kPlayersBit;
        }
    }
}

void Tavik_Module_Handler::ClearPlayersBit() {
    if (m_pucLinkedIn == nullptr) {
        return;
    }
    for (int32_t iModule = 0; iModule < m_iNumModules; ++iModule) {
        // Only the players' bit goes; the cameras' linked-in bits share the byte and have to stay.
        m_pucLinkedIn[iModule] &= static_cast<uint8_t>(~kPlayersBit);
    }
}

// ---- Queries --------------------------------------------------------------------------------------------------

void Tavik_Module_Handler::ModuleTreeLeafCallback(uint32_t uLeaf) {
    Tavik_Module_Handler* const pxHandler = s_pxCallbackHandler;
    if (pxHandler == nullptr || uLeaf >= static_cast<uint32_t>(pxHandler->m_iConversionArrayLength)) {
        return;
    }
    // The tree numbers its own leaves, so each leaf is translated to a module before anything else
    // is looked up.
    const int32_t iModule = pxHandler->m_piConversionArray[uLeaf];
    Tavik_Bounding_Box xBox;
    // A module without geometry has no box to overlap.
    if (iModule < 0 || iModule >= pxHandler->m_iNumModules || !pxHandler->m_pxModules[iModule].GetWorldBox(xBox)) {
        return;
    }
    // The tree only proposes candidates; the module's own world box decides whether the callback
    // hears of it.
    if (xBox.Overlaps(s_xModuleTestBB) && s_pModuleTestCallbackFunction != nullptr) {
        s_pModuleTestCallbackFunction(static_cast<uint32_t>(iModule));
    }
}

void Tavik_Module_Handler::TestModuleTree(const Tavik_Bounding_Box& xBox, ModuleCallback pfnCallback) {
    if (m_pxModuleTree == nullptr || m_piConversionArray == nullptr || m_iNumModules <= 0) {
        return;
    }
    // Saving the three statics lets a callback start another query and still find its own handler,
    // function and box afterwards.
    Tavik_Module_Handler* const pxSavedHandler = s_pxCallbackHandler;
    const ModuleCallback pfnSavedCallback = s_pModuleTestCallbackFunction;
    const Tavik_Bounding_Box xSavedBox = s_xModuleTestBB;
    s_pxCallbackHandler = this;
    s_pModuleTestCallbackFunction = pfnCallback;
    s_xModuleTestBB = xBox;
    m_pxModuleTree->TestTreeWithBB(xBox, &ModuleTreeLeafCallback, 0);
    s_pxCallbackHandler = pxSavedHandler;
    s_pModuleTestCallbackFunction = pfnSavedCallback;
    s_xModuleTestBB = xSavedBox;
}

void Tavik_Module_Handler::TestTreeForModule(int32_t iModule, const Tavik_Bounding_Box& xBox,
                                             void (*pfnCallback)(uint32_t)) {
    Tavik_LBAABB_Tree* const pxTree = GetPolygonTree(iModule);
    if (pxTree == nullptr || pfnCallback == nullptr) {
        return;
    }
    // Only the handler needs saving. The callback goes straight to the tree and receives its leaf
    // numbers, without the conversion and box test that module queries get.
    Tavik_Module_Handler* const pxSavedHandler = s_pxCallbackHandler;
    s_pxCallbackHandler = this;
    pxTree->TestTreeWithBB(xBox, pfnCallback, 1);
    s_pxCallbackHandler = pxSavedHandler;
}

bool Tavik_Module_Handler::IsModuleLinked(int32_t iFrom, int32_t iTo) const {
    // A module counts as linked to itself. Otherwise only the list of iFrom is searched, so a link
    // stored just in the other direction does not count.
    if (iFrom == iTo) {
        return true;
    }
    const Tavik_Module* const pxModule = GetModuleData(iFrom);
    if (pxModule == nullptr) {
        return false;
    }
    for (int32_t iLink = 0; iLink < pxModule->m_iNumLinks; ++iLink) {
        if (pxModule->m_piLinks[iLink] == iTo) {
            return true;
        }
    }
    return false;
}

bool Tavik_Module_Handler::IsModuleLinkedInForCurrentCamera(int32_t iModule) const {
    // An unknown module has a byte of 0, so it reads as not linked in rather than as an error.
    return (GetLinkedInByte(iModule) & Tavik_Camera::s_ucCameraIndexBitFlag) != 0;
}

bool Tavik_Module_Handler::IsModuleVisibleForCurrentCamera(int32_t iModule) const {
    return (GetVisibleByte(iModule) & Tavik_Camera::s_ucCameraIndexBitFlag) != 0;
}

bool Tavik_Module_Handler::IsModuleSeenByAnyCamera(int32_t iModule) const {
    const uint8_t ucLinkedIn = GetLinkedInByte(iModule);
    // Where other machines hold the cameras, the players' bit stands for them all.
    if (Tavik_Network::s_bExternalNetworkActive && Tavik_Network::s_pfnProject_ServerMessageHandler != nullptr) {
        return (ucLinkedIn & kPlayersBit) != 0;
    }
    int32_t iCameras = Tavik_Camera::s_iNumberOfCameras;
    if (iCameras > static_cast<int32_t>(Tavik_Camera::kNumCameras)) {
        iCameras = static_cast<int32_t>(Tavik_Camera::kNumCameras);
    }
    for (int32_t iCamera = 0; iCamera < iCameras; ++iCamera) {
        // The camera pointer and bit read below follow the current camera, so each camera is made
        // current in turn. An inactive camera does not count, even if its bit is still set.
        Tavik_Camera::SetCurrentCamera(static_cast<uint32_t>(iCamera));
        if (Tavik_Camera::s_pxCurrentCamera->m_bActive && (ucLinkedIn & Tavik_Camera::s_ucCameraIndexBitFlag) != 0) {
            return true;
        }
    }
    return false;
}

bool Tavik_Module_Handler::IsPointInVisibleModule(const Tavik_Vector_3& xPoint, int32_t& iHint) const {
    if (!m_bPreloaded) {
        return false;
    }
    Tavik_Bounding_Box xBox;
    // A caller that keeps iHint between calls avoids the scan while the point stays in the same
    // seen module.
    if (iHint >= 0 && iHint < m_iNumModules && m_pxModules[iHint].GetWorldBox(xBox) && xBox.Contains(xPoint) &&
        IsModuleSeenByAnyCamera(iHint)) {
        return true;
    }
    for (int32_t iModule = 0; iModule < m_iNumModules; ++iModule) {
        if (IsScenery(iModule) || !m_pxModules[iModule].GetWorldBox(xBox) || !xBox.Contains(xPoint)) {
            continue;
        }
        // Boxes may overlap, so a module that holds the point but is not seen does not end the
        // search.
        if (IsModuleSeenByAnyCamera(iModule)) {
            iHint = iModule;
            return true;
        }
    }
    return false;
}

bool Tavik_Module_Handler::DoesBBIntersectVisibleModule(const Tavik_Bounding_Box& xBox, int32_t& iHint) {
    Tavik_Bounding_Box xModuleBox;
    // Both the hint and the search ask about the current camera's visible bit, not about any
    // camera's linked-in bit as the queries below do.
    if (iHint >= 0 && iHint < m_iNumModules && IsModuleVisibleForCurrentCamera(iHint) &&
        m_pxModules[iHint].GetWorldBox(xModuleBox) && xModuleBox.Overlaps(xBox)) {
        return true;
    }
    s_iVisibleModule = -1;
    // The lambda captures nothing: it reaches the handler through s_pxCallbackHandler and leaves
    // its answer in a static. If several modules match, the last one reported wins.
    TestModuleTree(xBox, [](uint32_t uModule) {
        const Tavik_Module_Handler& xHandler = *s_pxCallbackHandler;
        const int32_t iModule = static_cast<int32_t>(uModule);
        if (xHandler.m_bPreloaded && !xHandler.IsScenery(iModule) && xHandler.IsModuleVisibleForCurrentCamera(iModule)) {
            s_iVisibleModule = iModule;
        }
    });
    // A miss stores -1 in the hint, so the next call goes straight to the tree.
    iHint = s_iVisibleModule;
    return s_iVisibleModule != -1;
}

bool Tavik_Module_Handler::DoesBBIntersectLinkedInModule(const Tavik_Bounding_Box& xBox) {
    // The callback can only raise this flag, so it has to start out false.
    s_bOverlapsLinkedInModule = false;
    TestModuleTree(xBox, [](uint32_t uModule) {
        const Tavik_Module_Handler& xHandler = *s_pxCallbackHandler;
        const int32_t iModule = static_cast<int32_t>(uModule);
        if (!xHandler.IsScenery(iModule) && xHandler.IsModuleSeenByAnyCamera(iModule)) {
            s_bOverlapsLinkedInModule = true;
        }
    });
    return s_bOverlapsLinkedInModule;
}

bool Tavik_Module_Handler::DoesBBIntersectLinkedInModule(const Tavik_Bounding_Box& xBox, int32_t iHint) {
    Tavik_Bounding_Box xModuleBox;
    // The box test comes before the camera test, which may step through every camera.
    if (iHint >= 0 && iHint < m_iNumModules && m_pxModules[iHint].GetWorldBox(xModuleBox) &&
        xModuleBox.Overlaps(xBox) && IsModuleSeenByAnyCamera(iHint)) {
        return true;
    }
    return DoesBBIntersectLinkedInModule(xBox);
}

int32_t Tavik_Module_Handler::GetModuleIndexFromPosition(const Tavik_Vector_3& xPoint, int32_t iHint,
                                                         bool bIncludeScenery) {
    Tavik_Bounding_Box xBox;
    // A hint that still holds the point is returned as it is; the scenery choice applies to the
    // tree search below.
    if (iHint >= 0 && iHint < m_iNumModules && m_pxModules[iHint].GetWorldBox(xBox) && xBox.Contains(xPoint)) {
        return iHint;
    }
    s_iLastModuleIndex = -1;
    // Saved and put back so that a query started from within another one's callback does not
    // change the outer query's choice.
    const bool bSavedIncludeScenery = s_bIncludeScenery;
    s_bIncludeScenery = bIncludeScenery;
    // The point is passed as a box of zero size. Where module boxes overlap, the last accepted
    // module is the answer, and -1 means none.
    TestModuleTree(Tavik_Bounding_Box(xPoint, xPoint), [](uint32_t uModule) {
        const int32_t iModule = static_cast<int32_t>(uModule);
        if (s_bIncludeScenery || !s_pxCallbackHandler->IsScenery(iModule)) {
            s_iLastModuleIndex = iModule;
        }
    });
    s_bIncludeScenery = bSavedIncludeScenery;
    return s_iLastModuleIndex;
}

// ---- Culling lists ----------------------------------------------------------------------------------------

void Tavik_Module_Handler::CullingListModuleCallback(uint32_t uModule) {
    const Tavik_Module_Handler* const pxHandler = s_pxCallbackHandler;
    if (pxHandler == nullptr || !pxHandler->m_bPreloaded || pxHandler->IsScenery(static_cast<int32_t>(uModule))) {
        return;
    }
    // Nothing here checks for repeats: each report takes an entry. The list is not emptied here
    // either; FillModuleList does that.
    if (s_usNumModulesInList < kFixedCullingListLength) {
        s_ausModuleList[s_usNumModulesInList++] = static_cast<int16_t>(uModule);
    } else {
        // Too many modules: the list stands for "everything".
        s_ausModuleList[0] = -1;
    }
}

void Tavik_Module_Handler::FillModuleList(int16_t* psDestination) {
    for (uint32_t uEntry = 0; uEntry < s_usNumModulesInList; ++uEntry) {
        psDestination[uEntry] = s_ausModuleList[uEntry];
    }
    // Modules 4, 7 and 9 come out as 4, 7, 9, -1. A completely full list has no closing -1, so
    // readers must also stop at kFixedCullingListLength, and the destination needs that many
    // entries.
    if (s_usNumModulesInList < kFixedCullingListLength) {
        psDestination[s_usNumModulesInList] = -1;
    }
    // Emptied for the next gathering, since the callback only appends.
    s_usNumModulesInList = 0;
}

void Tavik_Module_Handler::SetLengthOfVariableLengthCullingList(uint32_t uLength) {
    // Takes effect for the modules gathered afterwards. A longer request is cut to the size of the
    // static array.
    s_usMaxNumModulesInVariableList =
        static_cast<uint16_t>(uLength < kMaxVariableCullingListLength ? uLength : kMaxVariableCullingListLength);
}

void Tavik_Module_Handler::VariableLengthCullingListCallback(uint32_t uModule) {
    const Tavik_Module_Handler* const pxHandler = s_pxCallbackHandler;
    if (pxHandler == nullptr || !pxHandler->m_bPreloaded || pxHandler->IsScenery(static_cast<int32_t>(uModule))) {
        return;
    }
    if (s_usNumModulesInVariableList < s_usMaxNumModulesInVariableList) {
        s_ausVariableLengthModuleList[s_usNumModulesInVariableList++] = static_cast<int16_t>(uModule);
    } else {
        // Overwriting the first entry marks the overflow while the count stays, and
        // FillVariableLengthModuleList looks for that mark.
        s_ausVariableLengthModuleList[0] = -1;
    }
}

bool Tavik_Module_Handler::FillVariableLengthModuleList(int16_t* psDestination) {
    for (uint32_t uEntry = 0; uEntry < s_usNumModulesInVariableList; ++uEntry) {
        psDestination[uEntry] = s_ausVariableLengthModuleList[uEntry];
    }
    // The comparison is with the array's maximum, not the length set: with a length of 4 and 4
    // modules the -1 goes into a fifth entry, so the destination needs room for it.
    if (s_usNumModulesInVariableList < kMaxVariableCullingListLength) {
        psDestination[s_usNumModulesInVariableList] = -1;
    }
    // The first entry can still hold -1 from an earlier overflow, so the mark only counts when
    // modules were gathered. False tells the caller that the list stands for everything.
    const bool bOverflowed = s_usNumModulesInVariableList != 0 && s_ausVariableLengthModuleList[0] == -1;
    s_usNumModulesInVariableList = 0;
    return !bOverflowed;
}

// ---- Getters --------------------------------------------------------------------------------------------------

Tavik_Module* Tavik_Module_Handler::GetModuleData(int32_t iModule) {
    // Any number outside the loaded modules gives null, including the -1 that the position query
    // returns for "none".
    return iModule >= 0 && iModule < m_iNumModules ? &m_pxModules[iModule] : nullptr;
}

const Tavik_Module* Tavik_Module_Handler::GetModuleData(int32_t iModule) const {
    return iModule >= 0 && iModule < m_iNumModules ? &m_pxModules[iModule] : nullptr;
}

Tavik_CollisionMesh* Tavik_Module_Handler::GetCollisionMeshForModule(int32_t iModule) const {
    const Tavik_Module* const pxModule = GetModuleData(iModule);
    return pxModule != nullptr ? pxModule->m_pxCollisionMesh : nullptr;
}

Tavik_Vector_3 Tavik_Module_Handler::GetCentreOfModule(int32_t iModule) const {
    const Tavik_Module* const pxModule = GetModuleData(iModule);
    // The centre is the one PreLoad worked out, so it does not follow a later change of position
    // or mesh.
    return pxModule != nullptr ? pxModule->m_xCentre : Tavik_Vector_3();
}

bool Tavik_Module_Handler::GetBoundingBoxOfModule(int32_t iModule, Tavik_Bounding_Box& xBox) const {
    const Tavik_CollisionMesh* const pxMesh = GetCollisionMeshForModule(iModule);
    if (pxMesh == nullptr) {
        return false;
    }
    // This box is relative to the module; GetWorldBox gives the one moved to its position.
    xBox = pxMesh->GetBoundingBox();
    return true;
}

Tavik_LBAABB_Tree* Tavik_Module_Handler::GetPolygonTree(int32_t iModule) const {
    // Null also for a valid module until CreatePolygonTree has made its tree, or after FreeTrees.
    return iModule >= 0 && iModule < m_iNumPolygonTrees ? m_ppxPolygonTrees[iModule] : nullptr;
}

uint8_t Tavik_Module_Handler::GetVisibleByte(int32_t iModule) const {
    // Before PreLoad or outside the modules the byte reads as 0, meaning seen by no camera, so the
    // bit tests need no checks of their own.
    return m_pucVisible != nullptr && iModule >= 0 && iModule < m_iNumModules ? m_pucVisible[iModule] : 0;
}

uint8_t Tavik_Module_Handler::GetLinkedInByte(int32_t iModule) const {
    return m_pucLinkedIn != nullptr && iModule >= 0 && iModule < m_iNumModules ? m_pucLinkedIn[iModule] : 0;
}

bool Tavik_Module_Handler::IsScenery(int32_t iModule) const {
    const Tavik_Environment_Module* const pxDescription =
        m_pxEnvironment != nullptr ? m_pxEnvironment->GetModuleDescription(iModule) : nullptr;
    // A module without a description is treated as ordinary, so it takes part in link walks and
    // queries.
    return pxDescription != nullptr && pxDescription->IsScenery();
}
