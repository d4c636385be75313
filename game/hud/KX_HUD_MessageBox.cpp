/*
 * Keeps timed texts in fixed slots and draws them in a panel whose size and visibility follow a
 * four-state cycle. AddMessage only fills a slot and its timer; Update then measures the texts,
 * ages them, moves the state on and sets the current size, which Render reads. Measuring and
 * drawing both go through the virtual PrintCaption, so a derived box that prints differently is
 * also measured by its own layout. The font system's last printed height is shared state that
 * carries the vertical position from one print to the next, so the order of prints matters.
 */
#include "game/hud/KX_HUD_MessageBox.h"

#include <algorithm>

#include "engine/core/Tavik_Maths.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/menu/Tavik_MenuInputDevice.h"
#include "engine/menu/Tavik_MenuSystem.h"
#include "engine/render/Tavik_Render.h"
#include "engine/text/Tavik_Font_System.h"
#include "engine/text/Tavik_LocalisedText.h"
#include "game/core/KX_PlayerProfile.h"
#include "game/hud/KX_HUD.h"
#include "game/hud/KX_HUD_System.h"
#include "game/menus/KX_Menus.h"
#include "game/menus/KX_SpecialCharSystem.h"
#include "game/player/KX_ClientActor_Player.h"

namespace {

constexpr KX_HUD_TILE kTileCorner = 22;
constexpr KX_HUD_TILE kTileBottom = 23;
constexpr KX_HUD_TILE kTileRight = 24;
constexpr float kMessageSpacing = 5.0f;
constexpr float kMeasureHeight = 600.0f;
const Tavik_RGBA kBackgroundColour(0.26953125f, 0.375f, 0.3359375f, 1.0f);

// Stops at the first difference or at the end of left, so neither string is read past its
// terminator. The final comparison is true only if both ended together. Neither pointer may be
// null.
bool SameText(const char16_t* left, const char16_t* right) {
    while (*left != 0 && *left == *right) {
        ++left;
        ++right;
    }
    return *left == *right;
}

// A missing HUD and a HUD without a profile both come back as null, so callers need a single test.
const KX_PlayerProfile* OwnerProfile(const KX_HUD* hud) {
    return hud != nullptr ? hud->GetProfile() : nullptr;
}

uint32_t WithFullAlpha(const Tavik_RGBA& colour) { return KX_HUD_System::PackColour(colour) | 0xFF000000u; }

}  // namespace

KX_HUD_MessageBox::KX_HUD_MessageBox(uint32_t /*id*/, float maximumWidth, const Tavik_Vector_2& origin, KX_HUD* hud,
                                     uint32_t flags)
    : m_pxHUD(hud), m_uFlags(flags), m_xOrigin(origin), m_fMaxWidth(maximumWidth) {}

// A slot is free exactly when its first character is zero. Expiry clears only that character and
// leaves the rest of the old text behind.
bool KX_HUD_MessageBox::HasAnyMessage() const {
    for (const auto& message : m_awszMessages) {
        if (message[0] != 0) {
            return true;
        }
    }
    return false;
}

void KX_HUD_MessageBox::Update() {
    const float frameTime = Tavik_Timers::s_fFrameTime;
    if (m_eState == STATE_CLOSED) {
        // Clearing the targets while closed lets the next opening start from the size of its own
        // texts, not from the largest earlier one.
        m_fTargetWidth = 0.0f;
        m_fTargetHeight = 0.0f;
    } else {
        float width = 0.0f;
        float height = 0.0f;
        CalculateRequiredWidthAndHeight(width, height);
        // The target only grows until the box has closed, so a text that expires before the others
        // does not make the panel shrink around them.
        m_fTargetWidth = std::max(m_fTargetWidth, width);
        m_fTargetHeight = std::max(m_fTargetHeight, height);
    }

    float longest = 0.0f;
    for (uint32_t slot = 0; slot < kNumRecords; ++slot) {
        if (m_awszMessages[slot][0] == 0) {
            continue;
        }
        // Taken before the timer is reduced. Timers run only in the open state, so the opening
        // animation uses up none of a text's duration, and a text added during closing waits
        // untouched.
        longest = std::max(longest, m_afMessageTimers[slot]);
        if (m_eState == STATE_OPEN) {
            m_afMessageTimers[slot] -= frameTime;
            if (m_afMessageTimers[slot] <= 0.0f) {
                m_awszMessages[slot][0] = 0;
            }
        }
    }

    // At most one state change happens in a call, and only once the current state's time has run
    // out.
    if (m_fStateTimer <= 0.0f) {
        switch (m_eState) {
            case STATE_CLOSED:
                // A text that arrived during closing reopens the box from here. A duration of zero
                // or less leaves longest at zero and does not open it.
                if (longest > 0.0f) {
                    m_eState = STATE_OPENING;
                    m_fStateTimer = kTransitionTime;
                }
                break;
            case STATE_OPENING:
                m_eState = STATE_OPEN;
                // The box stays open for its longest text; shorter ones are cleared by the loop
                // above in the meantime.
                m_fStateTimer = longest;
                break;
            case STATE_OPEN:
                m_eState = STATE_CLOSING;
                m_fStateTimer = kTransitionTime;
                break;
            case STATE_CLOSING:
                m_eState = STATE_CLOSED;
                m_fStateTimer = 0.0f;
                break;
        }
    }

    // The share of the full size covered in this frame: 0.02 seconds gives 0.2, so a box with a
    // target width of 200 changes by 40. The clamps absorb a long frame.
    const float step = frameTime / kTransitionTime;
    switch (m_eState) {
        case STATE_OPENING:
            m_fCurrentWidth = std::clamp(m_fCurrentWidth + m_fTargetWidth * step, 0.0f, m_fTargetWidth);
            m_fCurrentHeight = std::clamp(m_fCurrentHeight + m_fTargetHeight * step, 0.0f, m_fTargetHeight);
            break;
        case STATE_CLOSING:
            m_fCurrentWidth = std::clamp(m_fCurrentWidth - m_fTargetWidth * step, 0.0f, m_fTargetWidth);
            m_fCurrentHeight = std::clamp(m_fCurrentHeight - m_fTargetHeight * step, 0.0f, m_fTargetHeight);
            break;
        case STATE_OPEN:
            m_fCurrentWidth = m_fTargetWidth;
            m_fCurrentHeight = m_fTargetHeight;
            break;
        case STATE_CLOSED:
            m_fCurrentWidth = 0.0f;
            m_fCurrentHeight = 0.0f;
            break;
    }
    // Also runs on while closed; the timer then stays at or below zero, so a new text can start
    // the opening on the next Update.
    m_fStateTimer -= frameTime;
}

void KX_HUD_MessageBox::AddMessage(const char16_t* text, float duration, bool allowDuplicates) {
    if (text == nullptr) {
        return;
    }
    if (!allowDuplicates) {
        for (uint32_t slot = 0; slot < kNumRecords; ++slot) {
            if (m_awszMessages[slot][0] != 0 && SameText(m_awszMessages[slot], text)) {
                // The longer time wins and the two are not added: with 2 seconds left a request
                // for 5 gives 5, and with 5 left a request for 3 keeps 5.
                m_afMessageTimers[slot] = std::max(m_afMessageTimers[slot], duration);
                // An open box closes by m_fStateTimer, not by the texts' timers, so it must be
                // extended too. In the other states that timer measures a transition or idles, and
                // the opening picks up the new duration when it ends.
                if (m_eState == STATE_OPEN) {
                    m_fStateTimer = std::max(m_fStateTimer, duration);
                }
                return;
            }
        }
    }
    const uint32_t maximum = std::min(GetMaxMessages(), kNumRecords);
    // kNumRecords is no valid slot and so stands for "none free".
    uint32_t target = kNumRecords;
    for (uint32_t slot = 0; slot < maximum; ++slot) {
        if (m_awszMessages[slot][0] == 0) {
            target = slot;
            break;
        }
    }
    if (target == kNumRecords) {
        if (!AllowOverwrites()) {
            return;
        }
        target = 0;
    }
    uint32_t length = 0;
    // Leaves room for the terminator: at most 299 characters are stored and the rest is cut off.
    while (length + 1 < kTextLength && text[length] != 0) {
        m_awszMessages[target][length] = text[length];
        ++length;
    }
    m_awszMessages[target][length] = 0;
    m_afMessageTimers[target] = duration;
    if (m_eState == STATE_OPEN) {
        m_fStateTimer = std::max(m_fStateTimer, duration);
    }
}

void KX_HUD_MessageBox::SelectFont() const {
    Tavik_Font_System::SetFont(KX_Menus::s_auFontHandles[0]);
    if (const KX_PlayerProfile* const profile = OwnerProfile(m_pxHUD)) {
        KX_SpecialCharSystem::SetWidthKeyConfig(&profile->GetKeyConfig());
    }
}

void KX_HUD_MessageBox::CalculateRequiredWidthAndHeight(float& width, float& height) {
    // Has to come before the width is measured, since it sets both the font and the key
    // configuration used for glyph widths.
    SelectFont();
    const float fontScale = KX_Menus::s_fFontScale;
    // The constructor's maximum width is unscaled, so both HUD scales are applied before it is
    // compared with text widths.
    const float limit = m_fMaxWidth * KX_HUD_System::s_xScale.x * KX_HUD_System::s_xGraphicScale.x;
    width = 0.0f;
    for (const auto& message : m_awszMessages) {
        if (message[0] == 0) {
            continue;
        }
        const float textWidth = Tavik_Font_System::GetWidthOfString(message, fontScale);
        if (textWidth > limit) {
            // No text may make the box wider than the limit, so the remaining ones need not be
            // measured.
            width = limit;
            break;
        }
        width = std::max(width, textWidth);
    }
    height = 0.0f;
    // A second pass, because the height of a wrapped text depends on the final width. Two texts 20
    // high in slots 0 and 1 at font scale 1 need 20 + 5 + 20 = 45.
    for (uint32_t slot = 0; slot < kNumRecords; ++slot) {
        if (m_awszMessages[slot][0] == 0) {
            continue;
        }
        if (slot != 0) {
            height += kMessageSpacing * fontScale;
        }
        const Tavik_Bounding_Rectangle area{m_xOrigin.x, m_xOrigin.y, m_xOrigin.x + width,
                                            m_xOrigin.y + kMeasureHeight};
        // 0x400: lay the text out without drawing it.
        PrintCaption(m_awszMessages[slot], area, fontScale, 0xFFFFFFFFu, 0x582);
        height += Tavik_Font_System::s_fLastPrintedYHeight;
    }
}

void KX_HUD_MessageBox::PrintCaption(const char16_t* text, const Tavik_Bounding_Rectangle& rectangle, float scale,
                                     uint32_t colour, uint32_t format) {
    Tavik_Font_System::SetFont(KX_Menus::s_auFontHandles[0]);
    Tavik_Font_System::PrintLongString(text, &rectangle, 0.0f, 0.0f, 1.0f, scale, colour, format);
}

bool KX_HUD_MessageBox::DrawFrame(Tavik_Vector_2& origin) const {
    Tavik_RGBA frameColour = m_pxHUD != nullptr ? m_pxHUD->GetOutlineColour() : Tavik_RGBA(1, 1, 1, 1);
    frameColour.a = 1.0f;
    float rightWidth = 0.0f, rightHeight = 0.0f, bottomWidth = 0.0f, bottomHeight = 0.0f, du = 0.0f, dv = 0.0f;
    // Tested before BeginBatch, so this return leaves no batch open. The origin is not written in
    // that case, and Render stops without using it.
    if (KX_HUD_System::GetTileInfo(kTileRight) == nullptr || KX_HUD_System::GetTileInfo(kTileBottom) == nullptr) {
        return false;
    }
    KX_HUD_System::GetTileDimensions(kTileRight, rightWidth, rightHeight, du, dv, true);
    KX_HUD_System::GetTileDimensions(kTileBottom, bottomWidth, bottomHeight, du, dv, true);
    rightWidth *= KX_HUD_System::s_xScale.x;
    rightHeight *= KX_HUD_System::s_xScale.y;
    bottomWidth *= KX_HUD_System::s_xScale.x;
    bottomHeight *= KX_HUD_System::s_xScale.y;

    origin = m_xOrigin;
    KX_HUD_System::ConvertRelativeCoordinates(origin, m_uFlags);
    const float left = origin.x - m_fCurrentWidth * 0.5f;
    const float top = origin.y - m_fCurrentHeight * 0.5f;
    const float right = left + m_fCurrentWidth;
    const float bottom = top + m_fCurrentHeight;

    // The background and the frame's tiles (a hundred or so along a long box's edges) go out as one
    // batch: a draw for each run of the same texture, as the box's text does, not one for each tile.
    Tavik_Overlay_Quad::BeginBatch();
    // This is the shared overlay quad, so each field the background relies on is set here. It is
    // drawn first to lie beneath the frame's tiles.
    Tavik_Overlay_Quad& quad = Tavik_Render::Overlay;
    quad.SetRectXY(left, top, m_fCurrentWidth, m_fCurrentHeight);
    quad.SetRectUV(0.0f, 0.0f, 1.0f, 1.0f);
    quad.m_iTextureIndex = -1;
    quad.m_eBlendMode = 1;
    quad.m_uColour = KX_HUD_System::PackColour(kBackgroundColour);
    quad.Render(true);

    // One corner tile serves all four corners; only the position and the flags differ.
    KX_HUD_System::RenderHUDTile(Tavik_Vector_2(left, top), kTileCorner, 0x80124, frameColour, 1.0f);
    KX_HUD_System::RenderHUDTile(Tavik_Vector_2(right, top), kTileCorner, 0xC0122, frameColour, 1.0f);
    KX_HUD_System::RenderHUDTile(Tavik_Vector_2(right, bottom), kTileCorner, 0x40112, frameColour, 1.0f);
    KX_HUD_System::RenderHUDTile(Tavik_Vector_2(left, bottom), kTileCorner, 0x114, frameColour, 1.0f);

    // Each side's whole pieces are counted before they are laid: a box sized from a font and a tile
    // file may be far longer than its piece (or its piece far too small to shorten what is left), and
    // a count held to a run's bound still ends. A side cut short by that bound gets no clipped piece.
    if (bottomWidth > 0.0f) {
        const int32_t pieces =
            Tavik_Maths::WholeStepsWithin(m_fCurrentWidth, bottomWidth, KX_HUD_System::kMaxPiecesInRun);
        float x = left;
        float remaining = m_fCurrentWidth;
        for (int32_t piece = 0; piece < pieces; ++piece, remaining -= bottomWidth, x += bottomWidth) {
            KX_HUD_System::RenderHUDTile(Tavik_Vector_2(x, top), kTileBottom, 0x80122, frameColour, 1.0f);
            KX_HUD_System::RenderHUDTile(Tavik_Vector_2(x, bottom), kTileBottom, 0x112, frameColour, 1.0f);
        }
        if (remaining > 0.0f && remaining < bottomWidth) {
            // The share of the piece to cut away. A width of 250 with pieces of 16 takes 15 whole
            // ones, leaving 10, so the cut is 1 - 10 / 16 = 0.375.
            const float cut = 1.0f - remaining / bottomWidth;
            KX_HUD_System::RenderClippedHUDTile(Tavik_Vector_2(x, top), kTileBottom, cut, 1.0f, 0x880122,
                                                frameColour, 1.0f);
            KX_HUD_System::RenderClippedHUDTile(Tavik_Vector_2(x, bottom), kTileBottom, cut, 1.0f, 0x800112,
                                                frameColour, 1.0f);
        }
    }
    if (rightHeight > 0.0f) {
        const int32_t pieces =
            Tavik_Maths::WholeStepsWithin(m_fCurrentHeight, rightHeight, KX_HUD_System::kMaxPiecesInRun);
        float y = top;
        float remaining = m_fCurrentHeight;
        for (int32_t piece = 0; piece < pieces; ++piece, remaining -= rightHeight, y += rightHeight) {
            KX_HUD_System::RenderHUDTile(Tavik_Vector_2(left, y), kTileRight, 0x40114, frameColour, 1.0f);
            KX_HUD_System::RenderHUDTile(Tavik_Vector_2(right, y), kTileRight, 0x112, frameColour, 1.0f);
        }
        if (remaining > 0.0f && remaining < rightHeight) {
            const float cut = 1.0f - remaining / rightHeight;
            KX_HUD_System::RenderClippedHUDTile(Tavik_Vector_2(left, y), kTileRight, 1.0f, cut, 0x240114,
                                                frameColour, 1.0f);
            KX_HUD_System::RenderClippedHUDTile(Tavik_Vector_2(right, y), kTileRight, 1.0f, cut, 0x200112,
                                                frameColour, 1.0f);
        }
    }
    Tavik_Overlay_Quad::EndBatch();
    Tavik_Render::Platform_FlushDisplay();
    return true;
}

void KX_HUD_MessageBox::PrintTexts(const Tavik_Vector_2& origin) {
    const float fontScale = KX_Menus::s_fFontScale;
    const uint32_t colour = WithFullAlpha(m_pxHUD != nullptr ? m_pxHUD->GetTextColour() : Tavik_RGBA(1, 1, 1, 1));
    // Starts at the box's top left corner. The target size can be used because texts are printed
    // only in the open state, where Update makes the current size equal to it.
    Tavik_Vector_2 cursor(origin.x - m_fTargetWidth * 0.5f, origin.y - m_fTargetHeight * 0.5f);
    for (const auto& message : m_awszMessages) {
        if (message[0] == 0) {
            continue;
        }
        const Tavik_Bounding_Rectangle area{cursor.x, cursor.y, cursor.x + m_fTargetWidth,
                                            cursor.y + m_fCurrentHeight};
        // Format 0x4182 shares 0x182 with the measuring pass; change the two together, or the box
        // may no longer fit its texts.
        PrintCaption(message, area, fontScale, colour, 0x4182);
        // Assigned rather than added: the value is used as the screen position where the last text
        // ended, so it already includes the cursor's own y.
        cursor.y = Tavik_Font_System::s_fLastPrintedYHeight + kMessageSpacing * fontScale;
    }
}

void KX_HUD_MessageBox::Render() {
    // Cleared before the early return, so a derived Render cannot act on the result of an earlier
    // frame.
    m_bFrameDrawn = false;
    if (m_eState == STATE_CLOSED) {
        return;
    }
    SelectFont();
    Tavik_Vector_2 origin;
    m_bFrameDrawn = DrawFrame(origin);
    if (!m_bFrameDrawn) {
        return;
    }
    // While opening or closing, the frame is drawn empty.
    if (m_eState == STATE_OPEN) {
        PrintTexts(origin);
    }
}

// The base call must come first because it sets the height that is added to. A font height of 20
// at scale 1 adds 40, and Render places the prompt 20 below the text.
void KX_HUD_HintMessageBox::CalculateRequiredWidthAndHeight(float& width, float& height) {
    KX_HUD_MessageBox::CalculateRequiredWidthAndHeight(width, height);
    // Room for the prompt line under the text.
    height += 2.0f * Tavik_Font_System::GetFontHeight() * KX_Menus::s_fFontScale;
}

// The version with a profile bypasses the base method, so it has to select the font itself.
// Without a profile the text is printed as in the base box.
void KX_HUD_HintMessageBox::PrintCaption(const char16_t* text, const Tavik_Bounding_Rectangle& rectangle,
                                         float scale, uint32_t colour, uint32_t format) {
    if (const KX_PlayerProfile* const profile = OwnerProfile(m_pxHUD)) {
        Tavik_Font_System::SetFont(KX_Menus::s_auFontHandles[0]);
        KX_SpecialCharSystem::PrintLongControlText(profile->GetKeyConfig(), text, &rectangle, 0.0f, 0.0f, 1.0f, scale,
                                                   colour, format);
        return;
    }
    KX_HUD_MessageBox::PrintCaption(text, rectangle, scale, colour, format);
}

void KX_HUD_HintMessageBox::Render() {
    KX_HUD_MessageBox::Render();
    if (m_eState != STATE_OPEN || !m_bFrameDrawn) {
        return;
    }
    const KX_PlayerProfile* const profile = OwnerProfile(m_pxHUD);
    // The prompt hangs from the last printed height, which belongs to this box only if the base
    // Render has just printed a text.
    if (HasAnyMessage() && profile != nullptr) {
        Tavik_Vector_2 origin = m_xOrigin;
        KX_HUD_System::ConvertRelativeCoordinates(origin, m_uFlags);
        const float fontScale = KX_Menus::s_fFontScale;
        const float y = Tavik_Font_System::s_fLastPrintedYHeight + Tavik_Font_System::GetFontHeight() * fontScale;
        // The x passed is the box's right edge. Using m_pxHUD without a test is fine here, since a
        // profile can only have come from a HUD that exists.
        KX_SpecialCharSystem::PrintControlText(
            profile->GetKeyConfig(), origin.x + m_fTargetWidth * 0.5f, y, fontScale,
            WithFullAlpha(m_pxHUD->GetTextColour()), 0x4008, Tavik_LocalisedText::GetString(kHintPromptText));
    }
    // Drawn last and outside the message test, so an open box shows the pointer even without a
    // profile.
    if (Tavik_MenuInputDevice* const pointer = Tavik_MenuSystem::GetInputDevice(0)) {
        pointer->Render();
    }
}
