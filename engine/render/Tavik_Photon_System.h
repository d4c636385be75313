// Point lights ("photons"). Static photons are built once per level from the authored static lights and
// found through a bounding-box tree; dynamic photons are made and destroyed at run time by whatever emits
// light and live in a growable pool addressed by handles. The level-geometry renderer asks for the
// strongest photons touching a mesh's box; the dynamic irradiance walks every dynamic photon.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Bounding_Box.h"
#include "engine/core/Tavik_Vector_3.h"

class Tavik_AABB_Tree;
class Tavik_PhotonPool;

struct Tavik_Photon {
    static constexpr uint32_t FLAG_ON = 0x80000000u;  // dynamic photons without it give no light
    static constexpr uint32_t FLAG_BOX = 0x10000000u;  // reaches only inside its bounding box
    static constexpr uint32_t FLAG_SHADOW_VOLUME = 0x08000000u;  // darkens by its red instead of lighting
    static constexpr uint32_t FLAG_STATIC = 0x04000000u;  // made from an authored light
    static constexpr uint32_t FLAG_NOT_FOR_LEVEL_GEOMETRY = 0x02000000u;

    Tavik_Vector_3 m_xPosition;
    // Radius in world units; 0 or less gives no light.
    float m_fRange = 0.0f;
    float m_fRed = 0.0f;
    float m_fGreen = 0.0f;
    float m_fBlue = 0.0f;
    // Pool handle of a dynamic photon.
    int32_t m_iHandle = -1;
    // Used when FLAG_BOX is set.
    Tavik_Bounding_Box m_xBoundingBox;
    uint32_t m_uFlags = 0;
};

// One entry of the query result.
struct Tavik_LocalPhoton {
    Tavik_Photon* m_pxPhoton = nullptr;
    float m_fInfluence = 0.0f;
};

class Tavik_Photon_System {
public:
    static constexpr uint32_t MAX_LOCAL_PHOTONS = 32;
    static constexpr int32_t DYNAMIC_BLOCK_SIZE = 16;

    // The empty dynamic pool; no static photons.
    static void Initialise();
    // Every dynamic photon and handle goes at once (the static ones are rebuilt by the lighting system).
    static void Reset();
    // Frees the pool, the static photons and their tree.
    static void Shutdown();

    // A dynamic photon whose flags are exactly FLAG_ON and whose handle is set; its other fields are
    // whatever its last user left. Null when memory runs out or before Initialise.
    static Tavik_Photon* CreatePhoton();
    // Returns the photon's handle to the pool. Null, handle -1 and handles not in use are ignored; the
    // memory stays in its block.
    static void DestroyPhoton(const Tavik_Photon* photon);
    // The dynamic photon of a handle in use, or null.
    static Tavik_Photon* GetDynamicPhoton(int32_t handle);
    static uint32_t GetNumberOfDynamicPhotons();
    // Calls the visitor for every dynamic photon in use (block by block, newest block first; within a
    // block from the last in-use entry to the first).
    static void ForEachDynamicPhoton(void (*visitor)(Tavik_Photon& photon, void* context), void* context);

    // Builds LocalPhotons: the strongest photons (at most maxCount) whose reach meets the box, sorted by
    // influence, largest first. With clearList false the query adds to the previous list. A query that
    // does not ask for static photons counts as one for level geometry.
    static void MakePhotonListForBoundingBox(const Tavik_Bounding_Box& box, const Tavik_Vector_3& centre,
                                             bool includeStatic, bool includeDynamic, unsigned maxCount,
                                             bool clearList);
    // The per-photon tests of a query.
    static void DynamicPhotonCallback(Tavik_Photon* photon);
    // The static tree's leaf callback; always true so the walk goes on.
    static bool StaticPhotonCallback(unsigned short index);
    // One box per static photon (its reach, cut to its own box when it has one); no centres (false).
    static bool AABBTreeCreateCallback(unsigned count, Tavik_Bounding_Box* boxes, Tavik_Vector_3* centres);
    // Largest influence first: 1 when a's is smaller, -1 when greater, 0 when equal.
    static int PhotonSortSub(const void* a, const void* b);

    // For the lighting system: frees the static photons and their tree.
    static void FreeStaticPhotons();
    // For the lighting system: builds the tree over the s_uNumberOfStaticPhotons photons in
    // s_pxStaticPhotonStorage (which the photon system then owns); false when memory runs out.
    static bool BuildStaticPhotonTree();

    static Tavik_PhotonPool* s_pxDynamicPhotonList;
    // Allocated with Tavik_Malloc.
    static Tavik_Photon* s_pxStaticPhotonStorage;
    static uint32_t s_uNumberOfStaticPhotons;
    static Tavik_AABB_Tree* s_pxStaticPhotonTree;
    // The reach of each static photon as given to the tree (exact, where the tree's boxes are coarse).
    static Tavik_Bounding_Box* s_pxStaticPhotonBoxes;

    static Tavik_LocalPhoton LocalPhotons[MAX_LOCAL_PHOTONS];
    static uint32_t NumberOfLocalPhotons;
    // The query in progress (null between queries).
    static const Tavik_Vector_3* s_pxProximityTestCentre;
    static const Tavik_Bounding_Box* s_pxProximityTestBoundingBox;
    // Brightness left by shadow-volume photons around the last query that gathered static photons.
    static float s_fShadowVolumeScale;
    static bool s_bGettingPhotonsForEnv;
};
