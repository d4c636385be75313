// The console's shadow renderer: characters' round and limb shadows, each a segment on the ground with a
// width and a strength, queued between BeginRender and EndRender, projected straight down onto the
// level's collision polygons, clipped to a slab around the ground height and painted with the shadow
// texture.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Vector_3.h"
#include "engine/platform/Tavik_GX_Shadow_Bone.h"
#include "engine/platform/Tavik_GX_Shadow_Vertex.h"
#include "engine/render/Tavik_Decal_Vertex.h"

class Tavik_GX_ShadowRenderer {
public:
    static constexpr uint32_t kMaxShadows = 32;
    // Stored polygons of one whole-body shadow; further ones are dropped.
    static constexpr uint32_t kMaxStoredPolygons = 512;
    // A triangle clipped by the two faces of the slab keeps at most five corners; room for nine.
    static constexpr uint32_t kMaxPolygonVertices = 9;
    static constexpr const char* kShadowTextureName = "\\graphicnovel\\shadow.bmp";
    // Half the slab's thickness about the ground height.
    static constexpr float kSlabHalfHeight = 1.0f;
    // Ground height below the lowest queued point when no reference is given.
    static constexpr float kGroundBelowLowestPoint = 0.1f;
    // A triangle must face up by more than this (dot of its normal with up) to take a shadow.
    static constexpr float kFacingThreshold = -0.02f;

    static void BeginRender();
    // Queued while fewer than 32 are; further ones are ignored.
    static void AddShadow(const Tavik_Vector_3& start, const Tavik_Vector_3& end, float width, float strength);
    // Projects and draws the queued shadows for every camera in the mask: one whole-body shadow about the
    // reference position (stored, then drawn per camera), or limb shadows without one (drawn as built).
    static void EndRender(uint32_t cameraMask, bool wholeBody, const Tavik_Vector_3* reference);
    // The decal system's clipper (same routine).
    static unsigned ClipPolyToPlane(Tavik_Decal_Vertex* in, unsigned count, Tavik_Decal_Vertex* out,
                                    Tavik_Vector_3& normal, float d);

    // The number of polygons the last whole-body EndRender stored.
    static uint32_t GetNumStoredPolygons() { return s_uNumStoredPolygons; }

    static uint32_t s_uNumShadows;
    static Tavik_GX_Shadow_Bone s_axShadowBones[kMaxShadows];
    static int32_t s_iShadowTexture;
    static Tavik_GX_Shadow_Vertex g_aaxVertexBuffer[kMaxStoredPolygons][kMaxPolygonVertices];
    static uint32_t g_auNumVertices[kMaxStoredPolygons];

private:
    static uint32_t s_uNumStoredPolygons;
};
