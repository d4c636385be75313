// The mesh and shadow draws that reach the console renderers while those renderers are still to come:
// each call is kept as one record (off unless switched on), so the skeleton dispatch in front of them can
// be checked call by call. A fixed store; nothing is allocated.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Vector_3.h"

struct Tavik_GX_RecordedDraw {
    enum Kind : uint8_t {
        SMOOTH_SKIN,  // Tavik_GX_SmoothSkinRenderer::RenderSmoothSkin
        HIERARCHY,    // Tavik_GX_HierarchyRenderer::RenderHierarchy
        SHADOW,       // one queued shadow drawn by Tavik_GX_ShadowRenderer::EndRender
        HOLOGRAM_SKIN,       // the game's hologram draw of a smooth skin
        HOLOGRAM_HIERARCHY,  // the game's hologram draw of a hierarchy
    };

    Kind m_eKind = SMOOTH_SKIN;
    uint32_t m_uSkinHash = 0;
    uint32_t m_uCameraMask = 0;
    int32_t m_iTextureOverride = -1;
    float m_fAlpha = 1.0f;
    // Shadows: the segment on the ground, its width and strength, and how EndRender was called.
    Tavik_Vector_3 m_xStart;
    Tavik_Vector_3 m_xEnd;
    float m_fWidth = 0.0f;
    float m_fStrength = 0.0f;
    bool m_bWholeBody = false;
    bool m_bHasReference = false;
    Tavik_Vector_3 m_xReference;
};

class Tavik_GX_RecordedDraws {
public:
    static constexpr uint32_t kCapacity = 256;

    static void Enable(bool enable);
    static bool IsEnabled() { return s_bEnabled; }
    // Forgets every record (and the count of those that did not fit).
    static void Clear();
    // Kept when recording is on and there is room; otherwise only counted as dropped.
    static void Record(const Tavik_GX_RecordedDraw& draw);
    static uint32_t GetCount() { return s_uCount; }
    static const Tavik_GX_RecordedDraw& Get(uint32_t index);
    static uint32_t GetDroppedCount() { return s_uDropped; }

private:
    static bool s_bEnabled;
    static uint32_t s_uCount;
    static uint32_t s_uDropped;
    static Tavik_GX_RecordedDraw s_axDraws[kCapacity];
};
