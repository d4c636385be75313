// A screen-space textured quad: fades, bars, menus and glyphs draw with it.
#pragma once

#include "engine/core/Tavik_Base.h"

class Tavik_Overlay_Quad {
public:
    // Corners in the order top-left, top-right, bottom-right, bottom-left.
    float m_afX[4] = {};
    float m_afY[4] = {};
    float m_afU[4] = {0.0f, 1.0f, 1.0f, 0.0f};
    float m_afV[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    uint32_t m_uColour = 0xFFFFFFFFu;  // ARGB, alpha in the top byte
    int32_t m_iTextureIndex = -1;
    int32_t m_eBlendMode = 0;
    bool m_bRectChanged = false;
    bool m_bUVChanged = false;

    void SetRectXY(float x, float y, float width, float height);
    void SetRectUV(float u, float v, float width, float height);
    // Draws the quad in screen pixels (not built yet: draws nothing); with true, clears the change flags.
    void Render(bool clearFlags);
};
