// Marks stuck onto the level (bullet holes, scorch marks, footprints): each decal is the level's collision
// polygons inside a box around the point, clipped to the box and textured from the decal's template.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Vector_3.h"
#include "engine/render/Tavik_Decal_Handler.h"
#include "engine/render/Tavik_Decal_Template.h"
#include "engine/render/Tavik_Decal_Vertex.h"

class Tavik_Decal_System {
public:
    // A triangle clipped by the six faces of a box keeps at most nine corners; the scratch polygons are
    // larger so that a numerically awkward clip still has room.
    static constexpr unsigned kMaxClipVertices = 16;
    // A triangle must face the decal's normal by more than this to be marked.
    static constexpr float kFacingThreshold = 0.02f;

    static void Initialise();
    static void Reset();
    static void Shutdown();

    // Places one decal of the template type at position on the surfaces facing along normal; its box is
    // the template's half extents times size, turned by angle about normal (unless the template turns at
    // random).
    static void AddDecal(const Tavik_Vector_3& position, const Tavik_Vector_3& normal, unsigned type, float size,
                         float angle);
    static void Render();

    // Clips the convex polygon to the half-space dot(p, normal) + d >= 0 (positions only). Returns the
    // output count, 0 when nothing is left. out must hold 2 x count vertices (the most any polygon can
    // give); the bounded form never writes more than outCapacity and drops what does not fit.
    static unsigned ClipPolyToPlane(const Tavik_Decal_Vertex* in, unsigned count, Tavik_Decal_Vertex* out,
                                    const Tavik_Vector_3& normal, float d);
    static unsigned ClipPolyToPlane(const Tavik_Decal_Vertex* in, unsigned count, Tavik_Decal_Vertex* out,
                                    unsigned outCapacity, const Tavik_Vector_3& normal, float d);

    // Game hooks: register the templates' textures; the template of a type (null for a type the game has
    // no template for).
    static void Project_SetupTemplates();
    static Tavik_Decal_Template* Project_GetDecalTemplate(unsigned type);
    // Installs replacements for the game hooks (a test's seam); null puts the game's back.
    using SetupTemplatesFn = void (*)();
    using GetDecalTemplateFn = Tavik_Decal_Template* (*)(unsigned type);
    static void SetProjectHooks(SetupTemplatesFn setup, GetDecalTemplateFn getTemplate);

    // Console half: the rings (empties, frees).
    static void Platform_Initialise();
    static void Platform_Reset();
    static void Platform_Shutdown();

    static Tavik_Decal_Handler s_xHandler;
};
