// The decal system's console half: keeps the placed decals' strips and draws them. On this console the
// strips live in one vertex ring per template (Tavik_GX_DecalBuffer), so the handler's own data object is
// never made.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_RGBA.h"
#include "engine/render/Tavik_Decal_Template.h"
#include "engine/render/Tavik_Decal_Vertex.h"

// The console's per-handler data; none on this console.
class Tavik_Decal_PlatformData {
public:
    virtual ~Tavik_Decal_PlatformData() = default;
};

class Tavik_Decal_Handler {
public:
    // Frees the data object, if any.
    void DestroyPlatformData();
    Tavik_Decal_PlatformData* GetPlatformData() const { return m_pxPlatformData; }

    // Appends one strip of count vertices to the template's ring (the colour is not kept).
    void Platform_AddStrip(const Tavik_Decal_Vertex* vertices, unsigned count, const Tavik_RGBA& colour,
                           const Tavik_Decal_Template* decalTemplate);
    // Draws every ring for every active camera.
    void Platform_Render();

private:
    Tavik_Decal_PlatformData* m_pxPlatformData = nullptr;
};
