/*
 * Shows a window of an option list through a fixed set of row buttons, and lays out, draws,
 * scrolls and navigates it. SetOptions and Scroll replace or move the window and mark it stale;
 * the next Update has UpdateItemsOnScreen bind the buttons to the options from m_uFirstVisible on,
 * then places them for the layout the flags select. While a scroll runs, a spare button stands in
 * for the row leaving the window, so it has to be filled before the rows are bound anew.
 * HandleControllerInput moves the selection between rows and starts a scroll at the window's edge.
 * The page keeps a pointer to the option array, not a copy. Positions are screen fractions, with y
 * growing downwards.
 */
#include "game/menus/KX_StdMenu.h"

#include <new>

#include "engine/core/Tavik_Timers.h"
#include "engine/menu/Tavik_MenuInputDevice.h"
#include "engine/menu/Tavik_MenuSystem.h"
#include "engine/render/Tavik_Viewport.h"
#include "engine/text/Tavik_Font_System.h"
#include "engine/text/Tavik_LocalisedText.h"
#include "game/menus/KX_MenuElement_Frame.h"
#include "game/menus/KX_MenuElement_ScrollBar.h"
#include "game/menus/KX_MenuStyle.h"
#include "game/menus/KX_MenuTiles.h"
#include "game/menus/KX_Menus.h"

namespace {

constexpr float kBackButtonLift = 0.06f;
// Centred layout: half the gap between the two columns, and the extra gap between lines.
constexpr float kColumnGap = 0.02f;
constexpr float kLineGap = 0.02f;
// Right-aligned layout: rows with a value column end this much further left.
constexpr float kValueColumnWidth = 0.2f;
// The list page frame's width follows its labels within these bounds.
constexpr float kFrameMinWidth = 0.5f;
constexpr float kFrameMaxWidth = 0.8f;
constexpr float kFrameMargin = 0.1f;
// Rows paired in two columns fit inside the widest frame (0.4 either side of the middle) only while the
// page's text width w stays below this: a row is centred 0.02 + w / 2 from the middle, and its highlight
// frame is its label (w, drawn 7.5 % larger while highlighted) and 0.04 wide, so its outer edge lies
// 0.04 + 1.0375 w from the middle. Longer labels (the pause page's in French or Spanish) are drawn
// smaller to fit, instead of off the frame and the screen.
constexpr float kPairedRowsMaxTextWidth = 0.34f;

// The bottom flag wins over the settings flag. With it the anchor is the lower end of the list;
// without it the anchor is the list's middle.
float AnchorForFlags(uint32_t flags) {
    if ((flags & KX_STDMENU_ANCHOR_BOTTOM) != 0) {
        return 0.9f;
    }
    return (flags & KX_STDMENU_SETTINGS_LIST) != 0 ? 0.4f : 0.6f;
}

// Added to the page's left edge for a settings list and to its right edge for a right-aligned
// page, hence the negative value there to move inwards. The centred layout ignores it.
float XOffsetForFlags(uint32_t flags) {
    if ((flags & KX_STDMENU_SETTINGS_LIST) != 0) {
        return 0.18f;
    }
    return (flags & KX_STDMENU_RIGHT_ALIGNED) != 0 ? -0.025f : 0.0f;
}

// The label of an option: its own text, or its localised string.
const char16_t* OptionLabel(const KX_MenuOption& option) {
    // The option's own text takes precedence over its string id. The result is never null: an
    // unknown string becomes an empty label, so callers can measure and show it without a test.
    if (option.m_pwszText != nullptr) {
        return option.m_pwszText;
    }
    const char16_t* const text = Tavik_LocalisedText::GetString(option.m_iStringId);
    return text != nullptr ? text : u"";
}

}  // namespace

// Also serves as the back action of settings lists, so leaving such a page counts as accepting it.
const Tavik_MenuAction KX_StdMenu::s_xAcceptAndReturn{
    .m_uType = TAVIK_MENUACTION_CALL_LAYER_FUNCTION,
    .m_pfnLayerFunction = &KX_StdMenuBase::Finished,
    .m_uParameter = KX_StdMenuBase::FINISHED_ACCEPT,
};
const Tavik_MenuAction KX_StdMenu::s_xRejectAndReturn{
    .m_uType = TAVIK_MENUACTION_CALL_LAYER_FUNCTION,
    .m_pfnLayerFunction = &KX_StdMenuBase::Finished,
    .m_uParameter = KX_StdMenuBase::FINISHED_REJECT,
};

// The initialisers derive the anchor and offset from the flags alone. Rows exist before SetOptions
// runs, because it binds them at once.
KX_StdMenu::KX_StdMenu(KX_MenuPageID pageId, KX_MenuOption* options, uint32_t numOptions, int32_t titleStringId,
                       uint32_t flags, uint32_t maxVisible)
    : KX_StdMenuBase(pageId, nullptr, true),
      m_iTitleId(titleStringId),
      m_uMenuFlags(flags),
      m_uMaxVisible(maxVisible),
      m_fAnchorY(AnchorForFlags(flags)),
      m_fXOffset(XOffsetForFlags(flags)) {
    m_xSpareButton.SetParentMenu(this);
    if (m_uMaxVisible != 0) {
        m_paxButtons = new (std::nothrow) KX_StdMenuElement_TextButton[m_uMaxVisible];
        // Without memory for the rows the page goes on with none: a row limit of 0 keeps the loops
        // over m_paxButtons from touching the null array.
        if (m_paxButtons == nullptr) {
            m_uMaxVisible = 0;
        }
    }
    m_xScrollUpAction.m_uType = TAVIK_MENUACTION_CALL_LAYER_FUNCTION;
    m_xScrollUpAction.m_pfnLayerFunction = &KX_StdMenu::Scroll;
    m_xScrollUpAction.m_uParameter = 0;
    m_xScrollDownAction.m_uType = TAVIK_MENUACTION_CALL_LAYER_FUNCTION;
    m_xScrollDownAction.m_pfnLayerFunction = &KX_StdMenu::Scroll;
    m_xScrollDownAction.m_uParameter = 1;

    // No-back is tested first, so it also holds for a settings list. A null action makes
    // OnActivate create no back button.
    if ((flags & KX_STDMENU_NO_BACK) != 0) {
        m_pxBackAction = nullptr;
    } else if ((flags & KX_STDMENU_SETTINGS_LIST) != 0) {
        m_pxBackAction = &s_xAcceptAndReturn;
    } else {
        m_pxBackAction = &Tavik_MenuLayer::s_xGotoPrevLayer;
    }
    SetOptions(options, numOptions);
    m_eScrollState = SCROLL_IDLE;
}

KX_StdMenu::~KX_StdMenu() {
    delete[] m_paxButtons;
    m_paxButtons = nullptr;
    delete m_pxScrollBar;
    m_pxScrollBar = nullptr;
}

// The anchor is the list's middle, so moving it by half the change in height keeps the top edge in
// place and lets the list grow downwards. The shift is added to the present anchor, so a second
// call would move the list again.
void KX_StdMenu::GrowToStandardRowPitch() {
    const float height = kStandardRowPitch * static_cast<float>(m_uMaxVisible);
    m_fAnchorY += 0.5f * (height - kDefaultListHeight);
    m_fListHeight = height;
}

KX_StdMenuElement_TextButton* KX_StdMenu::GetRowButton(uint32_t row) const {
    return row < m_uMaxVisible ? &m_paxButtons[row] : nullptr;
}

// Finds the row by comparing addresses. The result is -1 for a device out of range, for no
// selection and for a selected element that is not a row, such as an extra button;
// HandleControllerInput relies on that last case.
int32_t KX_StdMenu::GetSelectedRow(int32_t device) const {
    if (device < 0 || device >= TAVIK_MAX_MENU_INPUT_DEVICES) {
        return -1;
    }
    const Tavik_MenuElement* const selected = m_apxSelectedElement[device];
    for (uint32_t row = 0; row < m_uMaxVisible; ++row) {
        if (selected == &m_paxButtons[row]) {
            return static_cast<int32_t>(row);
        }
    }
    return -1;
}

// Options must outlive their use by the page, since later updates read them through the stored
// pointer. A null array counts as an empty list.
void KX_StdMenu::SetOptions(KX_MenuOption* options, uint32_t numOptions) {
    if (options == nullptr) {
        numOptions = 0;
    }
    // Has to be read before the new count is stored; it tells below which rows were in use until
    // now.
    const uint32_t oldShown = GetNumVisibleRows();
    m_paxOptions = options;
    m_uNumOptions = numOptions;

    // The rows are taken off the page and put back below for the new options; the title, the frame
    // and anything else the page holds (extra buttons, the scroll bar) stay where they are, so options
    // replaced on an active page keep its back button.
    for (uint32_t row = 0; row < m_uMaxVisible; ++row) {
        m_xElements.Remove(&m_paxButtons[row]);
    }
    if (!m_xElements.Contains(&m_xTitle)) {
        m_xElements.Append(&m_xTitle);
    }

    m_bItemsDirty = true;
    m_uFirstVisible = 0;
    for (uint32_t row = 0; row < m_uMaxVisible; ++row) {
        m_paxButtons[row].OnDeselect(0);
    }
    Tavik_MenuElement* const oldSelection = m_apxSelectedElement[0];
    // The loop above has deselected the rows, so what is left to deselect here is an element
    // outside them, such as an extra button.
    if (oldSelection != nullptr && GetSelectedRow(0) < 0) {
        oldSelection->OnDeselect(0);
    }
    m_apxSelectedElement[0] = nullptr;

    const uint32_t shown = GetNumVisibleRows();
    for (uint32_t row = 0; row < m_uMaxVisible; ++row) {
        KX_StdMenuElement_TextButton& button = m_paxButtons[row];
        button.SetOption(row < numOptions ? &options[row] : nullptr);
        // Rows in use both before and after are not activated again. With 5 rows shown before and
        // 3 options now, rows 3 and 4 are deactivated; with 3 before and 5 now, rows 3 and 4 are
        // activated.
        if (m_bActive) {
            if (row < numOptions && row >= oldShown) {
                button.OnActivate();
            } else if (row >= numOptions && row < oldShown) {
                button.OnDeactivate();
            }
        }
        if (row >= shown) {
            continue;
        }
        // A row that still reports a highlight keeps it only if its new option can be selected;
        // otherwise highlight and selection are both dropped.
        if (!button.IsHighlighted()) {
            button.SetColour(kButtonColour);
        } else if (options[row].IsSelectable()) {
            button.SetColour(kButtonHighlightColour);
        } else {
            button.OnDeselect(0);
            m_apxSelectedElement[0] = nullptr;
            button.SetColour(kButtonDisabledColour);
        }
        button.SetParentMenu(this);
        m_xElements.Append(&button);
    }

    // A page that switched the menu sounds off wants its first row selected silently.
    if (!KX_Menus::s_bMenuSoundsEnabled) {
        if (m_bActive && m_apxSelectedElement[0] == nullptr && shown >= 1) {
            SetSelectedItem(&m_paxButtons[0], 0);
        }
        // The silence lasts for one call: sounds come back here, after the selection above, even
        // when no row was selected.
        KX_Menus::s_bMenuSoundsEnabled = true;
    }

    RecalculateTextWidth();
    // The spare may still refer to an option of the replaced array.
    m_xSpareButton.SetOption(nullptr);
}

// Sets m_fTextWidth to the widest label as a fraction of the viewport width. It measures the whole
// list rather than the window, so the columns and the frame do not change width while scrolling.
// On an early return the previous width stays.
void KX_StdMenu::RecalculateTextWidth() {
    if (!m_bHasFrame || (m_uMenuFlags & KX_STDMENU_SETTINGS_LIST) != 0 || m_paxOptions == nullptr) {
        return;
    }
    const float viewportWidth = static_cast<float>(Tavik_Viewport::Width);
    if (viewportWidth <= 0.0f) {
        return;
    }
    const int32_t font = KX_Menus::GetFontHandle(KX_FONT_MAIN);
    Tavik_Font_System::SetFont(font);
    Tavik_Font_System::SetFontScale(font, 1.0f);
    float widest = 0.0f;
    for (uint32_t i = 0; i < m_uNumOptions; ++i) {
        const float width =
            Tavik_Font_System::GetWidthOfString(OptionLabel(m_paxOptions[i]), KX_Menus::s_fFontScale) / viewportWidth;
        if (width > widest) {
            widest = width;
        }
    }
    // The cap limits only the column width. FitPairedLabels then shrinks the labels that exceed
    // it.
    if (PairsRows() && widest > kPairedRowsMaxTextWidth) {
        widest = kPairedRowsMaxTextWidth;
    }
    m_fTextWidth = widest;
}

// Update repeats the limit of three rows for the layout and for the frame's width; the places have
// to change together, or labels would be fitted for a layout that is not used.
bool KX_StdMenu::PairsRows() const {
    return (m_uMenuFlags & (KX_STDMENU_SETTINGS_LIST | KX_STDMENU_RIGHT_ALIGNED)) == 0 && GetNumVisibleRows() > 3;
}

// Depends on RecalculateTextWidth having just run: that sets m_fTextWidth and leaves the font's
// own scale at 1 for the measuring here.
void KX_StdMenu::FitPairedLabels() {
    if (!PairsRows() || !m_bHasFrame) {
        return;
    }
    const float viewportWidth = static_cast<float>(Tavik_Viewport::Width);
    if (viewportWidth <= 0.0f) {
        return;
    }
    const int32_t font = KX_Menus::GetFontHandle(KX_FONT_MAIN);
    Tavik_Font_System::SetFont(font);
    for (uint32_t row = 0; row < GetNumVisibleRows(); ++row) {
        KX_StdMenuElement_TextButton& button = m_paxButtons[row];
        const KX_MenuOption* const option = button.GetOption();
        if (option == nullptr) {
            continue;
        }
        const float width =
            Tavik_Font_System::GetWidthOfString(OptionLabel(*option), KX_Menus::s_fFontScale) / viewportWidth;
        // A label 0.40 wide in a column of 0.34 gets the factor 0.34 / 0.40 = 0.85; one that fits
        // gets 1 and so keeps the normal menu scale.
        const float fit = width > m_fTextWidth && width > 0.0f ? m_fTextWidth / width : 1.0f;
        button.m_fSecondScale = KX_Menus::s_fFontScale * fit;
    }
}

namespace {

// Gives the spare button what a row shows, so it can stand in for the row while that row's entry leaves
// the window.
void CopyRowTo(KX_StdMenuElement_TextButton& spare, const KX_StdMenuElement_TextButton& row) {
    spare.SetOption(row.GetOption());
    // The text is set through the fields instead of SetText, so the layout is marked stale by hand
    // below.
    spare.m_eTextKind = row.m_eTextKind;
    spare.m_pText = row.m_pText;
    spare.m_bLayoutDirty = true;
    spare.SetClickAction(row.GetClickAction());
    spare.SetColour(row.m_uNormalColour);
    spare.m_iFontId = row.m_iFontId;
    spare.m_fSecondScale = row.m_fSecondScale;
    spare.SetClipRect(row.GetClipRect());
}

}  // namespace

// Binds the rows to the window that starts at m_uFirstVisible. The title, the text width and the
// fitted scales follow at the end, because they depend on the options and on the scale set per
// row.
void KX_StdMenu::UpdateItemsOnScreen() {
    const uint32_t shown = GetNumVisibleRows();
    if (shown != 0) {
        // The rows still show the old window here, so the spare has to be copied before the loop
        // below. Scrolling up pushes out the last row, scrolling down the first. At rest both
        // copies may run and the later one stays, which does not show because Render draws the
        // spare only during a scroll.
        if (m_eScrollState != SCROLL_DOWN && m_uFirstVisible != 0) {
            CopyRowTo(m_xSpareButton, m_paxButtons[shown - 1]);
        }
        if (m_eScrollState != SCROLL_UP && m_uNumOptions - m_uFirstVisible >= m_uMaxVisible) {
            CopyRowTo(m_xSpareButton, m_paxButtons[0]);
        }
    }
    m_xSpareButton.OnDeselect(0);

    for (uint32_t row = 0; row < shown; ++row) {
        const uint32_t index = m_uFirstVisible + row;
        if (index >= m_uNumOptions) {
            break;
        }
        KX_MenuOption& option = m_paxOptions[index];
        KX_StdMenuElement_TextButton& button = m_paxButtons[row];
        button.SetText(OptionLabel(option));
        button.SetOption(&option);
        if (option.IsSelectable()) {
            // The click action doubles as the mark of a selectable row: HandleControllerInput
            // skips rows whose action is null.
            button.SetClickAction(&option.m_xAction);
            button.SetColour(button.IsHighlighted() ? kButtonHighlightColour : kButtonColour);
        } else {
            button.SetClickAction(nullptr);
            button.SetColour(kButtonDisabledColour);
        }
        // Back to full size first, since the button may have been shrunk for the option it showed
        // before.
        button.m_fSecondScale = KX_Menus::s_fFontScale;
        button.OnActivate();
    }

    if (m_iTitleId >= 0) {
        m_xTitle.SetText(m_iTitleId);
    }
    // The order matters: fitting compares each label with the width computed here.
    RecalculateTextWidth();
    FitPairedLabels();
}

bool KX_StdMenu::OnActivate() {
    const int32_t font = KX_Menus::GetFontHandle(KX_FONT_MAIN);
    const bool settingsList = (m_uMenuFlags & KX_STDMENU_SETTINGS_LIST) != 0;
    for (uint32_t row = 0; row < m_uMaxVisible; ++row) {
        KX_StdMenuElement_TextButton& button = m_paxButtons[row];
        button.m_iFontId = font;
        button.m_fSecondScale = KX_Menus::s_fFontScale;
        // Update refills this rectangle from the page's rectangle on each call.
        button.SetClipRect(&m_xClipRect);
        if (!settingsList) {
            button.CreateFrame(true);
        }
    }

    m_xSpareButton.OnActivate();
    m_bActive = true;
    // The scroll position survives a reactivation only together with a selection; otherwise the
    // list starts at its top.
    if (m_apxSelectedElement[0] == nullptr) {
        m_uFirstVisible = 0;
    }
    UpdateItemsOnScreen();

    if ((m_uMenuFlags & KX_STDMENU_NO_BACK) == 0) {
        const float listHeight = m_fListHeight != 0.0f ? m_fListHeight : kDefaultListHeight;
        float height = m_fAnchorY + 0.5f * listHeight;
        if (m_pxFrame != nullptr && m_pxFrame->IsVisible()) {
            height = m_pxFrame->GetBottom() - kBackButtonLift;
        }
        if ((m_uMenuFlags & KX_STDMENU_ANCHOR_BOTTOM) != 0) {
            height = m_fAnchorY;
        }
        // A page that already has extra buttons gets no back button from here. The height passed
        // is just a starting value, as Update sets the y of the extra buttons on each call and
        // keeps their x.
        if (!HasExtraButtons() && m_pxBackAction != nullptr && CreateExtraButtons(1)) {
            SetupExtraButton(0, Tavik_LocalisedText::GetString(kBackString), m_pxBackAction,
                             {0.5f, height - kBackButtonLift}, true);
        }
    }

    const bool result = KX_StdMenuBase::OnActivate();

    // Comes after the base activation so that these positions are the last ones set.
    if (m_pxFrame != nullptr && settingsList) {
        m_pxFrame->SetPositionAndExtent(g_xOptionsMenuFramePosition, g_xOptionsMenuFrameExtents);
        m_xTitle.SetCentrePos(g_xOptionsTitleTextPosition);
    }
    // List pages cross-fade faster, and every layer follows from here on.
    Tavik_MenuLayer::s_fTransitionTime = 0.5f;

    // An existing bar is appended only if the page does not hold it, which avoids a second entry.
    // If the allocation fails the page runs without a bar, and the input code tests for that.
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

bool KX_StdMenu::OnDeactivate() {
    // Everything deleted here is nulled, so a second deactivation is harmless.
    delete m_pxFrame;
    m_pxFrame = nullptr;
    bool result = Tavik_MenuLayer::OnDeactivate();
    // The call stands first in the condition so that it runs even when the layer's own
    // deactivation returned false.
    result = m_xSpareButton.OnDeactivate() && result;
    m_xSpareButton.SetOption(nullptr);
    for (uint32_t row = 0; row < m_uMaxVisible; ++row) {
        // Undoes the CreateFrame of OnActivate.
        m_paxButtons[row].DestroyFrame();
    }
    delete m_pxScrollBar;
    m_pxScrollBar = nullptr;
    m_bActive = false;
    return result;
}

// Runs in a fixed order: the base update, binding of stale rows, the slide, the layout, then
// alpha, clipping, frame and extra buttons. Binding comes before the slide so that the rows
// already show the new window when they start one row off their places.
bool KX_StdMenu::Update() {
    const bool result = KX_StdMenuBase::Update();
    if (m_bItemsDirty) {
        UpdateItemsOnScreen();
        m_bItemsDirty = false;
    }

    // The scroll animation: t runs from -1 (or 1) to 0 while the rows slide one row.
    float t = 0.0f;
    float spareRow = 0.0f;
    if (m_eScrollState != SCROLL_IDLE) {
        m_fScrollTime += Tavik_Timers::s_fFrameTime;
        // Scroll has already moved the window, so the rows start one row off and slide home. With
        // 6 rows, scrolling up runs t from -1 to 0: the rows move down while the spare goes from 6
        // - 1 = 5, the last row's place, to 6. Scrolling down runs t from 1 to 0: the rows move up
        // and the spare goes from -1 + 1 = 0 to -1.
        t = m_fScrollTime / kScrollTime - 1.0f;
        if (m_eScrollState == SCROLL_UP) {
            spareRow = static_cast<float>(m_uMaxVisible);
        } else {
            t = -t;
            spareRow = -1.0f;
        }
        // The end is set to exactly 0, so an overlong frame cannot push the rows past their
        // places. The rows are bound once more on the next Update.
        if (m_fScrollTime >= kScrollTime) {
            m_eScrollState = SCROLL_IDLE;
            t = 0.0f;
            m_bItemsDirty = true;
        }
    }

    const uint32_t shown = GetNumVisibleRows();
    const float listHeight = m_fListHeight != 0.0f ? m_fListHeight : kDefaultListHeight;
    // The pitch comes from the row limit, not from the rows shown, so a short list keeps the
    // spacing of a full one.
    const float spacing = m_uMaxVisible != 0 ? listHeight / static_cast<float>(m_uMaxVisible) : 0.0f;
    const float half = 0.5f * static_cast<float>(shown);
    float centre = m_fAnchorY;
    if ((m_uMenuFlags & KX_STDMENU_ANCHOR_BOTTOM) != 0) {
        // Lifts the block so that it ends above the anchor. Four rows with a spacing of 0.1 and an
        // anchor of 0.9 give a centre of 0.7 and rows at 0.5, 0.6, 0.7 and 0.8.
        centre = m_fAnchorY - half * spacing;
    }
    auto rowY = [&](float row) { return centre + spacing * (row - half + t); };

    if ((m_uMenuFlags & KX_STDMENU_SETTINGS_LIST) != 0) {
        const float left = m_xPageRect.m_fLeft + m_fXOffset;
        for (uint32_t row = 0; row < shown; ++row) {
            m_paxButtons[row].SetLeftPos({left, rowY(static_cast<float>(row))});
        }
        m_xSpareButton.SetLeftPos({left, rowY(spareRow)});
    } else if ((m_uMenuFlags & KX_STDMENU_RIGHT_ALIGNED) != 0) {
        // Rows with a value end further left to leave room for it: toggles, rows other than plain
        // buttons that have a value text, and rows flagged for the column.
        auto rightFor = [&](const KX_StdMenuElement_TextButton& button) {
            float right = m_xPageRect.m_fRight + m_fXOffset;
            const KX_MenuOption* const option = button.GetOption();
            if (option != nullptr &&
                (option->m_uKind == KX_MENUOPTION_TOGGLE ||
                 (option->m_uKind != KX_MENUOPTION_BUTTON && option->m_pwszValueText != nullptr) ||
                 (option->m_uFlags & KX_MENUOPTION_FLAG_VALUE_COLUMN) != 0)) {
                right -= kValueColumnWidth;
            }
            return right;
        };
        for (uint32_t row = 0; row < shown; ++row) {
            m_paxButtons[row].SetRightPos({rightFor(m_paxButtons[row]), rowY(static_cast<float>(row))});
        }
        m_xSpareButton.SetRightPos({rightFor(m_xSpareButton), rowY(spareRow)});
    } else {
        // Up to three rows make one column; more are paired left and right, an odd last one centred.
        const float lineStep = kLineGap + 2.0f * spacing;
        const float columnOffset = kColumnGap + 0.5f * m_fTextWidth;
        float line = -1.0f;
        for (uint32_t row = 0; row < shown; ++row) {
            const float y = m_fAnchorY + line * lineStep;
            const bool centred = shown <= 3 || ((row % 2) == 0 && row + 1 == shown);
            if (centred) {
                m_paxButtons[row].SetCentrePos({0.5f, y});
                // A line is finished by a centred row or by the right-hand one; the left-hand row
                // leaves the counter alone so that its partner shares its y.
                line += 1.0f;
            } else if ((row % 2) == 0) {
                m_paxButtons[row].SetCentrePos({0.5f - columnOffset, y});
            } else {
                m_paxButtons[row].SetCentrePos({0.5f + columnOffset, y});
                line += 1.0f;
            }
        }
    }

    for (uint32_t row = 0; row < shown; ++row) {
        m_paxButtons[row].ModifyAlphaValue(m_fAlpha);
    }
    m_xSpareButton.ModifyAlphaValue(m_fAlpha);

    m_xClipRect = m_xPageRect;
    if ((GetFlags() & KX_STDMENU_SETTINGS_LIST) != 0) {
        if ((m_uMenuFlags & KX_STDMENU_ANCHOR_BOTTOM) != 0) {
            m_xClipRect.m_fTop = m_fAnchorY - listHeight;
        } else {
            // Leaves half a row beyond the first and last row positions. With an anchor of 0.4, a
            // height of 0.6 and 6 full rows, the rows lie at 0.1 to 0.6 and the window runs from
            // 0.05 to 0.65, so a row sliding in starts at 0.0 or 0.7, outside it.
            m_xClipRect.m_fTop = m_fAnchorY - 0.5f * listHeight - 0.5f * spacing;
        }
        m_xClipRect.m_fBottom = m_xClipRect.m_fTop + listHeight;
    }

    if ((GetFlags() & KX_STDMENU_SETTINGS_LIST) == 0 && m_pxFrame != nullptr) {
        // Two columns of 0.34 give 0.1 + 0.68 = 0.78, just inside the upper bound; one column of
        // 0.25 gives 0.35 and is raised to 0.5.
        float width = kFrameMargin + m_fTextWidth * (shown <= 3 ? 1.0f : 2.0f);
        width = width < kFrameMinWidth ? kFrameMinWidth : (width > kFrameMaxWidth ? kFrameMaxWidth : width);
        m_pxFrame->SetExtent({width, m_pxFrame->GetExtent().y});
    }

    // Recomputed on each call so that the buttons follow the frame when its bottom edge moves.
    float buttonY = m_fAnchorY + 0.5f * listHeight;
    if (m_pxFrame != nullptr && m_pxFrame->IsVisible()) {
        buttonY = m_pxFrame->GetBottom() - kBackButtonLift;
    }
    for (uint32_t i = 0; i < m_uNumExtraButtons; ++i) {
        KX_StdMenuElement_TextButton& button = m_paxExtraButtons[i];
        button.SetCentrePos({button.GetCentrePos()->x, buttonY});
    }
    return result;
}

bool KX_StdMenu::Render() {
    const bool result = Tavik_MenuLayer::Render();
    // At rest the spare still holds a copied row, which would show up as a stray line if it were
    // drawn.
    if (m_eScrollState != SCROLL_IDLE) {
        m_xSpareButton.Render();
    }
    if ((m_uMenuFlags & KX_STDMENU_NO_HELP_FOOTER) == 0) {
        RenderSelectFooter(nullptr);
    }
    if ((m_uMenuFlags & KX_STDMENU_SETTINGS_LIST) == 0) {
        KX_MenuTiles::RenderTileByHash(kDecorativeTileHash, 0xFFFFFFFFu, m_fAlpha, 0.38f, 0.16f, 0.62f, 0.35f);
    }
    Platform_RenderAdditionalFooters();
    return result;
}

// The share of the list above the window: with 20 options and the window starting at option 5 it
// is 0.25. An empty list gives 0 instead of a division by zero.
float KX_StdMenu::GetVisibleSectionOffset() {
    if (m_uNumOptions == 0) {
        return 0.0f;
    }
    return static_cast<float>(m_uFirstVisible) / static_cast<float>(m_uNumOptions);
}

// The share of the list that the window covers: 8 rows of 20 options give 0.4. At the lowest
// scroll position the offset is 12 / 20 = 0.6, so both add up to 1. An empty list on a page with
// rows counts as fully visible; the zero test matters when there are no rows either.
float KX_StdMenu::GetVisibleSectionProportion() {
    if (m_uNumOptions < m_uMaxVisible) {
        return 1.0f;
    }
    if (m_uNumOptions == 0) {
        return 0.0f;
    }
    return static_cast<float>(m_uMaxVisible) / static_cast<float>(m_uNumOptions);
}

// An immediate move shifts the window by one option with neither slide nor sound and takes effect
// on the next Update. Requests during a running slide are dropped.
void KX_StdMenu::ScrollMenu(bool up, bool immediate) {
    if (m_eScrollState != SCROLL_IDLE) {
        return;
    }
    if (up) {
        if (m_uFirstVisible == 0) {
            return;
        }
        if (immediate) {
            --m_uFirstVisible;
            m_bItemsDirty = true;
        } else {
            Scroll(this, 0);
        }
    } else {
        // Stops when the window reaches the end: with 10 options and 6 rows the last start is 4,
        // as 10 - 4 = 6. The unsigned difference relies on m_uFirstVisible not exceeding the
        // option count.
        if (m_uNumOptions - m_uFirstVisible <= m_uMaxVisible) {
            return;
        }
        if (immediate) {
            ++m_uFirstVisible;
            m_bItemsDirty = true;
        } else {
            Scroll(this, 1);
        }
    }
}

// Has the form of a layer function so that the two scroll actions can call it; a layer of another
// type or an unknown direction is refused. The window index changes at the start of the slide, not
// at its end.
bool KX_StdMenu::Scroll(Tavik_MenuLayer* layer, uint32_t direction) {
    auto* const page = dynamic_cast<KX_StdMenu*>(layer);
    if (page == nullptr || direction > 1) {
        return false;
    }
    if (direction == 0) {
        // Nothing above the window: the first visible index must not wrap round.
        if (page->m_uFirstVisible == 0) {
            return false;
        }
        const uint32_t shown = page->GetNumVisibleRows();
        if (shown != 0) {
            // UpdateItemsOnScreen does not copy the last row once the window is back at option 0,
            // so the final step upwards depends on this copy. Scrolling down needs none here,
            // because the test there still holds after the index has moved.
            CopyRowTo(page->m_xSpareButton, page->m_paxButtons[shown - 1]);
        }
        page->m_eScrollState = SCROLL_UP;
        --page->m_uFirstVisible;
    } else {
        if (page->m_uNumOptions - page->m_uFirstVisible <= page->m_uMaxVisible) {
            return false;
        }
        page->m_eScrollState = SCROLL_DOWN;
        ++page->m_uFirstVisible;
    }
    KX_Menus::PlayMenuSound(KX_Menus::kSoundMove, KX_Menus::s_fMenuSoundVolume, 1.0f);
    page->m_fScrollTime = 0.0f;
    page->m_bItemsDirty = true;
    return true;
}

// Returns true when the press was used up. Presses during a slide are swallowed, so the selection
// cannot move while the rows do.
bool KX_StdMenu::HandleControllerInput(int32_t deviceIndex) {
    if (m_eScrollState != SCROLL_IDLE) {
        return true;
    }
    Tavik_MenuInputDevice* const device = Tavik_MenuSystem::GetInputDevice(deviceIndex);
    if (device == nullptr) {
        return false;
    }
    // Asked before the pointer test so that the bar also gets input in pointer mode, where
    // directions do not move the selection.
    if (m_pxScrollBar != nullptr && m_pxScrollBar->HandleInput(deviceIndex)) {
        return true;
    }
    const int32_t row = GetSelectedRow(deviceIndex);
    if (device->GetIsPointerMode()) {
        return false;
    }

    const int32_t shown = static_cast<int32_t>(GetNumVisibleRows());
    const bool moreBelow = m_uNumOptions - m_uFirstVisible > m_uMaxVisible;
    const bool fits = m_uNumOptions <= m_uMaxVisible;
    auto selectable = [this](int32_t r) { return m_paxButtons[r].GetClickAction() != nullptr; };
    auto select = [this, deviceIndex](int32_t r) { SetSelectedItem(&m_paxButtons[r], deviceIndex); };

    if (row >= 0 && m_uNumOptions != 0) {
        const Tavik_Vector_2 direction = device->GetCurrentVector(Tavik_MenuInputDevice::PRESS_REPEAT);
        if (direction.y == 0.0f) {
            return false;
        }
        if (direction.y > 0.0f) {
            // The last row is reached by moving down only when nothing follows it.
            const int32_t last = moreBelow ? shown - 2 : shown - 1;
            for (int32_t r = row + 1; r <= last; ++r) {
                if (selectable(r)) {
                    select(r);
                    return true;
                }
            }
            if (moreBelow) {
                Scroll(this, 1);
                return true;
            }
            // Wraps to the top only when the whole list is on screen and there are no extra
            // buttons; otherwise the press is reported as unused.
            if (fits && !HasExtraButtons()) {
                for (int32_t r = 0; r < row; ++r) {
                    if (selectable(r)) {
                        select(r);
                        return true;
                    }
                }
            }
            return false;
        }
        // Mirrors the downward case: row 0 is reached by moving up only when nothing precedes it.
        const int32_t first = m_uFirstVisible != 0 ? 1 : 0;
        for (int32_t r = row - 1; r >= first; --r) {
            if (selectable(r)) {
                select(r);
                return true;
            }
        }
        if (m_uFirstVisible != 0) {
            Scroll(this, 0);
            return true;
        }
        // Tested before the wrap, so on a page with extra buttons going up from the top leads to
        // the first of them instead of the last row.
        if (HasExtraButtons() && m_uNumExtraButtons != 0) {
            SetSelectedItem(&m_paxExtraButtons[0], 0);
            return true;
        }
        if (fits) {
            for (int32_t r = shown - 1; r > row; --r) {
                if (selectable(r)) {
                    select(r);
                    return true;
                }
            }
        }
        return false;
    }

    // Handles the way back from the extra buttons. A row of -1 also means that nothing is
    // selected, so a highlighted extra button is required as well.
    if (row < 0 && HasExtraButtons() && shown != 0) {
        const Tavik_Vector_2 direction = device->GetCurrentVector(Tavik_MenuInputDevice::PRESS_REPEAT);
        bool extraHighlighted = false;
        for (uint32_t i = 0; i < m_uNumExtraButtons; ++i) {
            extraHighlighted = extraHighlighted || m_paxExtraButtons[i].IsHighlighted();
        }
        if (direction.y > 0.0f && extraHighlighted) {
            m_uFirstVisible = 0;
            // Called directly instead of through m_bItemsDirty, so that row 0 already shows the
            // first option when it is selected.
            UpdateItemsOnScreen();
            SetSelectedItem(&m_paxButtons[0], 0);
            return true;
        }
    }
    return false;
}
