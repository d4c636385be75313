/*
 * Draws an arrow as two overlay quads that share one tile and meet at the element's centre line.
 * CalculateExtent and Render take the size from the same tile data, the first as a fraction of the
 * viewport and the second in viewport units. Highlighting enlarges what is drawn but not the
 * stored extent.
 */
#include "game/menus/KX_MenuElement_Arrow.h"

#include "engine/menu/Tavik_MenuLayer.h"
#include "engine/render/Tavik_Overlay_Quad.h"
#include "engine/render/Tavik_Render.h"
#include "engine/render/Tavik_TiledTextureManagement.h"
#include "engine/render/Tavik_Viewport.h"
#include "game/menus/KX_Menus.h"

namespace {

// The handle is tried first and the hash is the fallback, with 0 meaning no hash. The result can
// be null, so callers test it.
const InternalTiledTextureInfo* FindTile(int32_t tileHandle, uint32_t tileHash) {
    const InternalTiledTextureInfo* tile = Tavik_TiledTextureManagement::GetTileInfo(tileHandle);
    if (tile == nullptr && tileHash != 0) {
        tile = Tavik_TiledTextureManagement::GetTileInfoByHash(tileHash);
    }
    return tile;
}

}  // namespace

KX_MenuElement_Arrow::KX_MenuElement_Arrow(Tavik_MenuLayer* layer, const Tavik_Vector_2& position, bool pointsLeft)
    : Tavik_MenuElement_Graphic(layer, kTileName, position), m_bPointsLeft(pointsLeft) {}

KX_MenuElement_Arrow::~KX_MenuElement_Arrow() = default;

// A tile part 32 wide and 32 high on a 640 by 480 viewport gives 32 / 640 = 0.05 across and 64 /
// 480 = 0.133 down. SetHidden changes only the flag, so the extent stays as it was until this runs
// again.
void KX_MenuElement_Arrow::CalculateExtent() {
    const InternalTiledTextureInfo* const tile = FindTile(m_iTileHandle, m_uTileHash);
    const float viewportWidth = static_cast<float>(Tavik_Viewport::Width);
    const float viewportHeight = static_cast<float>(Tavik_Viewport::Height);
    // Also keeps a viewport without size from causing a division by zero.
    if (m_bHidden || tile == nullptr || !(viewportWidth > 0.0f) || !(viewportHeight > 0.0f)) {
        m_xExtent = {};
        return;
    }
    // The picture is the upper half of the arrow.
    m_xExtent = {(tile->m_fRight - tile->m_fLeft) * tile->m_fWidth / viewportWidth,
                 2.0f * (tile->m_fBottom - tile->m_fTop) * tile->m_fHeight / viewportHeight};
}

bool KX_MenuElement_Arrow::OnActivate() {
    if (!Tavik_MenuElement_Graphic::OnActivate()) {
        return false;
    }
    CalculateExtent();
    return true;
}

bool KX_MenuElement_Arrow::OnSelect(int32_t /*device*/) {
    m_bHighlighted = true;
    KX_Menus::PlayMenuRumble();
    return true;
}

bool KX_MenuElement_Arrow::OnDeselect(int32_t /*device*/) {
    m_bHighlighted = false;
    // The highlight is dropped in any phase, but the rumble is kept for an active layer, so a
    // deselection during a transition is not felt.
    if (m_pxLayer != nullptr && m_pxLayer->m_ePhase == TAVIK_MENULAYER_ACTIVE) {
        KX_Menus::PlayMenuRumble();
    }
    return true;
}

// A hidden arrow counts as success, while a missing tile or texture returns false.
bool KX_MenuElement_Arrow::Render() {
    if (m_bHidden) {
        return true;
    }
    const InternalTiledTextureInfo* const tile = FindTile(m_iTileHandle, m_uTileHash);
    if (tile == nullptr || tile->m_iTextureIndex < 0) {
        return false;
    }
    const float scale = m_bHighlighted ? kHighlightScale : 1.0f;
    const float width = (tile->m_fRight - tile->m_fLeft) * tile->m_fWidth * scale;
    const float height = (tile->m_fBottom - tile->m_fTop) * tile->m_fHeight * scale;
    // Half the scaled width is taken off, so a highlighted arrow grows evenly about its centre: 32
    // becomes 35.2 and starts 17.6 to the left.
    const float x = m_xCentre.x * static_cast<float>(Tavik_Viewport::Width) - 0.5f * width;
    const float centreY = m_xCentre.y * static_cast<float>(Tavik_Viewport::Height);
    // The picture points left; a right arrow mirrors it.
    const float leftU = m_bPointsLeft ? tile->m_fLeft : tile->m_fRight;
    const float rightU = m_bPointsLeft ? tile->m_fRight : tile->m_fLeft;

    // The overlay quad is shared, so texture, colour and blend mode are set before drawing; both
    // halves then use them.
    Tavik_Overlay_Quad& quad = Tavik_Render::Overlay;
    quad.m_iTextureIndex = tile->m_iTextureIndex;
    quad.m_uColour = m_uCurrentColour;
    quad.m_eBlendMode = m_eTranslucencyMode;

    quad.SetRectXY(x, centreY - height, width, height);
    // For a right arrow the width in U is negative, which does the mirroring.
    quad.SetRectUV(leftU, tile->m_fTop, rightU - leftU, tile->m_fBottom - tile->m_fTop);
    quad.Render(true);

    // The lower half is the same picture turned upside down.
    quad.SetRectXY(x, centreY, width, height);
    // Starts at the tile's bottom edge with a negative height, so both halves show the same
    // picture row where they meet.
    quad.SetRectUV(leftU, tile->m_fBottom, rightU - leftU, tile->m_fTop - tile->m_fBottom);
    quad.Render(true);
    return true;
}
