#include "game/menus/KX_MenuElement_Frame.h"

#include "engine/menu/Tavik_MenuLayer.h"
#include "game/menus/KX_MenuTiles.h"

namespace {

constexpr uint32_t kFrameColour = 0xFFFFFFFFu;
// Side pieces between the corner band and the fill.
constexpr float kSidePieceEnd = 0.14f;
// Half the height of the side centre piece, and the ornaments' reach from the centre.
constexpr float kCentreHalf = 0.035f;
constexpr float kOrnamentReach = 0.105f;

// One tile on the left side of the frame and its mirror image on the right side.
void RenderSidePair(uint32_t tileHash, float alpha, float left, float right, float top, float bottom, bool lower) {
    KX_MenuTiles::RenderTileByHash(tileHash, kFrameColour, alpha, left - KX_MenuElement_Frame::kSideWidth, top,
                                   left, bottom, lower, false);
    KX_MenuTiles::RenderTileByHash(tileHash, kFrameColour, alpha, right, top,
                                   right + KX_MenuElement_Frame::kSideWidth, bottom, lower, true);
}

}  // namespace

KX_MenuElement_Frame::KX_MenuElement_Frame(Tavik_MenuLayer* layer) : Tavik_MenuElement(layer) {
    // The element constructor appended the frame; it belongs behind everything else on the page.
    // When no node can be had for the front, it stays where it is rather than leave the list.
    if (layer != nullptr && layer->m_xElements.GetTail() != nullptr &&
        layer->m_xElements.GetTail()->m_xData == this && layer->m_xElements.Prepend(this)) {
        layer->m_xElements.RemoveNode(layer->m_xElements.GetTail());
    }
}

KX_MenuElement_Frame::~KX_MenuElement_Frame() = default;

void KX_MenuElement_Frame::SetPositionAndExtent(const Tavik_Vector_2& topLeft, const Tavik_Vector_2& extent) {
    m_xExtent = extent;
    SetCentrePos({topLeft.x + 0.5f * extent.x, topLeft.y + 0.5f * extent.y});
}

bool KX_MenuElement_Frame::Render() {
    if (!m_bVisible) {
        return true;
    }
    const float alpha = m_pxLayer != nullptr ? m_pxLayer->m_fAlpha : m_fAlpha;
    const float left = GetLeft();
    const float top = GetTop();
    const float right = GetRight();
    const float bottom = GetBottom();
    const float centreY = m_xCentre.y;

    KX_MenuTiles::RenderTileByHash(kTileBand, kFrameColour, alpha, left, top, right, top + kBandHeight);
    KX_MenuTiles::RenderTileByHash(kTileBand, kFrameColour, alpha, left, bottom - kBandHeight, right, bottom, true,
                                   false);

    RenderSidePair(kTileOuterCorner, alpha, left, right, top, top + kBandHeight, false);
    RenderSidePair(kTileOuterCorner, alpha, left, right, bottom - kBandHeight, bottom, true);

    RenderSidePair(kTileSidePiece, alpha, left, right, top + kBandHeight, top + kSidePieceEnd, false);
    RenderSidePair(kTileSidePiece, alpha, left, right, bottom - kSidePieceEnd, bottom - kBandHeight, true);

    // What the side pieces leave between them beyond the ornaments' room.
    const float spare = (bottom - top) - kOrnamentMinHeight;
    if (spare > 0.0f) {
        RenderSidePair(kTileSideFill, alpha, left, right, top + kSidePieceEnd, top + kSidePieceEnd + 0.5f * spare,
                       false);
        RenderSidePair(kTileSideFill, alpha, left, right, bottom - kSidePieceEnd - 0.5f * spare,
                       bottom - kSidePieceEnd, true);
        RenderSidePair(kTileSideOrnament, alpha, left, right, centreY - kOrnamentReach, centreY - kCentreHalf, false);
        RenderSidePair(kTileSideOrnament, alpha, left, right, centreY + kCentreHalf, centreY + kOrnamentReach, true);
        RenderSidePair(kTileSideCentre, alpha, left, right, centreY - kCentreHalf, centreY + kCentreHalf, false);
    } else {
        RenderSidePair(kTileSideFill, alpha, left, right, top + kSidePieceEnd, bottom - kSidePieceEnd, false);
    }

    KX_MenuTiles::RenderTileByHash(kTileInterior, kFrameColour, alpha, left, top + kBandHeight, right,
                                   bottom - kBandHeight);
    return true;
}
