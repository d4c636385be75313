// The level's modules: cells of static geometry, each with its collision mesh and the list of modules
// visible from it. The handler keeps them with the box tree over all modules and one box tree per module
// over its polygons, and decides per camera which modules are linked in (reachable by one link step from
// the module the camera stands in) and which of those are visible (inside the camera's view).
//
// Visibility is one byte per module and one bit per camera (bits 0 to 6, the camera's
// Tavik_Camera::s_ucCameraIndexBitFlag); bit 0x80 of the linked-in byte marks modules around a server
// player. A module may come without a collision mesh: such a module has no box, is found by no position
// or box search and is never visible.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Bounding_Box.h"
#include "engine/core/Tavik_Vector_3.h"

class Tavik_CollisionMesh;
class Tavik_Environment;
class Tavik_LBAABB_Tree;
struct Tavik_LOS_InputData;
struct Tavik_LOS_OutputData;

class Tavik_Module {
public:
    Tavik_Module() = default;
    ~Tavik_Module();
    Tavik_Module(const Tavik_Module&) = delete;
    Tavik_Module& operator=(const Tavik_Module&) = delete;

    // Makes room for iCapacity links (length 0). False, with no links, when the memory cannot be had.
    bool CreateLinks(int32_t iCapacity);
    // Appends a link while there is room; false when the list is full.
    bool AddLink(int32_t iModule);
    void FreeLinks();
    // The world box (mesh box + position); false when the module has no mesh.
    bool GetWorldBox(Tavik_Bounding_Box& xBox) const;

    Tavik_CollisionMesh* m_pxCollisionMesh = nullptr;  // owned; null when the module has no geometry
    int32_t* m_piLinks = nullptr;                        // owned
    int32_t m_iNumLinks = 0;
    int32_t m_iLinkCapacity = 0;
    Tavik_Vector_3 m_xCentre;    // centre of the mesh's box plus the position, set by PreLoad
    Tavik_Vector_3 m_xPosition;  // world offset of the geometry (modules are never rotated)
};

class Tavik_Module_Handler {
public:
    // Called for a module index (box and position searches, culling lists, the players' hook).
    using ModuleCallback = void (*)(uint32_t uModule);

    static constexpr uint8_t kPlayersBit = 0x80;
    static constexpr uint32_t kFixedCullingListLength = 4;
    static constexpr uint32_t kMaxVariableCullingListLength = 16;

    Tavik_Module_Handler();
    ~Tavik_Module_Handler();
    Tavik_Module_Handler(const Tavik_Module_Handler&) = delete;
    Tavik_Module_Handler& operator=(const Tavik_Module_Handler&) = delete;

    // ---- Building (the level readers) -------------------------------------------------------------------
    // Once per level: as many empty modules as the environment describes. False when storage already
    // exists (a second module list would overrun it), the count is negative or memory runs out.
    bool AllocateModuleStorage(Tavik_Environment* pxEnvironment);
    bool IsStorageAllocated() const { return m_bStorageAllocated; }
    // Once per level: the byte arrays, the modules' centres, the polygon-tree array; links are emptied.
    void PreLoad();
    bool IsPreloaded() const { return m_bPreloaded; }
    // The link chunk has been read for this level (whatever it carried); cleared by Reset.
    void SetLinksLoaded() { m_bLinksLoaded = true; }
    bool AreLinksLoaded() const { return m_bLinksLoaded; }
    // Free what exists and make the module tree (empty), the conversion array (iCount entries, -1 each)
    // and the polygon-tree array (iCount null pointers). False when memory runs out.
    bool CreateLBAABBModuleTree();
    bool CreateModuleTreeLBAABBConversionArray(int32_t iCount);
    bool CreateLBAABBTreeForModule(int32_t iCount);
    // A new empty tree stored as module iModule's polygon tree (any earlier one freed); null when the
    // module index is outside the array or memory runs out.
    Tavik_LBAABB_Tree* CreatePolygonTree(int32_t iModule);
    // Frees every tree (when a tree chunk turns out malformed, none of it is kept).
    void FreeTrees();
    // Frees everything; count 0, storage and preload flags cleared.
    void Reset();

    // ---- Per frame -----------------------------------------------------------------------------------------
    // Links in the modules for the current camera: from pxModule when given (its index), else from the
    // modules containing the position (pxPosition or the camera's position).
    void Update(const Tavik_Vector_3* pxPosition, const int32_t* piModule);
    // The link walk from one module (one step along its links).
    void AddLinksFromModule(int32_t iModule);
    // The frustum test of the current camera over its linked-in modules.
    void CullRenderListForCurCam();
    // Draws the level geometry of the modules visible from each active camera (the console half).
    void Platform_Render();
    // Sets the players' bit on a module and its links (the game's hook calls it per module around a
    // server player).
    void BuildLinkedInListCallback(int32_t iModule);
    // Clears the players' bit on every module.
    void ClearPlayersBit();

    // ---- Queries -------------------------------------------------------------------------------------------
    // Calls fn(module) for every module whose world box overlaps the box.
    void TestModuleTree(const Tavik_Bounding_Box& xBox, ModuleCallback pfnCallback);
    // Calls fn(polygon) for the polygons of one module whose leaf boxes overlap the box (tree slot 1);
    // nothing when the module has no polygon tree.
    void TestTreeForModule(int32_t iModule, const Tavik_Bounding_Box& xBox, void (*pfnCallback)(uint32_t));
    // The level ray cast: the nearest front face (or either face of a two-sided polygon) of any module
    // within xOutput.m_fDistance, filtered by Tavik_LOS's current masks. On a hit it writes the distance,
    // normal, flags (with material bits), material, module and polygon and returns true. False without
    // touching the output when either record is missing; false when nothing was hit.
    bool FindPolyInLOS_New(const Tavik_LOS_InputData* pxInput, Tavik_LOS_OutputData* pxOutput);
    bool IsModuleLinked(int32_t iFrom, int32_t iTo) const;
    bool IsModuleLinkedInForCurrentCamera(int32_t iModule) const;
    bool IsModuleVisibleForCurrentCamera(int32_t iModule) const;
    // Seen by any camera: the players' bit while an external network runs with a server handler, else
    // the first active camera (made current in turn) whose bit is set in the linked-in byte.
    bool IsModuleSeenByAnyCamera(int32_t iModule) const;
    bool IsPointInVisibleModule(const Tavik_Vector_3& xPoint, int32_t& iHint) const;
    bool DoesBBIntersectVisibleModule(const Tavik_Bounding_Box& xBox, int32_t& iHint);
    bool DoesBBIntersectLinkedInModule(const Tavik_Bounding_Box& xBox);
    bool DoesBBIntersectLinkedInModule(const Tavik_Bounding_Box& xBox, int32_t iHint);
    // The module containing the point (the hint first when it contains it; otherwise the last found),
    // scenery modules only when asked; -1 when none.
    int32_t GetModuleIndexFromPosition(const Tavik_Vector_3& xPoint, int32_t iHint, bool bIncludeScenery);

    // ---- Culling lists -------------------------------------------------------------------------------------
    static void CullingListModuleCallback(uint32_t uModule);
    // Copies the fixed list (and -1 after it when it holds fewer than 4) and empties it.
    static void FillModuleList(int16_t* psDestination);
    static void SetLengthOfVariableLengthCullingList(uint32_t uLength);
    static void VariableLengthCullingListCallback(uint32_t uModule);
    // Copies the variable list (and -1 after it when it holds fewer than 16) and empties it; false when
    // it overflowed.
    static bool FillVariableLengthModuleList(int16_t* psDestination);

    // ---- Getters (indices checked: null, a zero vector or false outside the modules) -----------------------
    int32_t GetNumModules() const { return m_iNumModules; }
    Tavik_Module* GetModuleData(int32_t iModule);
    const Tavik_Module* GetModuleData(int32_t iModule) const;
    Tavik_CollisionMesh* GetCollisionMeshForModule(int32_t iModule) const;
    Tavik_Vector_3 GetCentreOfModule(int32_t iModule) const;
    // The mesh's box in mesh space; false when the module has none.
    bool GetBoundingBoxOfModule(int32_t iModule, Tavik_Bounding_Box& xBox) const;
    Tavik_LBAABB_Tree* GetModuleTree() const { return m_pxModuleTree; }
    int32_t* GetConversionArray() const { return m_piConversionArray; }
    int32_t GetConversionArrayLength() const { return m_iConversionArrayLength; }
    Tavik_LBAABB_Tree* GetPolygonTree(int32_t iModule) const;
    uint8_t GetVisibleByte(int32_t iModule) const;
    uint8_t GetLinkedInByte(int32_t iModule) const;
    Tavik_Environment* GetEnvironment() const { return m_pxEnvironment; }
    // True when the module is described as scenery by the environment.
    bool IsScenery(int32_t iModule) const;

    bool m_bUseLinks = true;
    bool m_bFrustumCull = true;
    bool m_bCullFromFixedPosition = false;
    Tavik_Vector_3 m_xFixedCullPosition;

    // The handler tree callbacks work for (saved and restored around every tree query).
    static Tavik_Module_Handler* s_pxCallbackHandler;
    static ModuleCallback s_pModuleTestCallbackFunction;
    static Tavik_Bounding_Box s_xModuleTestBB;
    static int16_t s_ausModuleList[kFixedCullingListLength];
    static uint16_t s_usNumModulesInList;
    static int16_t s_ausVariableLengthModuleList[kMaxVariableCullingListLength];
    static uint16_t s_usNumModulesInVariableList;
    static uint16_t s_usMaxNumModulesInVariableList;
    static int32_t s_iLastModuleIndex;
    static int32_t s_iVisibleModule;
    static bool s_bOverlapsLinkedInModule;
    static bool s_bIncludeScenery;
    static bool ForceRedrawAll;
    static bool g_bFirstRenderListModuleFound;

    // The game's hook, run once per frame after every camera's update: marks the modules around every
    // server player with the players' bit.
    static void Project_UpdateLinkedInListForPlayers();

private:
    // Module-tree leaf → module → the stored callback, when the module's world box overlaps the stored box.
    static void ModuleTreeLeafCallback(uint32_t uLeaf);
    // Bit helpers; nothing outside the arrays.
    void ClearCameraBits(uint8_t ucBit);

    Tavik_Module* m_pxModules = nullptr;
    Tavik_LBAABB_Tree* m_pxModuleTree = nullptr;
    int32_t* m_piConversionArray = nullptr;
    int32_t m_iConversionArrayLength = 0;
    Tavik_LBAABB_Tree** m_ppxPolygonTrees = nullptr;
    int32_t m_iNumPolygonTrees = 0;
    int32_t m_iNumModules = 0;
    uint8_t* m_pucVisible = nullptr;
    uint8_t* m_pucLinkedIn = nullptr;
    bool m_bStorageAllocated = false;
    bool m_bPreloaded = false;
    bool m_bLinksLoaded = false;
    Tavik_Environment* m_pxEnvironment = nullptr;
};
