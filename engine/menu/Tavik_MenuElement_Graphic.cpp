/*
 * Draws one tile of a tiled texture as a menu element. The constructor keeps the tile name as a
 * hash; OnActivate resolves it to a handle and derives the extent, so it has to run before Render
 * can draw the tile. Render works out the size in pixels, applies either rotation or mirroring,
 * clipping and quarter-turned coordinates, and submits the result through the shared overlay quad.
 * ModifyAlphaValue changes the colour that the next Render uses.
 */
#include "engine/menu/Tavik_MenuElement_Graphic.h"

#include <utility>

#include "engine/core/Tavik_GetHashID.h"
#include "engine/render/Tavik_Overlay_Quad.h"
#include "engine/render/Tavik_Render.h"
#include "engine/render/Tavik_TiledTextureManagement.h"
#include "engine/render/Tavik_Viewport.h"

namespace {

// Each end of a span that sticks out past the clip edges is cut to the edge, its texture coordinate moved in
// proportion. fSize is the uncut span, so both ends move by the same texture rate.
void ClipSpan(float& fLow, float& fHigh, float& fLowCoord, float& fHighCoord, float fClipLow, float fClipHigh,
              float fSize) {
    // Taken before either end moves, so both cuts use the same rate; it is negative for a mirrored
    // tile. A span from 100 to 200 with coordinates 0.2 to 0.6 and a low edge at 125 gives t =
    // 0.25, so the low coordinate becomes 0.3.
    const float fSpan = fHighCoord - fLowCoord;
    if (fLow < fClipLow) {
        const float t = (fClipLow - fLow) / fSize;
        fLowCoord += fSpan * t;
        fLow = fClipLow;
    }
    if (fHigh > fClipHigh) {
        const float t = (fHigh - fClipHigh) / fSize;
        fHighCoord -= fSpan * t;
        fHigh = fClipHigh;
    }
}

}  // namespace

Tavik_MenuElement_Graphic::Tavik_MenuElement_Graphic(Tavik_MenuLayer* pxLayer, const char* pszTileName,
                                                     const Tavik_Vector_2& xCentre, float fScaleX, float fScaleY,
                                                     float fRotation, uint32_t uColour,
                                                     const Tavik_Bounding_Rectangle* pxClip, uint32_t uFlags)
    : Tavik_MenuElement(pxLayer),
      m_uTileHash(pszTileName != nullptr ? Tavik_GetHashID(pszTileName) : 0),
      m_fScaleX(fScaleX),
      m_fScaleY(fScaleY),
      m_fRotation(fRotation),
      m_uBaseColour(uColour),
      m_uCurrentColour(uColour),
      m_pxClipRect(pxClip),
      m_uFlags(uFlags) {
    SetCentrePos(xCentre);
}

Tavik_MenuElement_Graphic::~Tavik_MenuElement_Graphic() = default;

bool Tavik_MenuElement_Graphic::OnActivate() {
    // Undoes any earlier ModifyAlphaValue on each activation, even when the tile can't be found.
    m_uCurrentColour = m_uBaseColour;
    // A null tile name is stored as hash 0: activation then succeeds, and the handle and extent
    // stay as they were.
    if (m_uTileHash == 0) {
        return true;
    }
    m_iTileHandle = Tavik_TiledTextureManagement::GetHandleOfTile(m_uTileHash);
    const Tavik_TiledTextureInfo* const pxTile = Tavik_TiledTextureManagement::GetTileInfo(m_iTileHandle);
    if (pxTile == nullptr) {
        return false;
    }
    m_xExtent.Set(m_fScaleX * (pxTile->m_fRight - pxTile->m_fLeft), m_fScaleY * (pxTile->m_fBottom - pxTile->m_fTop));
    return true;
}

void Tavik_MenuElement_Graphic::ModifyAlphaValue(float fAlpha) {
    // Scales from the base colour, so repeated calls don't compound: a base alpha of 255 at 0.5
    // gives 128 both times, not 128 and then 64.
    m_uCurrentColour = Tavik_MultiplyAlphaValue(m_uBaseColour, fAlpha);
}

bool Tavik_MenuElement_Graphic::Render() {
    const Tavik_TiledTextureInfo* const pxTile = Tavik_TiledTextureManagement::GetTileInfo(m_iTileHandle);
    if (pxTile == nullptr || pxTile->m_iTextureIndex == -1) {
        return false;
    }
    const float fViewportWidth = static_cast<float>(Tavik_Viewport::Width);
    const float fViewportHeight = static_cast<float>(Tavik_Viewport::Height);
    const float fLargestSide = pxTile->m_fWidth > pxTile->m_fHeight ? pxTile->m_fWidth : pxTile->m_fHeight;
    if (!(fLargestSide > 0.0f)) {
        return false;  // a tile record without a texture size has nothing to scale by
    }
    // The texture's longer side counts as 1, which keeps its proportions. A tile covering half of
    // a 512 by 256 texture in both directions gets 0.5 by 0.25; at scale 1 on a 640 by 480
    // viewport that is 320 by 120 pixels.
    float fWidth = (pxTile->m_fRight - pxTile->m_fLeft) * pxTile->m_fWidth / fLargestSide;
    float fHeight = (pxTile->m_fBottom - pxTile->m_fTop) * pxTile->m_fHeight / fLargestSide;
    if ((m_uFlags & FLAG_QUARTER_TURN) != 0) {
        // Swapped before scaling, so the scales still belong to the screen's x and y.
        std::swap(fWidth, fHeight);
    }
    fWidth *= m_fScaleX * fViewportWidth;
    fHeight *= m_fScaleY * fViewportHeight;
    const float fCentreX = m_xCentre.x * fViewportWidth;
    const float fCentreY = m_xCentre.y * fViewportHeight;

    Tavik_Overlay_Quad& xQuad = Tavik_Render::Overlay;
    xQuad.m_iTextureIndex = pxTile->m_iTextureIndex;
    xQuad.m_uColour = m_uCurrentColour;
    xQuad.m_eBlendMode = m_eTranslucencyMode;

    // A rotated graphic takes neither the mirror flags nor the clip rectangle into account; both
    // are handled in the other branch.
    if (m_fRotation != 0.0f) {
        xQuad.SetRectUV(pxTile->m_fLeft, pxTile->m_fTop, pxTile->m_fRight - pxTile->m_fLeft,
                        pxTile->m_fBottom - pxTile->m_fTop);
        xQuad.SetRotatedRectXY(fCentreX, fCentreY, fWidth, fHeight, m_fRotation);
    } else {
        float fLeft = fCentreX - fWidth * 0.5f;
        float fTop = fCentreY - fHeight * 0.5f;
        float fRight = fLeft + fWidth;
        float fBottom = fTop + fHeight;
        float fU0 = pxTile->m_fLeft;
        float fU1 = pxTile->m_fRight;
        float fV0 = pxTile->m_fTop;
        float fV1 = pxTile->m_fBottom;
        if ((m_uFlags & FLAG_MIRROR_X) != 0) {
            std::swap(fU0, fU1);
        }
        if ((m_uFlags & FLAG_MIRROR_Y) != 0) {
            std::swap(fV0, fV1);
        }
        // Corner texture coordinates in screen terms: the left and right values along x, the top and
        // bottom values along y; a quarter turn takes the texture's axes crosswise.
        float fLeftU = fU0;
        float fRightU = fU1;
        float fTopV = fV0;
        float fBottomV = fV1;

        if (m_pxClipRect != nullptr) {
            const float fClipLeft = m_pxClipRect->m_fLeft * fViewportWidth;
            const float fClipTop = m_pxClipRect->m_fTop * fViewportHeight;
            const float fClipRight = m_pxClipRect->m_fRight * fViewportWidth;
            const float fClipBottom = m_pxClipRect->m_fBottom * fViewportHeight;
            // This test also protects ClipSpan: past it, a span that crosses a clip edge has a
            // size above zero, so the division there is defined.
            if (fRight <= fClipLeft || fLeft >= fClipRight || fBottom <= fClipTop || fTop >= fClipBottom) {
                return true;  // nothing of it shows
            }
            ClipSpan(fLeft, fRight, fLeftU, fRightU, fClipLeft, fClipRight, fWidth);
            ClipSpan(fTop, fBottom, fTopV, fBottomV, fClipTop, fClipBottom, fHeight);
        }

        xQuad.SetRectXY(fLeft, fTop, fRight - fLeft, fBottom - fTop);
        // Corners run left-top, right-top, right-bottom, left-bottom, so u changes down the screen
        // and v across it, using values that ClipSpan has already cut.
        if ((m_uFlags & FLAG_QUARTER_TURN) != 0) {
            // Corner u from the top/bottom values, corner v from the left/right values.
            const float afU[4] = {fTopV, fTopV, fBottomV, fBottomV};
            const float afV[4] = {fLeftU, fRightU, fRightU, fLeftU};
            for (int iCorner = 0; iCorner < 4; ++iCorner) {
                xQuad.m_afU[iCorner] = afU[iCorner];
                xQuad.m_afV[iCorner] = afV[iCorner];
            }
        } else {
            xQuad.SetRectUV(fLeftU, fTopV, fRightU - fLeftU, fBottomV - fTopV);
        }
    }
    xQuad.Render(true);
    if ((m_uFlags & FLAG_FLUSH) != 0) {
        Tavik_Render::FlushDisplay();
    }
    return true;
}
