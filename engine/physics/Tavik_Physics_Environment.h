// Fills a ragdoll's face cache with the level triangles near it, and turns a face key back into its
// world-space triangle. A face key names one triangle of one module's collision mesh: a triangle
// polygon gives one, a quad two (its corners (P0, P1, P2) and (P2, P3, P0)).
//
// The key is 64 bits wide, (module << 32) | (polygon << 1) | triangle, so that every polygon of a
// module gets keys of its own however many polygons the mesh holds; a narrower key folded polygon
// indices from 32,768 on onto earlier ones.
#pragma once

#include "engine/core/Tavik_Base.h"

#include "engine/core/Tavik_AVector3.h"

class Tavik_Module_Handler;
class Tavik_Physics_EnvironmentCache;

using Tavik_Physics_FaceKey = uint64_t;

// One level triangle in world space with its unit normal unit((V1 − V0) × (V2 − V0)).
struct Tavik_Physics_Face {
    Tavik_AVector3 m_axCorner[3];
    Tavik_AVector3 m_xNormal;
};

class Tavik_Physics_Environment {
public:
    // Polygon indices at or above this cannot be keyed (the index must fit in 31 bits).
    static constexpr uint32_t kMaxKeyedPolygons = 0x80000000u;

    static constexpr Tavik_Physics_FaceKey MakeFaceKey(uint32_t uModule, uint32_t uPolygon, uint32_t uTriangle) {
        return (static_cast<Tavik_Physics_FaceKey>(uModule) << 32) |
               (static_cast<Tavik_Physics_FaceKey>(uPolygon) << 1) | (uTriangle & 1u);
    }
    static constexpr uint32_t GetModuleFromKey(Tavik_Physics_FaceKey uKey) { return static_cast<uint32_t>(uKey >> 32); }
    static constexpr uint32_t GetPolygonFromKey(Tavik_Physics_FaceKey uKey) {
        return static_cast<uint32_t>((uKey & 0xFFFFFFFFu) >> 1);
    }
    static constexpr uint32_t GetTriangleFromKey(Tavik_Physics_FaceKey uKey) { return static_cast<uint32_t>(uKey & 1u); }

    // Gathers into the cache the faces of every module's polygon tree that overlap the cache's box,
    // leaving out modules without a collision mesh, modules whose mesh flags share a bit with the
    // cache's ignore flags, and polygons whose flags (with their material's bits) do.
    static void FillCache(Tavik_Physics_EnvironmentCache* pxCache);
    // The polygon tree's callback during FillCache: polygon uPolygon of module s_uCurrentAABBSector.
    static void FaceSearchCallback(uint32_t uPolygon);

    // The world triangle of a key: mesh vertices plus the module's position. False (face untouched)
    // when the module, its mesh, the polygon or the quad's second half no longer exists.
    static bool GetFace(Tavik_Physics_FaceKey uKey, Tavik_Physics_Face& xFace);

    // The level the ragdolls collide with: Tavik_Module_System's handler unless a tool or benchmark that
    // keeps a level of its own sets another; null goes back to the module system's.
    static void SetModuleHandler(Tavik_Module_Handler* pxHandler) { s_pxModuleHandler = pxHandler; }
    static Tavik_Module_Handler& GetModuleHandler();

    static Tavik_Physics_EnvironmentCache* s_pxCurrentCache;
    static uint32_t s_uCurrentAABBSector;

private:
    static Tavik_Module_Handler* s_pxModuleHandler;
};
