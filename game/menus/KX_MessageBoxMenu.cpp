/*
 * Draws a notice across the middle of the screen and keeps it there until it is told to go.
 * SetData supplies the text and an optional test, OnActivate builds the inner frame, and Update
 * polls the test and starts the closing transition. m_bShown ties these together: Hide and a
 * passed test both clear it, and Update acts on the cleared flag while the phase is not yet
 * closed. Update also works out m_xPageRect in pixels, which Render uses for the backdrop and the
 * text, so an Update has to come before the first Render.
 */
#include "game/menus/KX_MessageBoxMenu.h"

#include <new>

#include "engine/core/Tavik_Bounding_Rectangle.h"
#include "engine/core/Tavik_Round.h"
#include "engine/menu/Tavik_MenuSystem.h"
#include "engine/render/Tavik_Overlay_Quad.h"
#include "engine/render/Tavik_Render.h"
#include "engine/render/Tavik_Render_States.h"
#include "engine/render/Tavik_Viewport.h"
#include "engine/text/Tavik_Font_System.h"
#include "game/menus/KX_MenuElement_Frame.h"
#include "game/menus/KX_MenuElement_InnerFrame.h"
#include "game/menus/KX_MenuTiles.h"
#include "game/menus/KX_Menus.h"

namespace {

// This corner and size describe the same box as the four kRect edges below, so they have to change
// together: 0.15 + 0.7 = 0.85 across and 0.4 + 0.2 = 0.6 down.
constexpr Tavik_Vector_2 kInnerFrameTopLeft{0.15f, 0.4f};
constexpr Tavik_Vector_2 kInnerFrameExtent{0.7f, 0.2f};
constexpr float kRectLeft = 0.15f;
constexpr float kRectTop = 0.4f;
constexpr float kRectRight = 0.85f;
constexpr float kRectBottom = 0.6f;
constexpr uint32_t kBackdropAlpha = 170;
// The border lies this much outside the inner frame's box (the whole enlargement per axis).
constexpr float kBorderGrowX = 0.04f;
constexpr float kBorderGrowY = 0.01f;
constexpr float kBorderPieceHeight = 0.05f;
constexpr float kCornerWidth = 0.05f;
constexpr float kJointWidth = 0.05f;
// The edges leave room for two corners, two joints and the centre piece.
constexpr float kFixedPiecesWidth = 0.25f;
// The centre piece has a fixed place instead of one derived from the row's ends, so the joints
// meet it only when the box is centred on 0.5.
constexpr float kCentreLeft = 0.475f;
constexpr float kCentreRight = 0.525f;
constexpr uint32_t kMessageFormat = 0x1C4;

// One row of border pieces between top and bottom; the bottom row is the top row mirrored top-to-bottom.
void RenderBorderRow(float left, float right, float top, float bottom, bool mirrored, float alpha) {
    const uint32_t colour = KX_MessageBoxMenu::kBorderColour;
    // With left 0.13 and right 0.87 each edge piece is 0.5 * (0.74 - 0.25) = 0.245 wide. The left
    // one then ends at 0.425 and its joint at 0.475, where the centre piece begins. A row narrower
    // than 0.25 would give a negative width.
    const float edge = 0.5f * ((right - left) - kFixedPiecesWidth);
    KX_MenuTiles::RenderTileByHash(KX_MessageBoxMenu::kCornerTile, colour, alpha, left, top, left + kCornerWidth,
                                   bottom, mirrored, false);
    KX_MenuTiles::RenderTileByHash(KX_MessageBoxMenu::kCornerTile, colour, alpha, right - kCornerWidth, top, right,
                                   bottom, mirrored, true);
    const float leftEdgeEnd = left + kCornerWidth + edge;
    const float rightEdgeStart = right - kCornerWidth - edge;
    KX_MenuTiles::RenderTileByHash(KX_MessageBoxMenu::kEdgeTile, colour, alpha, left + kCornerWidth, top, leftEdgeEnd,
                                   bottom, mirrored, false);
    KX_MenuTiles::RenderTileByHash(KX_MessageBoxMenu::kEdgeTile, colour, alpha, rightEdgeStart, top,
                                   right - kCornerWidth, bottom, mirrored, true);
    KX_MenuTiles::RenderTileByHash(KX_MessageBoxMenu::kJointTile, colour, alpha, leftEdgeEnd, top,
                                   leftEdgeEnd + kJointWidth, bottom, mirrored, false);
    KX_MenuTiles::RenderTileByHash(KX_MessageBoxMenu::kJointTile, colour, alpha, rightEdgeStart - kJointWidth, top,
                                   rightEdgeStart, bottom, mirrored, true);
    KX_MenuTiles::RenderTileByHash(KX_MessageBoxMenu::kCentreTile, colour, alpha, kCentreLeft, top, kCentreRight,
                                   bottom, mirrored, false);
}

}  // namespace

KX_MessageBoxMenu::KX_MessageBoxMenu() : KX_StdMenuBase(KX_MENUPAGE_MESSAGE_BOX, nullptr, true) {
    // A notice has nothing to go back to; it closes when it is hidden or its test passes.
    m_pxBackAction = nullptr;
}

KX_MessageBoxMenu::~KX_MessageBoxMenu() {
    delete m_pxInnerFrame;
    m_pxInnerFrame = nullptr;
}

// Neither value is cleared when the box closes, so showing it again without new data repeats the
// same text and test.
void KX_MessageBoxMenu::SetData(const char16_t* text, CanCloseFunction canClose) {
    m_pwszText = text;
    m_pfnCanClose = canClose;
}

void KX_MessageBoxMenu::Hide(bool immediately) {
    if (!m_bShown) {
        return;
    }
    // Cleared before either way out, so a second Hide returns early. The immediate path sets the
    // closed phase itself, which also keeps Update from asking for a transition.
    m_bShown = false;
    if (immediately) {
        m_ePhase = TAVIK_MENULAYER_CLOSED;
    } else {
        KX_Menus::SendMenuAction(KX_MENUACTION_CLOSE_LAYER, this);
    }
}

bool KX_MessageBoxMenu::OnActivate() {
    m_bShown = true;
    if (m_pxInnerFrame == nullptr) {
        m_pxInnerFrame = new (std::nothrow) KX_MenuElement_InnerFrame(this);
        if (m_pxInnerFrame != nullptr) {
            m_pxInnerFrame->SetPositionAndExtent(kInnerFrameTopLeft, kInnerFrameExtent);
        }
    }
    const bool result = KX_StdMenuBase::OnActivate();
    // Render draws its own border, so the standard frame is hidden. This comes after the base call
    // so that the base's activation cannot leave it visible.
    if (m_pxFrame != nullptr) {
        m_pxFrame->SetVisible(false);
    }
    return result;
}

bool KX_MessageBoxMenu::OnDeactivate() {
    m_bShown = false;
    delete m_pxInnerFrame;
    m_pxInnerFrame = nullptr;
    return KX_StdMenuBase::OnDeactivate();
}

bool KX_MessageBoxMenu::HandleControllerInput(int32_t /*device*/) { return true; }

bool KX_MessageBoxMenu::Update() {
    // The test is not asked while the box is still coming in, so a condition that is already met
    // lets it finish appearing first.
    if (m_ePhase != TAVIK_MENULAYER_TRANSITION_IN && m_pfnCanClose != nullptr && m_pfnCanClose()) {
        m_bShown = false;
    }
    if (!m_bShown && m_ePhase != TAVIK_MENULAYER_CLOSED) {
        RequestTransitionOut();
    }
    KX_StdMenuBase::Update();
    const float width = static_cast<float>(Tavik_Viewport::Width);
    const float height = static_cast<float>(Tavik_Viewport::Height);
    // Recomputed on every update, so the box follows a change of viewport size. At 1280 by 720 the
    // edges are 192, 288, 1088 and 432.
    m_xPageRect =
        Tavik_Bounding_Rectangle{kRectLeft * width, kRectTop * height, kRectRight * width, kRectBottom * height};
    if (m_pxFrame != nullptr) {
        m_pxFrame->SetVisible(false);
    }
    return true;
}

bool KX_MessageBoxMenu::Render() {
    // Without text, or when the inner frame could not be allocated, nothing is drawn at all, not
    // even the base's elements.
    if (m_pwszText == nullptr || m_pwszText[0] == 0 || m_pxInnerFrame == nullptr) {
        return true;
    }
    const float alpha = m_fAlpha;

    Tavik_Overlay_Quad& quad = Tavik_Render::Overlay;
    quad.m_iTextureIndex = -1;
    quad.SetRectUV(0.0f, 0.0f, 1.0f, 1.0f);
    quad.SetRectXY(m_xPageRect.m_fLeft, m_xPageRect.m_fTop, m_xPageRect.GetWidth(), m_xPageRect.GetHeight());
    // Only the top byte is filled, giving 0xAA000000: black at 170/255, about two thirds opaque,
    // before the page's own alpha fades it.
    quad.m_uColour = Tavik_MultiplyAlphaValue(static_cast<uint32_t>(kBackdropAlpha) << 24, alpha);
    quad.m_eBlendMode = TAVIK_TRANSLUCENCY_ALPHA_BLEND;
    quad.Render(true);

    const Tavik_Vector_2 centre = *m_pxInnerFrame->GetCentrePos();
    const Tavik_Vector_2 extent = m_pxInnerFrame->GetExtent();
    const float left = centre.x - 0.5f * (extent.x + kBorderGrowX);
    const float right = centre.x + 0.5f * (extent.x + kBorderGrowX);
    const float top = centre.y - 0.5f * (extent.y + kBorderGrowY);
    const float bottom = centre.y + 0.5f * (extent.y + kBorderGrowY);
    RenderBorderRow(left, right, top, top + kBorderPieceHeight, false, alpha);
    RenderBorderRow(left, right, bottom - kBorderPieceHeight, bottom, true, alpha);

    // The drawing order is the layering: backdrop, border, the base's elements, and the text last
    // so that nothing here covers it.
    const bool result = KX_StdMenuBase::Render();

    Tavik_Font_System::SetFont(KX_Menus::GetFontHandle(KX_FONT_MAIN));
    Tavik_Font_System::PrintLongString(m_pwszText, &m_xPageRect, 0.0f, 0.5f, 1.0f, KX_Menus::s_fFontScale,
                                       Tavik_MultiplyAlphaValue(kTextColour | 0xFF000000u, alpha), kMessageFormat);
    return result;
}
