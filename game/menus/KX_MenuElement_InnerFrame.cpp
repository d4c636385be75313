/*
 * Draws a tiled border from four corners and up to four edges that fill the gaps between them.
 * Render skips a hidden element, picks the alpha and passes the stored centre, extent and colour
 * to the static RenderFrame, which works from its arguments alone. Positions are kept as a centre,
 * so the corners of the box are worked out afresh on each draw.
 */
#include "game/menus/KX_MenuElement_InnerFrame.h"

#include "engine/menu/Tavik_MenuLayer.h"
#include "game/menus/KX_MenuTiles.h"

KX_MenuElement_InnerFrame::KX_MenuElement_InnerFrame(Tavik_MenuLayer* layer) : Tavik_MenuElement(layer) {}

KX_MenuElement_InnerFrame::~KX_MenuElement_InnerFrame() = default;

void KX_MenuElement_InnerFrame::SetPositionAndExtent(const Tavik_Vector_2& topLeft, const Tavik_Vector_2& extent) {
    m_xExtent = extent;
    SetCentrePos({topLeft.x + 0.5f * extent.x, topLeft.y + 0.5f * extent.y});
}

bool KX_MenuElement_InnerFrame::Render() {
    if (!m_bVisible) {
        return true;
    }
    // The list box creates its frame without a layer and copies the page alpha into m_fAlpha on
    // each Update.
    const float alpha = m_pxLayer != nullptr ? m_pxLayer->m_fAlpha : m_fAlpha;
    return RenderFrame(m_xCentre, m_xExtent, m_uColour, alpha);
}

bool KX_MenuElement_InnerFrame::RenderFrame(const Tavik_Vector_2& centre, const Tavik_Vector_2& extent,
                                            uint32_t colour, float alpha) {
    const float left = centre.x - 0.5f * extent.x;
    const float top = centre.y - 0.5f * extent.y;
    const float right = centre.x + 0.5f * extent.x;
    const float bottom = centre.y + 0.5f * extent.y;
    // Corners of a box too small for two whole ones share it half and half.
    const float cornerWidth = extent.x < 2.0f * kCornerWidth ? 0.5f * extent.x : kCornerWidth;
    // Width and height shrink separately: a box 0.2 wide and 0.1 tall gets corners 0.05 by 0.05,
    // horizontal edges 0.1 long and no vertical ones.
    const float cornerHeight = extent.y < 2.0f * kCornerHeight ? 0.5f * extent.y : kCornerHeight;

    // One tile serves the four corners; the last two flags are set for the bottom and the right
    // ones.
    KX_MenuTiles::RenderTileByHash(kTileCorner, colour, alpha, left, top, left + cornerWidth, top + cornerHeight,
                                   false, false);
    KX_MenuTiles::RenderTileByHash(kTileCorner, colour, alpha, right - cornerWidth, top, right, top + cornerHeight,
                                   false, true);
    KX_MenuTiles::RenderTileByHash(kTileCorner, colour, alpha, left, bottom - cornerHeight, left + cornerWidth,
                                   bottom, true, false);
    KX_MenuTiles::RenderTileByHash(kTileCorner, colour, alpha, right - cornerWidth, bottom - cornerHeight, right,
                                   bottom, true, true);
    // At exactly twice the corner width the corners already meet, so there is no gap to fill.
    if (extent.x > 2.0f * kCornerWidth) {
        KX_MenuTiles::RenderTileByHash(kTileHorizontalEdge, colour, alpha, left + kCornerWidth, top,
                                       right - kCornerWidth, top + cornerHeight, false, false);
        KX_MenuTiles::RenderTileByHash(kTileHorizontalEdge, colour, alpha, left + kCornerWidth,
                                       bottom - cornerHeight, right - kCornerWidth, bottom, true, false);
    }
    if (extent.y > 2.0f * kCornerHeight) {
        KX_MenuTiles::RenderTileByHash(kTileVerticalEdge, colour, alpha, left, top + kCornerHeight,
                                       left + kCornerWidth, bottom - kCornerHeight, false, false);
        KX_MenuTiles::RenderTileByHash(kTileVerticalEdge, colour, alpha, right - kCornerWidth, top + kCornerHeight,
                                       right, bottom - kCornerHeight, false, true);
    }
    return true;
}
