// The shared screen-space quad: fades, bars, menus and glyphs fill it and draw it at once, in pixels of
// the 640 x 480 frame with (0, 0) at the top left. The drawing itself is the console half.
#pragma once

#include "engine/core/Tavik_Base.h"

class Tavik_Overlay_Quad {
public:
    // Corners in the order top-left, top-right, bottom-right, bottom-left (for an axis-aligned quad).
    float m_afX[4] = {};
    float m_afY[4] = {};
    float m_afU[4] = {0.0f, 1.0f, 1.0f, 0.0f};
    float m_afV[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    uint32_t m_uColour = 0xFFFFFFFFu;  // ARGB, alpha in the top byte
    // -1: no texture (drawn white, modulated by the colour); -2: the binding is left as it is.
    int32_t m_iTextureIndex = -1;
    int32_t m_eBlendMode = 0;  // a TAVIK_TRANSLUCENCY_MODE
    // Set by the rectangle operations, cleared by the rotated one and by Render(true).
    bool m_bAxisAligned = false;

    void SetRectXY(float x, float y, float width, float height);
    void SetRectUV(float u, float v, float width, float height);
    // The width x height rectangle centred on (centreX, centreY), turned by angle radians.
    void SetRotatedRectXY(float centreX, float centreY, float width, float height, float angle);
    // The rectangle cut to the clip rectangle (left, top, right, bottom), its texture coordinates cut in
    // proportion; reads the texture coordinates already set. Nothing left collapses every corner to 0.
    void SetClippedRectXY(float x, float y, float width, float height, float left, float top, float right,
                          float bottom);
    // Draws the quad; with true, clears the axis-aligned flag afterwards.
    void Render(bool clearFlags);
    // Console half: the drawing itself.
    void Platform_Render();

    // Between BeginBatch and EndBatch (which may nest) the quads rendered are gathered and drawn
    // together: those in a row with the same texture and blend mode as one draw, in the order they were
    // rendered, so the picture is the one drawing them one at a time gives. A text's glyphs take one
    // draw instead of one each. Nothing else may draw while a batch is open: SuspendBatch draws what has
    // gathered and closes it until ResumeBatch.
    static void BeginBatch();
    static void EndBatch();
    static int32_t SuspendBatch();
    static void ResumeBatch(int32_t depth);
    static bool IsBatching() { return s_iBatchDepth > 0; }
    // Console half: one quad gathered, and what has gathered drawn.
    void Platform_Gather();
    static void Platform_DrawBatch();

    // Tests of the code that draws with quads watch every Render call through this (null: nobody).
    using RenderObserver = void (*)(const Tavik_Overlay_Quad& xQuad, bool bClearFlags);
    static RenderObserver s_pfnRenderObserver;

private:
    static int32_t s_iBatchDepth;
};
