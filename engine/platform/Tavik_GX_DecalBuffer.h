// One template's ring of decal vertices: strips are appended one after another, joined by repeated end
// vertices, and when the ring is full it starts again at 0 so that new decals overwrite the oldest. The
// whole ring is drawn as one triangle strip.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/render/Tavik_Decal_Template.h"
#include "engine/render/Tavik_Decal_Vertex.h"

class Tavik_GX_DecalBuffer {
public:
    static constexpr uint32_t kRoom = 1024;
    static constexpr uint32_t kCapacity = 1000;

    // Appends a strip of count vertices (written as count + 2 with the join). A strip that cannot fit
    // the ring at all is refused (false).
    bool AddStrip(const Tavik_Decal_Vertex* vertices, uint32_t count);
    // Draws the ring for every active camera.
    void Render();

    Tavik_Decal_Vertex m_axVertices[kRoom];
    uint32_t m_uCapacity = kCapacity;
    uint32_t m_uDrawnCount = 0;  // the number of vertices to draw minus 2
    uint32_t m_uWriteIndex = 0;
    uint32_t m_uHighWaterMark = 0;  // one past the highest vertex written
    const Tavik_Decal_Template* m_pxTemplate = nullptr;
    Tavik_GX_DecalBuffer* m_pxNext = nullptr;

    // The buffer list (newest first) and lookups on it.
    static Tavik_GX_DecalBuffer* Find(const Tavik_Decal_Template* decalTemplate);
    // Finds the template's buffer or makes one at the head of the list (null when memory runs out).
    static Tavik_GX_DecalBuffer* FindOrCreate(const Tavik_Decal_Template* decalTemplate);
    static void FreeAll();
};

extern Tavik_GX_DecalBuffer* g_pxFirstDecalBuffer;
