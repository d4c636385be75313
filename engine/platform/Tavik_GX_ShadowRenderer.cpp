/*
 * Draws soft shadows by laying a texture over the ground triangles beneath queued segments.
 * Callers run BeginRender, then AddShadow for each segment, then EndRender, which flattens the
 * segments onto one ground height, gathers the collision triangles around them, clips those to a
 * thin slab and draws a textured fan for each shadow and triangle whose boxes touch. A whole-body
 * call builds the polygons once into a static store and replays them for each camera; otherwise
 * they are rebuilt on the stack per camera. The queue and the projected shadows are static and
 * share one index, so the steps must not be interleaved between two sets of shadows.
 */
#include "engine/platform/Tavik_GX_ShadowRenderer.h"

#include <cmath>

#include "console/graphics.h"
#include "engine/core/Tavik_Bounding_Box.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/physics/Tavik_Dynamics_System.h"
#include "engine/platform/Tavik_GX.h"
#include "engine/platform/Tavik_GX_Cameras.h"
#include "engine/platform/Tavik_GX_RecordedDraws.h"
#include "engine/render/Tavik_Decal_System.h"
#include "engine/render/Tavik_Render.h"
#include "engine/render/Tavik_Texture_Management.h"

namespace gfx = console::gfx;

uint32_t Tavik_GX_ShadowRenderer::s_uNumShadows = 0;
Tavik_GX_Shadow_Bone Tavik_GX_ShadowRenderer::s_axShadowBones[kMaxShadows];
int32_t Tavik_GX_ShadowRenderer::s_iShadowTexture = -1;
Tavik_GX_Shadow_Vertex Tavik_GX_ShadowRenderer::g_aaxVertexBuffer[kMaxStoredPolygons][kMaxPolygonVertices];
uint32_t Tavik_GX_ShadowRenderer::g_auNumVertices[kMaxStoredPolygons];
uint32_t Tavik_GX_ShadowRenderer::s_uNumStoredPolygons = 0;

namespace {

constexpr uint8_t kVertexFormat = 3;
// The light shines straight down (+y); w points back up at it.
const Tavik_Vector_3 kUp(0.0f, -1.0f, 0.0f);

// A queued shadow projected onto the ground: its frame and its box.
struct ProjectedShadow {
    // Midpoint of the flattened segment, at ground height; texture coordinates and fading are
    // measured from here.
    Tavik_Vector_3 centre;
    Tavik_Vector_3 u;  // along the segment (x for a round shadow), unit length
    Tavik_Vector_3 v;  // across it, unit length
    // One over the reach along u from the centre, or 0 when that reach is 0, which pins the
    // texture coordinate to 0.5.
    float scaleAlongU = 0.0f;
    float inverseWidth = 0.0f;
    float strength = 0.0f;
    // Holds the whole footprint plus one unit above and below the ground.
    Tavik_Bounding_Box box;
};

// Entry i belongs to s_axShadowBones[i]. ProjectShadows fills it, and the entries are only
// complete when that returns true.
ProjectedShadow s_axProjected[Tavik_GX_ShadowRenderer::kMaxShadows];

// Must come before GrowBox, which only widens the bounds already there.
void StartBox(Tavik_Bounding_Box& box, const Tavik_Vector_3& point) {
    box.minX = box.maxX = point.x;
    box.minY = box.maxY = point.y;
    box.minZ = box.maxZ = point.z;
}

void GrowBox(Tavik_Bounding_Box& box, const Tavik_Vector_3& point) {
    // fmin and fmax return the other operand when one is not a number, so such a coordinate leaves
    // the box as it was.
    box.minX = std::fmin(box.minX, point.x);
    box.maxX = std::fmax(box.maxX, point.x);
    box.minY = std::fmin(box.minY, point.y);
    box.maxY = std::fmax(box.maxY, point.y);
    box.minZ = std::fmin(box.minZ, point.z);
    box.maxZ = std::fmax(box.maxZ, point.z);
}

void GrowBox(Tavik_Bounding_Box& box, const Tavik_Bounding_Box& other) {
    // Two opposite corners are enough, because the boxes are aligned to the axes.
    GrowBox(box, Tavik_Vector_3(other.minX, other.minY, other.minZ));
    GrowBox(box, Tavik_Vector_3(other.maxX, other.maxY, other.maxZ));
}

bool BoxesTouch(const Tavik_Bounding_Box& a, const Tavik_Bounding_Box& b) {
    // The comparisons are inclusive: boxes that only share a face count as touching, and so does a
    // flat box, such as that of a level triangle.
    return a.minX <= b.maxX && a.maxX >= b.minX && a.minY <= b.maxY && a.maxY >= b.minY && a.minZ <= b.maxZ &&
           a.maxZ >= b.minZ;
}

uint8_t ToByte(float value) {
    // Half away from zero; value is already in 0..1.
    return static_cast<uint8_t>(value * 255.0f + 0.5f);
}

// Fills one shadow polygon from the clipped corners; returns the corner count.
uint32_t BuildPolygon(const ProjectedShadow& shadow, const Tavik_Decal_Vertex* corners, uint32_t count,
                      Tavik_GX_Shadow_Vertex* out) {
    for (uint32_t corner = 0; corner < count; ++corner) {
        const Tavik_Vector_3& point = corners[corner].m_xPosition;
        // The offset's height part drives the fade, and its parts along u and v drive the texture
        // coordinates.
        const Tavik_Vector_3 offset = point - shadow.centre;
        // Full strength at ground height, fading to nothing one unit above or below. With strength
        // 0.8 and a corner 0.25 off the ground, alpha is 0.8 * 0.75 = 0.6, which becomes byte 153.
        float alpha = shadow.strength * (1.0f - std::fabs(offset.Dot(kUp)));
        // Written so that a strength that is not a number (an actor faded by a corrupt scene) casts no
        // shadow: no comparison with it holds, and its conversion to a byte would be undefined.
        alpha = alpha > 0.0f ? (alpha < 1.0f ? alpha : 1.0f) : 0.0f;
        const uint32_t byte = ToByte(alpha);
        Tavik_GX_Shadow_Vertex& vertex = out[corner];
        vertex.m_fX = point.x;
        vertex.m_fY = point.y;
        vertex.m_fZ = point.z;
        // The same byte fills all four channels, so the strength scales colour and alpha alike:
        // 153 gives 0x99999999.
        vertex.m_uColour = (byte << 24) | (byte << 16) | (byte << 8) | byte;
        // Maps the reach on either side of the centre to 0..1. With a reach of 4, an offset of -4
        // gives 0, the centre 0.5 and +4 gives 1. Corners of large ground triangles may fall
        // outside that range.
        vertex.m_fS = 0.5f + 0.5f * offset.Dot(shadow.u) * shadow.scaleAlongU;
        vertex.m_fT = 0.5f + 0.5f * offset.Dot(shadow.v) * shadow.inverseWidth;
    }
    return count;
}

void DrawPolygon(const Tavik_GX_Shadow_Vertex* vertices, uint32_t count) {
    // A fan from the first corner covers the polygon because a triangle clipped by planes stays
    // convex. The corner count given here must match the vertices sent before End.
    gfx::Begin(gfx::Primitive::TriangleFan, kVertexFormat, static_cast<uint16_t>(count));
    for (uint32_t index = 0; index < count; ++index) {
        const Tavik_GX_Shadow_Vertex& vertex = vertices[index];
        // Position, colour, texture coordinate: the same attributes that SetUpDrawState describes
        // as direct, sent in that order for each vertex.
        gfx::Position3f(vertex.m_fX, vertex.m_fY, vertex.m_fZ);
        gfx::Colour1u32(vertex.m_uColour);
        gfx::TexCoord2f(vertex.m_fS, vertex.m_fT);
    }
    gfx::End();
}

void SetUpDrawState(int32_t texture) {
    gfx::ClearVertexDescription();
    gfx::SetVertexDescription(gfx::Attribute::Position, gfx::InputType::Direct);
    gfx::SetVertexDescription(gfx::Attribute::Colour0, gfx::InputType::Direct);
    gfx::SetVertexDescription(gfx::Attribute::TexCoord0, gfx::InputType::Direct);
    gfx::SetNumChans(1);
    gfx::SetNumTexGens(1);
    gfx::SetTexCoordGen(0, gfx::TexGenSource::TexCoord0, gfx::kTexMtxIdentity);
    gfx::SetNumIndStages(0);
    gfx::SetNumTevStages(1);
    gfx::SetTevDirect(0);
    gfx::SetTevOrder(0, 0, 0, gfx::kColourChannel0);
    gfx::SetTevOp(0, gfx::TevMode::Modulate);
    gfx::SetTevSwapMode(0, 0, 0);
    // Lit by nothing but an ambient taken from the vertex, under a white material: the vertex colour
    // passes through unchanged.
    gfx::SetChanCtrl(4, true, gfx::ColourSource::Vertex, gfx::ColourSource::Register, 0);
    gfx::SetChanMatColour(4, gfx::Colour{255, 255, 255, 255});
    gfx::SetChanAmbColour(4, gfx::Colour{96, 96, 96, 255});

    Tavik_Render_States& states = Tavik_Render::CurrentStates;
    states.EnsureOverlayPass(TAVIK_TRANSLUCENCY_DARKEN, true);
    states.SetTextureIndexOrMark(0, texture);
}

// Keeps each queued shadow's record for the dispatch tests (recording is off unless switched on).
void RecordQueued(uint32_t cameraMask, bool wholeBody, const Tavik_Vector_3* reference) {
    // Checked first so that a normal frame does not build records only for Record to throw them
    // away.
    if (!Tavik_GX_RecordedDraws::IsEnabled()) {
        return;
    }
    for (uint32_t index = 0; index < Tavik_GX_ShadowRenderer::s_uNumShadows; ++index) {
        const Tavik_GX_Shadow_Bone& shadow = Tavik_GX_ShadowRenderer::s_axShadowBones[index];
        Tavik_GX_RecordedDraw draw;
        draw.m_eKind = Tavik_GX_RecordedDraw::SHADOW;
        draw.m_uCameraMask = cameraMask;
        draw.m_xStart = shadow.m_xStart;
        draw.m_xEnd = shadow.m_xEnd;
        draw.m_fWidth = shadow.m_fWidth;
        draw.m_fStrength = shadow.m_fStrength;
        draw.m_bWholeBody = wholeBody;
        draw.m_bHasReference = reference != nullptr;
        // Without a reference the record keeps its default vector, and m_bHasReference tells that
        // apart from a real reference at the origin.
        if (reference != nullptr) {
            draw.m_xReference = *reference;
        }
        Tavik_GX_RecordedDraws::Record(draw);
    }
}

// Projects the queued shadows onto the ground height; false when one lies below it (nothing is drawn).
bool ProjectShadows(const Tavik_Vector_3* reference, Tavik_Bounding_Box& unionBox) {
    // y grows downwards, so the lowest point has the largest y. A caller's reference sets the
    // height directly; otherwise it is the lowest end of the queued segments plus a fixed drop.
    float ground = 0.0f;
    if (reference != nullptr) {
        ground = reference->y;
    } else {
        // Reads the first shadow unchecked, so the queue must not be empty; EndRender returns
        // before this when it is.
        ground = Tavik_GX_ShadowRenderer::s_axShadowBones[0].m_xStart.y;
        for (uint32_t index = 0; index < Tavik_GX_ShadowRenderer::s_uNumShadows; ++index) {
            const Tavik_GX_Shadow_Bone& shadow = Tavik_GX_ShadowRenderer::s_axShadowBones[index];
            ground = std::fmax(ground, std::fmax(shadow.m_xStart.y, shadow.m_xEnd.y));
        }
        ground += Tavik_GX_ShadowRenderer::kGroundBelowLowestPoint;
    }

    for (uint32_t index = 0; index < Tavik_GX_ShadowRenderer::s_uNumShadows; ++index) {
        Tavik_GX_Shadow_Bone& shadow = Tavik_GX_ShadowRenderer::s_axShadowBones[index];
        // With the ground at 1.0, an end at y 1.2 gives -0.2 and lies below it. One such end
        // cancels the whole set, including shadows already projected by this loop.
        if (ground - shadow.m_xStart.y < 0.0f || ground - shadow.m_xEnd.y < 0.0f) {
            return false;
        }
        // Written back into the queue: EndRender later reads the ground height from the first
        // entry, and the original heights are lost.
        shadow.m_xStart.y = ground;
        shadow.m_xEnd.y = ground;

        ProjectedShadow& projected = s_axProjected[index];
        projected.centre = (shadow.m_xStart + shadow.m_xEnd) * 0.5f;
        projected.strength = shadow.m_fStrength;
        // Both ends now share one y, so the axis is level and its length is the distance over the
        // ground.
        Tavik_Vector_3 axis = shadow.m_xEnd - shadow.m_xStart;
        const float length = axis.Normalise();
        const float width = shadow.m_fWidth;
        Tavik_Vector_3 u;
        Tavik_Vector_3 v;
        float alongU = 0.0f;
        // This also catches a segment standing upright, which flattens to length 0 and has no
        // usable axis.
        if (length < width) {
            // Too short to show a direction: a round shadow.
            u = Tavik_Vector_3(-1.0f, 0.0f, 0.0f) * width;
            v = Tavik_Vector_3(0.0f, 0.0f, 1.0f) * width;
            alongU = width;
        } else {
            // The shadow reaches a full segment length either side of its centre. A segment from x
            // 0 to 4 has its centre at 2 and covers x -2 to 6.
            u = axis * length;
            // The cross product of the level axis with the vertical is level too, and at right
            // angles to the axis: (1, 0, 0) gives (0, 0, -1).
            v = axis.Cross(Tavik_Vector_3(0.0f, -1.0f, 0.0f)) * width;
            alongU = length;
        }
        // A shadow of no width paints nothing sensible: its texture scale would be infinite.
        projected.scaleAlongU = alongU > 0.0f ? 1.0f / alongU : 0.0f;
        projected.inverseWidth = width > 0.0f ? 1.0f / width : 0.0f;

        // u and v still carry their full reach here, so the eight sign combinations are the
        // corners of the shadow's volume. The loop takes the other seven, one bit of the counter
        // per direction.
        StartBox(projected.box, projected.centre + u + v + kUp);
        for (int corner = 1; corner < 8; ++corner) {
            GrowBox(projected.box, projected.centre + ((corner & 1) != 0 ? -u : u) + ((corner & 2) != 0 ? -v : v) +
                                       ((corner & 4) != 0 ? -kUp : kUp));
        }
        // Only after the box is built may these shrink to unit length; the reach lives on in the
        // two inverse scales.
        u.Normalise();
        v.Normalise();
        projected.u = u;
        projected.v = v;
        // The first box replaces whatever the caller passed in, so unionBox needs no starting
        // value.
        if (index == 0) {
            unionBox = projected.box;
        } else {
            GrowBox(unionBox, projected.box);
        }
    }
    return true;
}

// Clips one gathered triangle to the slab around the ground; returns the corner count (0: skip it).
uint32_t ClipToSlab(const Tavik_Collision_Poly& triangle, float ground, Tavik_Decal_Vertex* out,
                    Tavik_Bounding_Box& triangleBox) {
    // Keeps triangles that face up far enough, dropping walls and ceilings. The negated test also
    // refuses a normal that is not a number. triangleBox is left unset on this path, so the caller
    // must not read it when the count is 0.
    if (!(kUp.Dot(triangle.m_xNormal) > Tavik_GX_ShadowRenderer::kFacingThreshold)) {
        return 0;
    }
    // The box is taken from the whole triangle before clipping, so it may be larger than the
    // clipped polygon but never misses part of it.
    StartBox(triangleBox, triangle.m_axVertex[0]);
    GrowBox(triangleBox, triangle.m_axVertex[1]);
    GrowBox(triangleBox, triangle.m_axVertex[2]);

    Tavik_Decal_Vertex corners[3];
    for (int corner = 0; corner < 3; ++corner) {
        corners[corner].m_xPosition = triangle.m_axVertex[corner];
    }
    // Each plane can add one corner to a convex polygon, so the triangle may have four corners
    // after the first cut and five after the second.
    Tavik_Decal_Vertex below[Tavik_GX_ShadowRenderer::kMaxPolygonVertices];
    const float half = Tavik_GX_ShadowRenderer::kSlabHalfHeight;
    // The planes keep points where normal.p + d is not negative: this one keeps y <= ground +
    // half, the next y >= ground - half. With ground 2 and a half height of 0.5, d is 2.5 and then
    // -1.5, which leaves y from 1.5 to 2.5.
    const uint32_t first = Tavik_Decal_System::ClipPolyToPlane(
        corners, 3, below, Tavik_GX_ShadowRenderer::kMaxPolygonVertices, Tavik_Vector_3(0.0f, -1.0f, 0.0f),
        half + ground);
    if (first == 0) {
        return 0;
    }
    return Tavik_Decal_System::ClipPolyToPlane(below, first, out, Tavik_GX_ShadowRenderer::kMaxPolygonVertices,
                                               Tavik_Vector_3(0.0f, 1.0f, 0.0f), half - ground);
}

}  // namespace

// Only the count is reset. EndRender does not empty the queue, so without this call the next set
// would be added to the flattened shadows of the last one.
void Tavik_GX_ShadowRenderer::BeginRender() { s_uNumShadows = 0; }

void Tavik_GX_ShadowRenderer::AddShadow(const Tavik_Vector_3& start, const Tavik_Vector_3& end, float width,
                                        float strength) {
    // Shadows beyond the capacity are silently ignored; those queued first are kept.
    if (s_uNumShadows >= kMaxShadows) {
        return;
    }
    Tavik_GX_Shadow_Bone& shadow = s_axShadowBones[s_uNumShadows++];
    shadow.m_xStart = start;
    shadow.m_xEnd = end;
    shadow.m_fWidth = width;
    shadow.m_fStrength = strength;
}

unsigned Tavik_GX_ShadowRenderer::ClipPolyToPlane(Tavik_Decal_Vertex* in, unsigned count, Tavik_Decal_Vertex* out,
                                                  Tavik_Vector_3& normal, float d) {
    // Passes no capacity for out, unlike the calls in ClipToSlab, so the caller has to provide
    // enough room for the added corners.
    return Tavik_Decal_System::ClipPolyToPlane(in, count, out, normal, d);
}

void Tavik_GX_ShadowRenderer::EndRender(uint32_t cameraMask, bool wholeBody, const Tavik_Vector_3* reference) {
    // Must run before ProjectShadows, which overwrites the heights of the segments. It also
    // records calls that end up drawing nothing.
    RecordQueued(cameraMask, wholeBody, reference);
    if (wholeBody) {
        // Cleared ahead of the early returns, so a whole-body call that finds nothing does not
        // leave the previous polygons counted.
        s_uNumStoredPolygons = 0;
    }
    // -1 means not looked up yet; the index found is kept for later calls.
    if (s_iShadowTexture == -1) {
        s_iShadowTexture =
            Tavik_Texture_Management::GetIndexFromHashID(Tavik_GetHashID_IgnoreExtension(kShadowTextureName));
    }
    const bool drawing = Tavik_GX::ReadyToDraw();
    if (drawing) {
        // Happens before the check for an empty queue, so a call without shadows still changes the
        // draw state.
        SetUpDrawState(s_iShadowTexture);
    }
    if (s_uNumShadows == 0) {
        return;
    }

    Tavik_Bounding_Box unionBox;
    if (!ProjectShadows(reference, unionBox)) {
        return;
    }
    // Projection gave all ends the same height, so the first entry speaks for the whole set.
    const float ground = s_axShadowBones[0].m_xStart.y;
    // One query over the union box serves all the shadows; the box test in buildPolygons then
    // sorts out which triangle matters to which shadow.
    const int32_t triangleCount = Tavik_Dynamics_System::FindVisibleCollisionPolysInBoundingBox(unionBox);
    // Read again on each run of buildPolygons, so the array must keep its contents until the last
    // camera has been drawn.
    const Tavik_Collision_Poly* const triangles = Tavik_Dynamics_System::s_pxCollisionPolysArray;
    if (triangleCount <= 0 || triangles == nullptr) {
        return;
    }

    // Builds every polygon once, handing each to the sink; the sink answers false to stop.
    auto buildPolygons = [&](auto&& sink) {
        for (int32_t index = 0; index < triangleCount; ++index) {
            Tavik_Decal_Vertex clipped[kMaxPolygonVertices];
            Tavik_Bounding_Box triangleBox;
            const uint32_t count = ClipToSlab(triangles[index], ground, clipped, triangleBox);
            // Fewer than three corners enclose no area; this also skips the triangles that
            // ClipToSlab refused.
            if (count < 3) {
                continue;
            }
            for (uint32_t shadow = 0; shadow < s_uNumShadows; ++shadow) {
                // The clipped corners are shared by all the shadows, as the slab depends only on
                // the ground height.
                if (BoxesTouch(s_axProjected[shadow].box, triangleBox) &&
                    !sink(s_axProjected[shadow], clipped, count)) {
                    return;
                }
            }
        }
    };

    if (wholeBody) {
        buildPolygons([](const ProjectedShadow& shadow, const Tavik_Decal_Vertex* clipped, uint32_t count) {
            // A full store ends the whole build; the polygons stored so far are still drawn.
            if (s_uNumStoredPolygons >= kMaxStoredPolygons) {
                return false;
            }
            g_auNumVertices[s_uNumStoredPolygons] =
                BuildPolygon(shadow, clipped, count, g_aaxVertexBuffer[s_uNumStoredPolygons]);
            ++s_uNumStoredPolygons;
            return true;
        });
        // Checked only after storing, so the polygon store is filled even when the back end cannot
        // draw.
        if (!drawing) {
            return;
        }
        Tavik_GX_Cameras::ForEachActive(cameraMask, [] {
            Tavik_GX_Cameras::LoadPulledProjection();
            for (uint32_t polygon = 0; polygon < s_uNumStoredPolygons; ++polygon) {
                DrawPolygon(g_aaxVertexBuffer[polygon], g_auNumVertices[polygon]);
            }
            Tavik_GX_Cameras::LoadPlainProjection();
        });
        return;
    }

    // This path keeps nothing, so without drawing there is no reason to build the polygons.
    if (!drawing) {
        return;
    }
    Tavik_GX_Cameras::ForEachActive(cameraMask, [&] {
        Tavik_GX_Cameras::LoadPulledProjection();
        buildPolygons([](const ProjectedShadow& shadow, const Tavik_Decal_Vertex* clipped, uint32_t count) {
            Tavik_GX_Shadow_Vertex polygon[kMaxPolygonVertices];
            // The argument is evaluated before the call, so the local array is filled by the time
            // DrawPolygon reads it.
            DrawPolygon(polygon, BuildPolygon(shadow, clipped, count, polygon));
            return true;
        });
    });
    Tavik_GX_Cameras::LoadPlainProjection();
}
