/*
 * Turns a rectangle kept as a centre and an extent, both in fractions of the viewport, into pixels
 * at draw time and sends it through the shared overlay quad, setting texture, rectangles, blend
 * mode and colour before each draw.
 */
#include "game/menus/KX_MenuElement_Overlay.h"

#include "engine/core/Tavik_Round.h"
#include "engine/menu/Tavik_MenuLayer.h"
#include "engine/render/Tavik_Overlay_Quad.h"
#include "engine/render/Tavik_Render.h"
#include "engine/render/Tavik_Render_States.h"
#include "engine/render/Tavik_Viewport.h"

KX_MenuElement_Overlay::KX_MenuElement_Overlay(Tavik_MenuLayer* layer) : Tavik_MenuElement(layer) {}

KX_MenuElement_Overlay::~KX_MenuElement_Overlay() = default;

void KX_MenuElement_Overlay::SetPositionAndExtent(const Tavik_Vector_2& topLeft, const Tavik_Vector_2& extent) {
    m_xExtent = extent;
    // The element is placed by its centre: a top left of (0.2, 0.1) with an extent of (0.4, 0.2)
    // gives (0.4, 0.2).
    SetCentrePos({topLeft.x + 0.5f * extent.x, topLeft.y + 0.5f * extent.y});
}

bool KX_MenuElement_Overlay::Render() {
    if (!m_bVisible) {
        return true;
    }
    const float alpha = m_pxLayer != nullptr ? m_pxLayer->m_fAlpha : m_fAlpha;
    const float width = static_cast<float>(Tavik_Viewport::Width);
    const float height = static_cast<float>(Tavik_Viewport::Height);
    Tavik_Overlay_Quad& quad = Tavik_Render::Overlay;
    quad.m_iTextureIndex = m_iTextureIndex;
    quad.SetRectUV(0.0f, 0.0f, 1.0f, 1.0f);
    quad.SetRectXY((m_xCentre.x - 0.5f * m_xExtent.x) * width, (m_xCentre.y - 0.5f * m_xExtent.y) * height,
                   m_xExtent.x * width, m_xExtent.y * height);
    quad.m_eBlendMode = TAVIK_TRANSLUCENCY_ALPHA_BLEND;
    // Alpha is expected within 0 to 1: 0.5 gives 127.5, rounded to 128, so the colour becomes
    // 0x80FFFFFF.
    const uint32_t alphaByte = static_cast<uint32_t>(Tavik_RoundHalfAwayFromZero(255.0f * alpha)) & 0xFFu;
    quad.m_uColour = (alphaByte << 24) | 0x00FFFFFFu;
    quad.Render(true);
    return true;
}
