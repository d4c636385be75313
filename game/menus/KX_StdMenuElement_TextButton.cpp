/*
 * Draws and operates one menu button or list row: its label, value text, toggle state, slider or
 * text box, and the frame round it. The page selects and deselects the button; HandleInput then
 * picks a handler by the option's kind, which writes straight into the value the option points at
 * and afterwards sends the click action. Text entry is split in two: the handler starts and ends
 * the editing, and Update feeds the typed keys into the buffer while m_bEditing is set. GetExtent
 * is the common measure for frame, hit test and drawing, so text, font and scale have to be set
 * before positions or frames are worked out from it. The pulse start time and the font system's
 * current font are shared with other buttons.
 */
#include "game/menus/KX_StdMenuElement_TextButton.h"

#include <new>

#include "engine/core/Tavik_Round.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/input/Tavik_UserInput.h"
#include "engine/menu/Tavik_MenuInputDevice.h"
#include "engine/menu/Tavik_MenuLayer.h"
#include "engine/menu/Tavik_MenuSystem.h"
#include "engine/render/Tavik_Overlay_Quad.h"
#include "engine/render/Tavik_Render.h"
#include "engine/render/Tavik_Render_States.h"
#include "engine/render/Tavik_Viewport.h"
#include "engine/text/Tavik_Font_System.h"
#include "engine/text/Tavik_LocalisedText.h"
#include "game/menus/KX_ConsoleTextEntry.h"
#include "game/menus/KX_MenuElement_InnerFrame.h"
#include "game/menus/KX_MenuOption.h"
#include "game/menus/KX_Menus.h"
#include "game/menus/KX_StdMenuBase.h"

// Start of the highlight's pulse, shared by all buttons: stamped in OnSelect, and zeroed on
// deselection and construction.
float KX_StdMenuElement_TextButton::s_fSelectionTime = 0.0f;
// Added to the frame's size by RecalculateFrameSize, so the selected frame is 0.01 of the screen
// larger each way than an unselected one.
Tavik_Vector_2 KX_StdMenuElement_TextButton::dbg_xSelectedFrameEdgeThickness{0.04f, 0.04f};
Tavik_Vector_2 KX_StdMenuElement_TextButton::dbg_xUnselectedFrameEdgeThickness{0.03f, 0.03f};
Tavik_Vector_2 KX_StdMenuElement_TextButton::dbg_xSliderExtentTweak{0.02f, 0.01f};

namespace {

constexpr uint32_t kStepSound = KX_Menus::kSoundMove;
constexpr uint32_t kClickSound = KX_Menus::kSoundClick;
// Margin at each side of a row's span, when asked for.
constexpr float kUnderLineMargin = 0.025f;
// An extra button's or a centred row's span is its width plus this.
constexpr float kUnderLinePadding = 0.02f;
// Without a page the value column and the row rectangle fall back to these.
constexpr float kDefaultValueColumn = 0.74f;
constexpr uint32_t kValueFormat = 0x45;         // screen fractions, centred both ways
constexpr uint32_t kChoiceFormat = 0x43;        // screen fractions, left-aligned, centred vertically
constexpr uint32_t kTextEntryFormat = 0x49;     // screen fractions, right-aligned, centred vertically
constexpr Tavik_Bounding_Rectangle kTextEntryBounds{0.4f, 0.0f, 0.85f, 1.0f};
// A page that shows less than this of its list has a scroll bar beside its rows.
constexpr float kScrollBarShownBelow = 0.99f;

// Takes the colour from the first argument and the alpha from the second: 0x112233 with 0x80FFFFFF
// gives 0x80112233.
uint32_t WithAlphaOf(uint32_t rgb, uint32_t colour) { return (colour & 0xFF000000u) | (rgb & 0x00FFFFFFu); }

uint32_t AlphaByte(float alpha) {
    const int32_t value = Tavik_RoundHalfAwayFromZero(255.0f * alpha);
    return static_cast<uint32_t>(value < 0 ? 0 : (value > 255 ? 255 : value));
}

// The length of a text held in a buffer of `capacity` characters, which need not be terminated (names
// come from saved profiles).
uint32_t BoundedLength(const char16_t* text, uint32_t capacity) {
    uint32_t length = 0;
    // The bound is tested before the character is read, so nothing past the buffer is touched:
    // four characters without a terminator in a capacity of 4 give 4. A capacity of 0 reads
    // nothing.
    while (length < capacity && text[length] != 0) {
        ++length;
    }
    return length;
}

bool KeyPressedThisFrame(uint32_t key) {
    // True in the one frame where the key goes down, so a held key does not repeat. The range test
    // comes first because the key is used as an index.
    return key < TAVIK_KEYID_COUNT && Tavik_UserInput::CurrentInput[key] != 0 && Tavik_UserInput::PreviousInput[key] == 0;
}

void PlaySound(uint32_t sound) { KX_Menus::PlayMenuSound(sound, KX_Menus::s_fMenuSoundVolume, 1.0f); }

}  // namespace

// Made without a layer, so that whole arrays of buttons can be allocated; SetParentMenu supplies
// the page afterwards.
KX_StdMenuElement_TextButton::KX_StdMenuElement_TextButton() : Tavik_MenuElement_Text(nullptr) {
    s_fSelectionTime = 0.0f;
}

KX_StdMenuElement_TextButton::~KX_StdMenuElement_TextButton() { delete[] m_pwszCaretText; }

KX_StdMenuBase* KX_StdMenuElement_TextButton::GetPage() const {
    // Null when there is no layer or when the layer is not a standard page, so callers have to
    // test the result.
    return dynamic_cast<KX_StdMenuBase*>(m_pxLayer);
}

float KX_StdMenuElement_TextButton::GetPageAlpha() const {
    return m_pxLayer != nullptr ? m_pxLayer->m_fAlpha : 1.0f;
}

void KX_StdMenuElement_TextButton::SetColour(uint32_t colour) {
    m_uNormalColour = colour;
    // While a device is selecting the button, the current colour is left as it is and just the
    // normal colour changes.
    if (m_iSelectingDevice < 0) {
        m_uCurrentColour = colour;
    }
}

void KX_StdMenuElement_TextButton::SetParentMenu(Tavik_MenuLayer* layer) {
    // The first layer stays: a later call with another one has no effect, so repeated setup can
    // call this freely.
    if (m_pxLayer == nullptr && layer != nullptr) {
        m_pxLayer = layer;
    }
}

void KX_StdMenuElement_TextButton::SetCentrePos(const Tavik_Vector_2& centre) {
    m_xCentre = centre;
    m_xSelectionPos = centre;
}

void KX_StdMenuElement_TextButton::SetRightPos(const Tavik_Vector_2& position) {
    // The label is measured now, so text, font and scale must already be set. For a right edge at
    // 0.9 and a label 0.2 wide the centre lands at 0.8; if the label changes later the centre
    // stays and the right edge moves, until this is called again.
    const Tavik_Vector_2 extent = GetExtent();
    m_xCentre.Set(position.x - 0.5f * extent.x, position.y);
    m_xSelectionPos = position;
    m_bSeparateSelectionPos = true;
}

void KX_StdMenuElement_TextButton::CreateFrame(bool highlight) {
    // Just switches the frame on. Its size comes from RecalculateFrameSize, which runs on select,
    // deselect and each update.
    m_bHasFrame = true;
    m_bHighlightFrame = highlight;
}

void KX_StdMenuElement_TextButton::DestroyFrame() { m_bHasFrame = false; }

const char16_t* KX_StdMenuElement_TextButton::GetMeasuredText() const {
    // A choice row is measured by the value it shows rather than by its label, so its width
    // follows the current choice.
    if (m_pxOption != nullptr && m_pxOption->m_uKind == KX_MENUOPTION_CHOICE && m_pxOption->m_pwszValueText != nullptr) {
        return m_pxOption->m_pwszValueText;
    }
    return m_eTextKind == TEXT_LONG ? static_cast<const char16_t*>(m_pText) : nullptr;
}

Tavik_Vector_2 KX_StdMenuElement_TextButton::GetExtent() {
    const float viewportWidth = static_cast<float>(Tavik_Viewport::Width);
    const float viewportHeight = static_cast<float>(Tavik_Viewport::Height);
    // Without a viewport there is nothing to divide by; the extent is then left at its default
    // value.
    if (!(viewportWidth > 0.0f) || !(viewportHeight > 0.0f)) {
        return {};
    }
    const char16_t* const text = GetMeasuredText();
    if (text == nullptr && m_eTextKind != TEXT_LONG) {
        // An 8-bit label: the text element measures it.
        return Tavik_MenuElement_Text::GetExtent();
    }
    // Widths depend on the font system's current font, so it is switched first. It is not switched
    // back, and code that measures or prints after this call has to set its own font.
    if (Tavik_Font_System::s_iCurrentFontID != m_iFontId) {
        Tavik_Font_System::SetFont(m_iFontId);
    }
    const float width = text != nullptr ? Tavik_Font_System::GetWidthOfString(text, m_fSecondScale) : 0.0f;
    // Pixels become fractions of the screen: a label 128 pixels wide on a 640-pixel viewport gives
    // 0.2. A missing text has no width but still has the height of a line.
    return {width / viewportWidth, Tavik_Font_System::GetFontHeight() * m_fSecondScale / viewportHeight};
}

bool KX_StdMenuElement_TextButton::GetUnderLineSize(float& left, float& right, bool margin) {
    left = 0.0f;
    right = 0.0f;
    // Both edges are already zero here, so a caller that ignores the false result gets an empty
    // span.
    if (m_pxOption == nullptr || (m_pxOption->m_uFlags & KX_MENUOPTION_FLAG_NOT_ON_PAGE) != 0) {
        return false;
    }
    const float extra = margin ? kUnderLineMargin : 0.0f;
    KX_StdMenuBase* const page = GetPage();
    // A button outside the list is spanned round its own centre and label, not by the page's list
    // layout.
    if ((m_pxOption->m_uFlags & KX_MENUOPTION_FLAG_ON_PAGE) != 0) {
        const float width = Tavik_MenuElement_Text::GetExtent().x + kUnderLinePadding;
        left = m_xCentre.x - 0.5f * width - extra;
        right = left + width + 2.0f * extra;
        return true;
    }
    // Rows of a settings list share the page's fixed span. With the page's default values and the
    // margin it runs from 0.2 to 0.645.
    if (page != nullptr && (page->GetFlags() & 0x1u) != 0) {
        left = page->m_fHighlightLeft - extra;
        right = page->m_fHighlightRight + extra;
        return true;
    }
    // Centred rows all use the page's widest label, so their spans line up. A text width of 0.3
    // gives 0.34 to 0.66, or 0.315 to 0.685 with the margin.
    const float width = (page != nullptr ? page->m_fTextWidth : 0.0f) + kUnderLinePadding;
    left = 0.5f - 0.5f * width - extra;
    right = left + width + 2.0f * extra;
    return true;
}

void KX_StdMenuElement_TextButton::ModifyAlphaValue(float alpha) { Tavik_MenuElement_Text::ModifyAlphaValue(alpha); }

bool KX_StdMenuElement_TextButton::OnActivate() { return Tavik_MenuElement_Text::OnActivate(); }

void KX_StdMenuElement_TextButton::RecalculateFrameSize() {
    Tavik_Vector_2 size = GetExtent();
    // Frames made with the highlight option are widened to the page's widest label, so that those
    // of a list come out equally wide whatever their own text.
    if (m_pxLayer != nullptr && m_bHighlightFrame) {
        if (KX_StdMenuBase* const page = GetPage()) {
            if (size.x < page->m_fTextWidth) {
                size.x = page->m_fTextWidth;
            }
        }
    }
    // The height is fixed rather than measured, so it does not change with the font scale.
    size.y = kFrameHeight;
    const Tavik_Vector_2& thickness =
        m_bHighlighted ? dbg_xSelectedFrameEdgeThickness : dbg_xUnselectedFrameEdgeThickness;
    m_xFrameSize.Set(size.x + thickness.x, size.y + thickness.y);
}

bool KX_StdMenuElement_TextButton::OnSelect(int32_t /*device*/) {
    // Set before the frame is sized, because RecalculateFrameSize picks the edge thickness by it.
    m_bHighlighted = true;
    SetColour(kHighlightColour);
    RecalculateFrameSize();
    PlaySound(kStepSound);
    KX_Menus::PlayMenuRumble();
    s_fSelectionTime = Tavik_Timers::s_fLocalUnscaledTime;
    return true;
}

bool KX_StdMenuElement_TextButton::OnDeselect(int32_t /*device*/) {
    m_bHighlighted = false;
    // Leaving the button ends an edit or a slider drag without sending the action; what was typed
    // is already in the option's buffer and stays there.
    m_bEditing = false;
    // A button needs both an action and a selectable option to get the selectable colour; without
    // an option it shows as disabled even if it has an action.
    const bool selectable = m_pxClickAction != nullptr && m_pxOption != nullptr && m_pxOption->IsSelectable();
    SetColour(selectable ? kSelectableColour : kDisabledColour);
    RecalculateFrameSize();
    // Page setup calls this method too, to reset its buttons; the phase test keeps those calls
    // from rumbling while the page is not yet active.
    if (m_pxLayer != nullptr && m_pxLayer->m_ePhase == TAVIK_MENULAYER_ACTIVE) {
        KX_Menus::PlayMenuRumble();
    }
    s_fSelectionTime = 0.0f;
    return true;
}

bool KX_StdMenuElement_TextButton::OnClick(int32_t device) {
    // The click sound belongs to plain buttons: a toggle also comes through here when it flips,
    // but without the sound.
    if (m_pxOption != nullptr && m_pxOption->m_uKind == KX_MENUOPTION_BUTTON) {
        PlaySound(kClickSound);
    }
    return Tavik_MenuElement::OnClick(device);
}

bool KX_StdMenuElement_TextButton::Update() {
    Tavik_MenuElement_Text::Update();
    if (m_bHighlighted) {
        const uint32_t pulse = KX_Menus::GetCurrentSelectedColour(s_fSelectionTime);
        // The pulse colour is scaled by the page's alpha, so a highlighted button fades in and out
        // with the rest of the page.
        SetColour(Tavik_MultiplyAlphaValue(pulse, GetPageAlpha()));
    }
    if (m_bEditing && m_pxOption != nullptr && m_pxOption->m_uKind == KX_MENUOPTION_TEXT_ENTRY &&
        m_pxOption->GetTextBuffer() != nullptr) {
        // The keys typed this frame: characters, keypad digits and the editing keys.
        uint16_t typed[TAVIK_KEYID_CONTROLLER_BASE];
        uint32_t typedCount = 0;
        // Starts at 1 and stops short of the controller's keys, so a pad button is not taken for a
        // character. The array has one place per key id in this range, so it cannot overflow even
        // with all keys down.
        for (uint32_t key = 1; key < TAVIK_KEYID_CONTROLLER_BASE; ++key) {
            if (KeyPressedThisFrame(key)) {
                typed[typedCount++] = static_cast<uint16_t>(key);
            }
        }
        int32_t cursor = static_cast<int32_t>(m_uCursor);
        Tavik_UserInput::UpdateInputBuffer(m_pxOption->GetTextBuffer(), m_pxOption->m_uMaximum, cursor, nullptr,
                                           typed, typedCount);
        // The cursor stays inside the buffer: a capacity of 0 holds no character at all.
        const uint32_t maximum = m_pxOption->m_uMaximum;
        // The input call works on a signed cursor, so a negative result is brought back to 0
        // before it is stored unsigned. At the other end, a capacity of 16 allows positions 0 to
        // 15, and a cursor of 16 becomes 15.
        m_uCursor = cursor < 0 ? 0u : static_cast<uint32_t>(cursor);
        if (maximum == 0) {
            m_uCursor = 0;
        } else if (m_uCursor >= maximum) {
            m_uCursor = maximum - 1;
        }
    }
    // Repeated on each update because label, font scale and the page's text width can change while
    // the button is shown, and the hit test relies on this size.
    RecalculateFrameSize();
    return true;
}

void KX_StdMenuElement_TextButton::SendAction() {
    // Goes straight to the menu system rather than through OnClick, so a changed value or a
    // finished text does not bring the click sound with it.
    if (m_pxClickAction != nullptr) {
        Tavik_MenuSystem::HandleMessage(m_pxClickAction, m_pxLayer);
    }
}

bool KX_StdMenuElement_TextButton::HandleInput(int32_t device) {
    Tavik_MenuInputDevice* const input = Tavik_MenuSystem::GetInputDevice(device);
    // The handlers below use the device and the option without testing them again, so they rely on
    // this check and should be reached through this method.
    if (input == nullptr || m_pxOption == nullptr) {
        return false;
    }
    switch (m_pxOption->m_uKind) {
        case KX_MENUOPTION_NUMERIC:
        case KX_MENUOPTION_CHOICE:
            return HandleNumericInput(device);
        case KX_MENUOPTION_TOGGLE:
            return HandleToggleInput(device);
        case KX_MENUOPTION_TEXT_ENTRY:
            return HandleTextEntryInput(device);
        // A plain button has no value to change here. False leaves the input to the caller, as it
        // does in the handlers.
        default:
            return false;
    }
}

bool KX_StdMenuElement_TextButton::HandleNumericInput(int32_t device) {
    Tavik_MenuInputDevice* const input = Tavik_MenuSystem::GetInputDevice(device);
    uint32_t* const value = m_pxOption->GetUnsignedValue();
    if (value == nullptr) {
        return false;
    }
    const uint32_t maximum = m_pxOption->m_uMaximum;
    const uint32_t flags = m_pxOption->m_uFlags;
    const bool wrap = (flags & KX_MENUOPTION_FLAG_WRAP) != 0;
    // The value is written before the action is sent, so whoever receives the action reads the new
    // value. The sound can be turned off per option, the action cannot.
    auto change = [&](uint32_t newValue) {
        *value = newValue;
        if ((flags & KX_MENUOPTION_FLAG_SILENT) == 0) {
            PlaySound(kStepSound);
        }
        SendAction();
    };
    // One step up; past the top a wrapping value goes back to 0.
    auto stepUp = [&]() {
        // With a maximum of 3, 2 goes to 3, and 3 goes to 0 if the option wraps and stays
        // otherwise. The maximum itself is a valid value. At a maximum of 0 a value of 0 does not
        // change, so neither sound nor action follows.
        if (*value < maximum) {
            change(*value + 1);
        } else if (wrap && *value != 0) {
            change(0);
        }
    };

    if (input->GetIsPointerMode()) {
        if ((flags & KX_MENUOPTION_FLAG_SLIDER) != 0) {
            // Releasing the key ends the drag. For a slider m_bEditing means being dragged, which
            // is what makes IsPointInside accept the pointer wherever it is.
            if (!input->IsPrimaryKeyDepressed(Tavik_MenuInputDevice::PRESS_HELD)) {
                m_bEditing = false;
                return false;
            }
            const Tavik_Vector_2 pointer = input->GetCurrentVector(Tavik_MenuInputDevice::PRESS_HELD);
            const float buttonLeft = m_xCentre.x - 0.5f * GetExtent().x;
            const float span = kSliderRight - buttonLeft;
            // The track runs from the label's left edge to kSliderRight. If the label reaches past
            // that end there is no span to divide by, and the value jumps to one end or the other.
            float fraction = span > 0.0f ? (pointer.x - buttonLeft) / span : (pointer.x > buttonLeft ? 1.0f : 0.0f);
            fraction = fraction < 0.0f ? 0.0f : (fraction > 1.0f ? 1.0f : fraction);
            // Rounded to the nearest step, so both ends can be reached: with a maximum of 10, a
            // fraction of 0.26 gives 3, and 0.96 gives 10.
            const uint32_t newValue =
                static_cast<uint32_t>(Tavik_RoundHalfAwayFromZero(static_cast<double>(fraction) * maximum));
            // Set before the comparison, so the drag takes hold even when the first press lands on
            // the current value. The action goes out when the value changes, not on each frame the
            // key is held.
            m_bEditing = true;
            if (newValue == *value) {
                return false;
            }
            change(newValue);
            return true;
        }
        // A press steps upwards, so a pointer user gets back to lower values by wrapping. It
        // counts as used even when a value that does not wrap is already at its maximum.
        if (input->IsPrimaryKeyDepressed(Tavik_MenuInputDevice::PRESS_PRESSED) &&
            IsPointInside(input->GetCurrentVector(Tavik_MenuInputDevice::PRESS_PRESSED))) {
            stepUp();
            return true;
        }
        return false;
    }

    // The repeating press is read here, so holding the direction keeps stepping through the
    // values.
    const Tavik_Vector_2 direction = input->GetCurrentVector(Tavik_MenuInputDevice::PRESS_REPEAT);
    if (direction.x < 0.0f) {
        if (*value == 0) {
            // Wrapping down from 0 goes to the maximum. With a maximum of 0 that would change
            // nothing, yet would still play the sound and send the action, so it is left out.
            if (wrap && maximum != 0) {
                change(maximum);
            }
        } else {
            // A value beyond the range (set from outside) steps back into it.
            change(*value > maximum ? maximum : *value - 1);
        }
        // Used up even if the value could not move, so a push against the end of the range is not
        // passed on to the page.
        return true;
    }
    if (direction.x > 0.0f) {
        stepUp();
        return true;
    }
    return false;
}

bool KX_StdMenuElement_TextButton::HandleToggleInput(int32_t device) {
    Tavik_MenuInputDevice* const input = Tavik_MenuSystem::GetInputDevice(device);
    bool* const value = m_pxOption->GetBoolValue();
    if (value == nullptr) {
        return false;
    }
    bool flip = false;
    if (input->GetIsPointerMode()) {
        flip = input->IsPrimaryKeyDepressed(Tavik_MenuInputDevice::PRESS_PRESSED) &&
               IsPointInside(input->GetCurrentVector(Tavik_MenuInputDevice::PRESS_PRESSED));
    } else {
        // Without a pointer, left and right both flip the value, and the option must be
        // selectable. The press is not a repeating one, so holding the direction does not flicker
        // the setting.
        flip = m_pxOption->IsSelectable() && input->GetCurrentVector(Tavik_MenuInputDevice::PRESS_PRESSED).x != 0.0f;
    }
    if (!flip) {
        return false;
    }
    *value = !*value;
    // Called after the flip, so whatever the click sets off sees the new value.
    OnClick(device);
    return true;
}

void KX_StdMenuElement_TextButton::StartEditing() {
    if ((m_pxOption->m_uFlags & KX_MENUOPTION_FLAG_SILENT) == 0) {
        PlaySound(kClickSound);
    }
    char16_t* const buffer = m_pxOption->GetTextBuffer();
    const uint32_t maximum = m_pxOption->m_uMaximum;
    // Without its page the keyboard could not open, and the button would take the press and do nothing:
    // the text is typed in place instead.
    auto* const keyboard = static_cast<KX_ConsoleTextEntry*>(KX_Menus::GetPage(KX_MENUPAGE_TEXT_ENTRY));
    if (KX_Menus::Platform_UseOnScreenKeyboard() && keyboard != nullptr) {
        // The keyboard page needs its title, return data and buffer before the switch below opens
        // it. It works on the option's own buffer, so m_bEditing stays false and this button's
        // Update does not type into it as well.
        keyboard->SetTitle(kKeyboardTitleString);
        keyboard->SetReturnData(m_pxLayer, m_pxClickAction);
        keyboard->SetBuffer(buffer, maximum);
        KX_Menus::SendMenuAction(KX_MENUACTION_GOTO_PAGE, m_pxLayer, nullptr, KX_MENUPAGE_TEXT_ENTRY);
        return;
    }
    // The text is measured only within its buffer, and the cursor stays on a character of it.
    const uint32_t length = BoundedLength(buffer, maximum);
    // With a capacity of 16, a text of 5 characters puts the cursor at 5, just after it. A full
    // buffer of 16 without a terminator puts it at 15, and a capacity of 0 at 0.
    m_uCursor = maximum == 0 ? 0u : (length < maximum ? length : maximum - 1);
    m_bEditing = true;
}

bool KX_StdMenuElement_TextButton::HandleTextEntryInput(int32_t device) {
    Tavik_MenuInputDevice* const input = Tavik_MenuSystem::GetInputDevice(device);
    if (m_pxOption->GetTextBuffer() == nullptr) {
        return false;
    }
    // The press that starts the editing is used up here, so it does not also act as a click on the
    // page.
    if (!m_bEditing) {
        if (!input->IsPrimaryKeyDepressed(Tavik_MenuInputDevice::PRESS_PRESSED)) {
            return false;
        }
        StartEditing();
        return true;
    }
    // While typing with a pointer, a primary or back press is handed back to the caller, and other
    // input is kept from the page. The characters themselves are taken in Update.
    if (input->GetIsPointerMode()) {
        // The pointer still selects and clicks; everything else belongs to the typing.
        return !(input->IsBackKeyDepressed(Tavik_MenuInputDevice::PRESS_PRESSED) ||
                 input->IsPrimaryKeyDepressed(Tavik_MenuInputDevice::PRESS_PRESSED));
    }
    if (KeyPressedThisFrame(kTextConfirmKey) || KeyPressedThisFrame(kTextConfirmKeyAlt)) {
        // The text is already in the option's buffer, so the action just announces it; nothing has
        // to be copied first.
        SendAction();
        m_bEditing = false;
        m_uCursor = 0;
        return true;
    }
    // Back ends the editing without sending the action. The typed characters are not undone,
    // because Update wrote them directly into the buffer.
    if (input->IsBackKeyDepressed(Tavik_MenuInputDevice::PRESS_PRESSED)) {
        m_bEditing = false;
        m_uCursor = 0;
        return true;
    }
    // Moving up or down finishes the text as the confirm key does, but false is returned so that
    // the same press can also move the selection.
    if (input->GetCurrentVector(Tavik_MenuInputDevice::PRESS_PRESSED).y != 0.0f) {
        // The typed text is kept and the list moves on.
        SendAction();
        m_bEditing = false;
        m_uCursor = 0;
        return false;
    }
    // Other input is swallowed while typing, so that keys meant for the text do not steer the
    // page.
    return true;
}

bool KX_StdMenuElement_TextButton::IsPointInside(const Tavik_Vector_2& point) {
    if (m_bEditing && m_pxOption != nullptr && (m_pxOption->m_uFlags & KX_MENUOPTION_FLAG_SLIDER) != 0) {
        // A dragged slider keeps the pointer wherever it goes.
        return true;
    }
    KX_StdMenuBase* const page = GetPage();
    // The range test depends on the order of the option kinds: a kind added between
    // KX_MENUOPTION_TOGGLE and KX_MENUOPTION_NUMERIC would be treated as a value row too.
    if (page != nullptr && m_pxOption != nullptr &&
        ((m_pxOption->m_uKind >= KX_MENUOPTION_TOGGLE && m_pxOption->m_uKind <= KX_MENUOPTION_NUMERIC) ||
         (m_pxOption->m_uKind == KX_MENUOPTION_BUTTON && m_pxOption->m_pwszValueText != nullptr))) {
        // A value row answers along its whole width, up to the scroll bar when one is shown.
        float left = 0.0f;
        float right = 0.0f;
        // Just the left edge of the span is used, as the right edge is replaced below. A row
        // without a span falls back to the page's left edge.
        if (!GetUnderLineSize(left, right, true)) {
            left = page->m_xPageRect.m_fLeft;
        }
        if (page->GetVisibleSectionProportion() <= kScrollBarShownBelow) {
            // The row stops at the scroll bar's near edge, so that a press on the bar does not
            // change a setting. On a settings list with the base's bar at 0.85, 0.018 wide, that
            // is 0.841.
            right = page->GetScrollbarPosition().x - 0.5f * page->GetScrollbarExtent().x;
        } else {
            right = page->m_xPageRect.m_fRight;
        }
        const float halfHeight = 0.5f * GetExtent().y;
        return point.x > left && point.x < right && point.y > m_xCentre.y - halfHeight &&
               point.y < m_xCentre.y + halfHeight;
    }
    if (m_bHasFrame) {
        // Uses the size stored by the last RecalculateFrameSize, so the area that answers matches
        // the frame that is drawn.
        return point.x > m_xCentre.x - 0.5f * m_xFrameSize.x && point.x < m_xCentre.x + 0.5f * m_xFrameSize.x &&
               point.y > m_xCentre.y - 0.5f * m_xFrameSize.y && point.y < m_xCentre.y + 0.5f * m_xFrameSize.y;
    }
    return Tavik_MenuElement_Text::IsPointInside(point);
}

void KX_StdMenuElement_TextButton::RenderTextEntry(float labelScale) {
    const char16_t* const buffer = m_pxOption->GetTextBuffer();
    const uint32_t maximum = m_pxOption->m_uMaximum;
    // Room for every character the buffer can hold, the caret and the terminator.
    const uint32_t needed = maximum + 2;
    // Catches the sum wrapping round: a maximum of 0xFFFFFFFF would make needed 1, and the copy
    // below would run far past such a buffer.
    if (needed < maximum) {
        return;
    }
    // The buffer is kept between frames and replaced when a larger one is needed. After a failed
    // allocation the capacity is 0, so the next frame tries again instead of writing through null.
    if (m_uCaretTextCapacity < needed) {
        delete[] m_pwszCaretText;
        m_pwszCaretText = new (std::nothrow) char16_t[needed];
        m_uCaretTextCapacity = m_pwszCaretText != nullptr ? needed : 0;
        if (m_pwszCaretText == nullptr) {
            return;
        }
    }
    const uint32_t length = BoundedLength(buffer, maximum);
    // The cursor may lie beyond the end of the text, so it is limited to the length before the
    // text is split there. With the text ABC and the cursor at 1 the result is A, the caret, then
    // BC.
    const uint32_t cursor = m_uCursor < length ? m_uCursor : length;
    uint32_t out = 0;
    for (uint32_t i = 0; i < cursor; ++i) {
        m_pwszCaretText[out++] = buffer[i];
    }
    m_pwszCaretText[out++] = kCaret;
    for (uint32_t i = cursor; i < length; ++i) {
        m_pwszCaretText[out++] = buffer[i];
    }
    // The length is at most the maximum, so with the caret this index is at most maximum + 1, the
    // last place in the buffer.
    m_pwszCaretText[out] = 0;

    const float viewportWidth = static_cast<float>(Tavik_Viewport::Width);
    const float textWidth =
        viewportWidth > 0.0f ? Tavik_Font_System::GetWidthOfString(m_pwszCaretText, labelScale) / viewportWidth : 0.0f;
    float frameWidth = textWidth + kEntryPadding;
    if (frameWidth > kEntryMaxWidth) {
        frameWidth = kEntryMaxWidth;
    }
    const Tavik_Vector_2 frameExtent{frameWidth, GetExtent().y + kEntryPadding};
    // The right edge stays at kEntryRight and the box grows to the left as text is typed, matching
    // the right-aligned print below.
    KX_MenuElement_InnerFrame::RenderFrame({kEntryRight - 0.5f * frameWidth, m_xCentre.y}, frameExtent,
                                           kEntryFrameColour, GetPageAlpha());
    Tavik_Font_System::PrintLongString(m_pwszCaretText, &kTextEntryBounds, kEntryRight, m_xCentre.y, 1.0f,
                                       labelScale, m_uCurrentColour, kTextEntryFormat);
}

bool KX_StdMenuElement_TextButton::Render() {
    // Nothing is drawn without a clip rectangle, or with an empty one whose bottom is not below
    // its top, like the one a list page starts with. Such a button counts as drawn, not as failed.
    if (m_pxBoundingRect == nullptr || !(m_pxBoundingRect->m_fBottom > m_pxBoundingRect->m_fTop)) {
        return true;
    }
    if (Tavik_Font_System::s_iCurrentFontID != m_iFontId) {
        Tavik_Font_System::SetFont(m_iFontId);
    }
    // A highlighted label keeps the font's own size: drawn larger, the menu font's one-texel strokes fell
    // between pixels and the lit label printed softer and duller than the rows round it.
    const float labelScale = m_fSecondScale * KX_Menus::s_fFontScale;
    KX_StdMenuBase* const page = GetPage();
    const float valueColumn = page != nullptr ? page->m_fValueColumnRight : kDefaultValueColumn;
    const float pageAlpha = GetPageAlpha();

    if (m_pxOption != nullptr && m_pxOption->m_uKind != KX_MENUOPTION_CHOICE) {
        const uint32_t flags = m_pxOption->m_uFlags;
        // The slider's box shows while the row is highlighted; otherwise the row shows its label
        // and, if it has one, its value text.
        if (m_bHighlighted && (flags & KX_MENUOPTION_FLAG_SLIDER) != 0 && m_pxOption->GetUnsignedValue() != nullptr) {
            const float width = static_cast<float>(Tavik_Viewport::Width);
            const float height = static_cast<float>(Tavik_Viewport::Height);
            const Tavik_Vector_2 extent = GetExtent();
            const float boxWidth = extent.x + dbg_xSliderExtentTweak.x;
            const float boxHeight = extent.y + dbg_xSliderExtentTweak.y;
            const float left = (m_xCentre.x - 0.5f * boxWidth) * width;
            const float right = kSliderRight * width;
            const float top = (m_xCentre.y - 0.5f * boxHeight) * height;
            const float bottom = (m_xCentre.y + 0.5f * boxHeight) * height;
            const uint32_t maximum = m_pxOption->m_uMaximum;
            // A maximum of 0 would divide by zero and counts as an empty slider. A value of 3 with
            // a maximum of 4 fills 0.75 of the box.
            const float fraction =
                maximum != 0 ? static_cast<float>(*m_pxOption->GetUnsignedValue()) / static_cast<float>(maximum) : 0.0f;
            // The filled part in the button's colour at half brightness.
            const uint32_t normal = m_uNormalColour;
            // Each colour channel is halved on its own and the alpha is kept, so 0xC0A5F3D7
            // becomes 0xC052796B. Halving the whole number at once would let bits slip from one
            // channel into the next.
            const uint32_t dimmed = (normal & 0xFF000000u) | (((normal >> 16 & 0xFFu) / 2) << 16) |
                                    (((normal >> 8 & 0xFFu) / 2) << 8) | ((normal & 0xFFu) / 2);
            Tavik_Overlay_Quad& quad = Tavik_Render::Overlay;
            quad.m_iTextureIndex = -1;
            quad.m_eBlendMode = TAVIK_TRANSLUCENCY_ALPHA_BLEND;
            quad.m_uColour = dimmed;
            quad.SetRectUV(0.0f, 0.0f, 1.0f, 1.0f);
            // The box is worked out in pixels, unlike the text positions, which stay fractions of
            // the screen.
            quad.SetRectXY(left, top, fraction * (right - left), bottom - top);
            quad.Render(true);
            // The outline is drawn after the fill in the full colour, so the empty part of the
            // track keeps a visible border.
            Tavik_Render::Render2DLine({left, top}, {right, top}, normal);
            Tavik_Render::Render2DLine({right, top}, {right, bottom}, normal);
            Tavik_Render::Render2DLine({right, bottom}, {left, bottom}, normal);
            Tavik_Render::Render2DLine({left, bottom}, {left, top}, normal);
        }
        const bool editingText =
            m_bEditing && m_pxOption->m_uKind == KX_MENUOPTION_TEXT_ENTRY && m_pxOption->GetTextBuffer() != nullptr;
        // While a text is being edited, the entry box with its caret takes the place of the value
        // text, so the two do not print over each other.
        if (editingText) {
            RenderTextEntry(labelScale);
        } else if (m_pxOption->m_pwszValueText != nullptr) {
            // The value colours carry no alpha of their own, so the page's alpha is put in to make
            // them fade with it. A row without a click action shows its value in the disabled
            // colour.
            const uint32_t colour = (AlphaByte(pageAlpha) << 24) |
                                    (m_pxClickAction != nullptr ? kValueRGB : kDisabledValueRGB);
            Tavik_Font_System::PrintLongString(m_pxOption->m_pwszValueText, m_pxBoundingRect, valueColumn,
                                               m_xCentre.y, 1.0f, labelScale, colour, kValueFormat);
        }
        if (m_pxOption->m_uKind == KX_MENUOPTION_TOGGLE && m_pxOption->GetBoolValue() != nullptr) {
            const char16_t* const text =
                Tavik_LocalisedText::GetString(*m_pxOption->GetBoolValue() ? kToggleOnString : kToggleOffString);
            if (text != nullptr) {
                Tavik_Font_System::PrintLongString(text, m_pxBoundingRect, valueColumn, m_xCentre.y, 1.0f, labelScale,
                                                   (AlphaByte(pageAlpha) << 24) | kValueRGB, kValueFormat);
            }
        }
    } else if (m_pxOption != nullptr && m_pxOption->m_pwszValueText != nullptr) {
        // A highlighted choice takes the value colour but keeps the alpha of the current colour,
        // so it still follows the highlight's fading. The text is left-aligned, so it starts at
        // m_xCentre.x instead of being centred on it.
        const uint32_t colour = m_bHighlighted ? WithAlphaOf(kValueRGB, m_uCurrentColour) : m_uCurrentColour;
        Tavik_Font_System::PrintLongString(m_pxOption->m_pwszValueText, m_pxBoundingRect, m_xCentre.x, m_xCentre.y,
                                           1.0f, labelScale, colour, kChoiceFormat);
    }

    const bool textDrawn = Tavik_MenuElement_Text::Render();

    bool frameDrawn = true;
    if (m_bHasFrame) {
        // Drawn with the normal colour, which Update keeps pulsing while the button is
        // highlighted, so the frame pulses too.
        frameDrawn = KX_MenuElement_InnerFrame::RenderFrame(m_xCentre, m_xFrameSize, m_uNormalColour, pageAlpha);
    }
    return textDrawn && frameDrawn;
}
