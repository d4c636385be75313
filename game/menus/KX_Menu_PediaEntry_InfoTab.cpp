/*
 * Draws an unlocked record's text in a framed box and scrolls it. Stick input and ScrollMenu both
 * end in MoveOffset, which keeps m_fScrollOffset within the measured text; Render then prints the
 * text shifted up by that offset. GetVisibleSectionOffset and GetVisibleSectionProportion express
 * the same state as shares of the text's height. ShowsText decides for all of them whether there
 * is a text, and it depends on the record and the unlocked flag held by the base tab.
 */
#include "game/menus/KX_Menu_PediaEntry_InfoTab.h"

#include <initializer_list>
#include <new>

#include "engine/core/Tavik_Bounding_Rectangle.h"
#include "engine/core/Tavik_Round.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/menu/Tavik_MenuElement.h"
#include "engine/menu/Tavik_MenuInputDevice.h"
#include "engine/menu/Tavik_MenuSystem.h"
#include "engine/render/Tavik_Overlay_Quad.h"
#include "engine/render/Tavik_Render.h"
#include "engine/render/Tavik_Render_States.h"
#include "engine/render/Tavik_Viewport.h"
#include "engine/text/Tavik_Font_System.h"
#include "game/menus/KX_MenuElement_ScrollBar.h"
#include "game/menus/KX_MenuTiles.h"
#include "game/menus/KX_Menus.h"
#include "game/menus/KX_PediaData.h"

namespace {
constexpr float kStickThreshold = 0.1f;
constexpr uint32_t kMeasureFormat = 0x9C1;
constexpr uint32_t kTextFormat = 0x981;
constexpr uint32_t kTextRGB = 0xCCCCCCu;
// The frame round the box from (0.15, 0.2) to (0.85, 0.76): its bottom edge stands clear above the tab's
// footer (drawn at the foot of the tabbed page's inner frame, which ends at 0.82).
constexpr float kFrameLeft = 0.15f;
constexpr float kFrameTop = 0.2f;
constexpr float kFrameRight = 0.85f;
constexpr float kFrameBottom = 0.76f;
constexpr float kCornerWidth = 0.05f;
constexpr float kCornerHeight = 0.04f;
constexpr float kCentrePieceHalfWidth = 0.025f;
constexpr uint32_t kCornerTile = 805051066u;
constexpr uint32_t kEdgeTile = 805974587u;
constexpr uint32_t kJoinTile = 806898108u;
constexpr uint32_t kCentreTile = 807821629u;
constexpr uint32_t kHeadingTile = 2233901595u;
constexpr uint32_t kFrameRGB = 0xADFFB9u;
constexpr uint32_t kCaptionRGB = 0x8BCC95u;
constexpr Tavik_Vector_2 kCaptionPosition{0.5f, 0.285f};
constexpr uint32_t kCaptionFormat = 0x45;
// The corner note ends at the frame's right on the heading's line: on the frame's bottom edge its letters
// would run through the edge's line and into the footer below it, and below the text there is no room
// for it.
constexpr Tavik_Vector_2 kNotePosition{0.83f, 0.285f};
constexpr uint32_t kNoteFormat = 0x49;
constexpr float kNoteScale = 0.7f;
constexpr float kSeparatorTop = 0.32f;
constexpr float kSeparatorHeight = 0.007f;

constexpr Tavik_Bounding_Rectangle kTextBox{KX_Menu_PediaEntry_InfoTab::kTextLeft, KX_Menu_PediaEntry_InfoTab::kTextTop,
                                            KX_Menu_PediaEntry_InfoTab::kTextRight,
                                            KX_Menu_PediaEntry_InfoTab::kTextBottom};

// Rounds the alpha to a byte and puts it above the colour: 0.5 gives 127.5, rounded to 128, so
// 0xADFFB9 becomes 0x80ADFFB9. The clamp comes before the cast because a negative value would wrap
// to a huge unsigned one. The top byte of rgb must be zero, since the two are joined with OR.
uint32_t WithAlpha(uint32_t rgb, float alpha) {
    const int32_t value = Tavik_RoundHalfAwayFromZero(255.0f * alpha);
    return (static_cast<uint32_t>(value < 0 ? 0 : (value > 255 ? 255 : value)) << 24) | rgb;
}

void Tile(uint32_t hash, uint32_t colour, float left, float top, float right, float bottom, bool flipVertical,
          bool flipHorizontal) {
    KX_MenuTiles::RenderTileByHash(hash, colour, 1.0f, left, top, right, bottom, flipVertical, flipHorizontal);
}

// Corners, then the top and bottom edges (an outer piece from each corner, a join either side of the
// centre piece), then the sides.
void RenderFrame(float alpha) {
    const uint32_t colour = WithAlpha(kFrameRGB, 0.5f * alpha);
    for (bool bottom : {false, true}) {
        const float top = bottom ? kFrameBottom - kCornerHeight : kFrameTop;
        const float lower = top + kCornerHeight;
        Tile(kCornerTile, colour, kFrameLeft, top, kFrameLeft + kCornerWidth, lower, bottom, false);
        Tile(kCornerTile, colour, kFrameRight - kCornerWidth, top, kFrameRight, lower, bottom, true);
        // The 0.25 is the width the other pieces take: two corners and two joins of 0.05 each and
        // a centre of 0.05. The outer pieces share the rest, 0.5 * (0.7 - 0.25) = 0.225 each, so
        // the left one ends at 0.425, the joins cover 0.425 to 0.475 and 0.525 to 0.575, and the
        // centre lies between them. A change to a corner or centre width must be carried into this
        // number.
        const float outerWidth = 0.5f * ((kFrameRight - kFrameLeft) - 0.25f);
        const float leftEdgeEnd = kFrameLeft + kCornerWidth + outerWidth;
        const float rightEdgeStart = kFrameRight - kCornerWidth - outerWidth;
        Tile(kEdgeTile, colour, kFrameLeft + kCornerWidth, top, leftEdgeEnd, lower, bottom, false);
        Tile(kEdgeTile, colour, rightEdgeStart, top, kFrameRight - kCornerWidth, lower, bottom, true);
        const float centreLeft = 0.5f - kCentrePieceHalfWidth;
        const float centreRight = 0.5f + kCentrePieceHalfWidth;
        Tile(kJoinTile, colour, leftEdgeEnd, top, centreLeft, lower, bottom, false);
        Tile(kJoinTile, colour, centreRight, top, rightEdgeStart, lower, bottom, true);
        Tile(kCentreTile, colour, centreLeft, top, centreRight, lower, bottom, false);
    }
    // The sides fill the height between the corner rows, from 0.24 to 0.72.
    const float sideTop = kFrameTop + kCornerHeight;
    const float sideBottom = kFrameBottom - kCornerHeight;
    Tile(kJoinTile, colour, kFrameLeft, sideTop, kFrameLeft + 0.01f, sideBottom, false, false);
    Tile(kJoinTile, colour, kFrameRight - 0.01f, sideTop, kFrameRight, sideBottom, false, true);
}
}  // namespace

KX_Menu_PediaEntry_InfoTab::KX_Menu_PediaEntry_InfoTab() : KX_Menu_PediaEntry_Tab(KX_MENUPAGE_PEDIA_ENTRY_INFO_TAB) {}

KX_Menu_PediaEntry_InfoTab::~KX_Menu_PediaEntry_InfoTab() {
    delete m_pxScrollBar;
    m_pxScrollBar = nullptr;
}

bool KX_Menu_PediaEntry_InfoTab::OnActivate() {
    m_fScrollOffset = 0.0f;
    const bool result = KX_Menu_PediaEntry_Tab::OnActivate();
    // The allocation may fail and leave the pointer null; the tab then works without a bar, which
    // is why the input code tests for it. A bar that still exists is appended only when the
    // element list lacks it, so it is not listed twice.
    if (m_pxScrollBar == nullptr) {
        m_pxScrollBar = new (std::nothrow) KX_MenuElement_ScrollBar(this, nullptr);
        if (m_pxScrollBar != nullptr) {
            m_pxScrollBar->SetVisible(true);
        }
    } else if (!m_xElements.Contains(m_pxScrollBar)) {
        m_xElements.Append(m_pxScrollBar);
    }
    return result;
}

bool KX_Menu_PediaEntry_InfoTab::OnDeactivate() {
    // The base deactivates while the bar still exists; the pointer is then cleared so that the
    // destructor does not delete it again and the next activation makes a new one.
    const bool result = KX_Menu_PediaEntry_Tab::OnDeactivate();
    delete m_pxScrollBar;
    m_pxScrollBar = nullptr;
    return result;
}

bool KX_Menu_PediaEntry_InfoTab::ShowsText() const {
    // The order matters: HasRecord must pass before m_iRecord indexes the table, because the
    // default kNoRecord is outside the accepted range. A negative m_iText means the record has no
    // text.
    return m_bUnlocked && HasRecord() && KX_PediaData::s_axPediaEntries[m_iRecord].m_iText >= 0;
}

float KX_Menu_PediaEntry_InfoTab::GetTextHeight() const {
    if (!ShowsText()) {
        return 0.0f;
    }
    // Measures with the same font, box and scale that Render prints with, so the scroll limit fits
    // the drawn lines. It leaves the main font selected, and the text is measured afresh on each
    // call.
    Tavik_Font_System::SetFont(KX_Menus::GetFontHandle(KX_FONT_MAIN));
    return Tavik_Font_System::GetHeightOfText(KX_PediaData::GetString(KX_PediaData::s_axPediaEntries[m_iRecord].m_iText),
                                              &kTextBox, 1.0f, KX_Menus::s_fFontScale, kMeasureFormat);
}

// The offset runs from 0 to the text height less the visible 0.365. A text 0.5 high can scroll by
// at most 0.135; one shorter than the box is held at 0, where the upper limit would be negative.
void KX_Menu_PediaEntry_InfoTab::MoveOffset(float step) {
    const float height = GetTextHeight();
    m_fScrollOffset += step;
    if (m_fScrollOffset < 0.0f || height < kVisibleHeight) {
        m_fScrollOffset = 0.0f;
    } else if (m_fScrollOffset > height - kVisibleHeight) {
        m_fScrollOffset = height - kVisibleHeight;
    }
}

bool KX_Menu_PediaEntry_InfoTab::HandleControllerInput(int32_t deviceIndex) {
    if (!HasRecord()) {
        return false;
    }
    Tavik_MenuInputDevice* const device = Tavik_MenuSystem::GetInputDevice(deviceIndex);
    if (device != nullptr && !device->GetIsPointerMode()) {
        const float direction = device->GetCurrentVector(Tavik_MenuInputDevice::PRESS_REPEAT).y;
        // Scaling by game time makes the speed independent of the frame rate: at 0.5 per second, a
        // boxful of 0.365 passes in 0.73 seconds.
        const float step = kScrollSpeed * Tavik_Timers::s_fGameTime;
        if (direction > kStickThreshold) {
            MoveOffset(step);
        } else if (direction < -kStickThreshold) {
            MoveOffset(-step);
        } else {
            // A zero step still runs the limits, so the offset is pulled back if the text's
            // measured height has shrunk.
            MoveOffset(0.0f);
        }
    }
    if (m_pxScrollBar != nullptr) {
        m_pxScrollBar->HandleInput(deviceIndex);
    }
    return KX_Menu_PediaEntry_Tab::HandleControllerInput(deviceIndex);
}

void KX_Menu_PediaEntry_InfoTab::ScrollMenu(bool up, bool /*immediate*/) {
    const float step = kScrollSpeed * Tavik_Timers::s_fGameTime;
    MoveOffset(up ? -step : step);
}

float KX_Menu_PediaEntry_InfoTab::GetVisibleSectionOffset() {
    const float height = GetTextHeight();
    // This is a share of the whole text, not of the scrollable range. With a height of 0.73 the
    // last offset is 0.365 and the result 0.5; the visible proportion is then also 0.5, so the two
    // add up to 1 at the end of the text.
    return height > 0.0f ? m_fScrollOffset / height : 0.0f;
}

float KX_Menu_PediaEntry_InfoTab::GetVisibleSectionProportion() {
    const float height = GetTextHeight();
    // With no text the whole counts as visible. The negated comparison also turns away a height
    // that is not a number, and it keeps zero out of the division below.
    if (!ShowsText() || !(height > 0.0f)) {
        return 1.0f;
    }
    const float proportion = kVisibleHeight / height;
    return proportion < 0.0f ? 0.0f : (proportion > 1.0f ? 1.0f : proportion);
}

bool KX_Menu_PediaEntry_InfoTab::Render() {
    if (ShowsText()) {
        const float alpha = m_fAlpha;
        const float scale = KX_Menus::s_fFontScale;
        Tavik_Font_System::SetFont(KX_Menus::GetFontHandle(KX_FONT_MAIN));
        RenderFrame(alpha);
        Tavik_Font_System::PrintLongString(KX_PediaData::GetString(kCaptionString), nullptr, kCaptionPosition.x,
                                           kCaptionPosition.y, 1.0f, scale, WithAlpha(kCaptionRGB, alpha),
                                           kCaptionFormat);
        const uint32_t headingColour = WithAlpha(kFrameRGB, 0.5f * alpha);
        // Two mirrored halves of one tile meet at x = 0.2.
        Tile(kHeadingTile, headingColour, 0.185f, 0.262f, 0.2f, 0.278f, false, false);
        Tile(kHeadingTile, headingColour, 0.2f, 0.262f, 0.215f, 0.278f, false, true);
        Tavik_Font_System::PrintLongString(KX_PediaData::GetString(kNoteString), nullptr, kNotePosition.x,
                                           kNotePosition.y, 1.0f, kNoteScale * scale, WithAlpha(kCaptionRGB, alpha),
                                           kNoteFormat);

        const uint32_t textColour = WithAlpha(kTextRGB, alpha);
        const float viewportWidth = static_cast<float>(Tavik_Viewport::Width);
        const float viewportHeight = static_cast<float>(Tavik_Viewport::Height);
        Tavik_Overlay_Quad& quad = Tavik_Render::Overlay;
        quad.m_iTextureIndex = -1;
        quad.m_uColour = textColour;
        quad.m_eBlendMode = TAVIK_TRANSLUCENCY_ALPHA_BLEND;
        // The quad takes pixels while the layout is in viewport shares, and 0.7 is the frame's
        // width. At 640 x 480 the line starts at x = 96, y = 153.6 and is 448 wide.
        quad.SetRectXY(kFrameLeft * viewportWidth, kSeparatorTop * viewportHeight, 0.7f * viewportWidth,
                       kSeparatorHeight * viewportHeight);
        quad.SetRectUV(0.0f, 0.0f, 1.0f, 1.0f);
        quad.Render(true);
        Tavik_Render::FlushDisplay();

        // The position is relative to the box, so the negative offset moves the text up: at 0.1
        // its first line starts 0.1 above the box's top.
        Tavik_Font_System::PrintLongString(KX_PediaData::GetString(KX_PediaData::s_axPediaEntries[m_iRecord].m_iText),
                                           &kTextBox, 0.0f, -m_fScrollOffset, 1.0f, scale, textColour, kTextFormat);
    }
    // Runs whether or not a text was drawn, because the base draws the footers and, for a locked
    // record, the requirement lines.
    return KX_Menu_PediaEntry_Tab::Render();
}
