/*
 * Runs what the standard pages share: title, optional frame, extra buttons, selection, footer
 * prompts and the way out of a page with edited settings. The constructor registers the page and
 * points its back action at Finished, which reads the shared s_bChanged flag to choose between
 * asking first, accepting or rejecting, and simply going back. OnActivate clears that flag, sees
 * to the frame and links the extra buttons into the element list before the layer's own activation
 * runs; OnDeactivate deletes the frame again. Extra buttons come in two steps, CreateExtraButtons
 * for the array and SetupExtraButton for each index, and each button set up this way points at its
 * entry in a parallel option array.
 */
#include "game/menus/KX_StdMenuBase.h"

#include <new>

#include "engine/core/Tavik_Round.h"
#include "engine/menu/Tavik_MenuSystem.h"
#include "engine/render/Tavik_Viewport.h"
#include "engine/text/Tavik_Font_System.h"
#include "engine/text/Tavik_LocalisedText.h"
#include "game/menus/KX_ConfirmMenu.h"
#include "game/menus/KX_MenuElement_Frame.h"
#include "game/menus/KX_MenuOption.h"
#include "game/menus/KX_MenuStyle.h"
#include "game/menus/KX_Menus.h"
#include "game/menus/KX_StdMenuElement_TextButton.h"

namespace {

constexpr uint32_t kTitleFormat = 0x45;    // normalised, centred both ways
constexpr uint32_t kFooterFormat = 0x43;   // normalised, left-aligned, centred vertically
constexpr float kBackButtonLift = 0.06f;

// Clamped because callers shift the result into the top byte: an alpha of 1.2 gives 306, which
// unclamped would lose its high bit in the shift and come out as 50, nearly transparent, instead
// of 255.
uint32_t AlphaByte(float alpha) {
    const int32_t value = Tavik_RoundHalfAwayFromZero(255.0f * alpha);
    return static_cast<uint32_t>(value < 0 ? 0 : (value > 255 ? 255 : value));
}

}  // namespace

// One flag for all pages, not one per page. Finished reads it but does not clear it; the next
// OnActivate of a standard page does.
bool KX_StdMenuBase::s_bChanged = false;

const Tavik_MenuAction KX_StdMenuBase::s_xConfirmChangesBackAction{
    .m_uType = TAVIK_MENUACTION_CALL_LAYER_FUNCTION,
    .m_pfnLayerFunction = &KX_StdMenuBase::Finished,
    .m_uParameter = FINISHED_CONFIRM_CHANGES,
};

KX_StdMenuBase::KX_StdMenuBase(KX_MenuPageID pageId, const char16_t* title, bool hasFrame)
    : m_ePageID(pageId), m_xTitle(this), m_bHasFrame(hasFrame) {
    // The id is used as a place in the page table, so one outside the range is skipped; such a
    // page still works but cannot be looked up by id.
    if (pageId >= 0 && pageId < KX_MENUPAGE_COUNT) {
        KX_Menus::RegisterPage(pageId, this);
    }
    // While s_bChanged is false this acts as a plain back action, so a page without settings can
    // keep it.
    m_pxBackAction = &s_xConfirmChangesBackAction;
    m_xPageRect = g_xMenuBackRect;
    m_xPageRect.m_fTop = kStdMenuPageTop;

    m_xTitle.SetCentrePos(g_xTitleTextPosition);
    m_xTitle.m_uNormalColour = kTitleColour;
    m_xTitle.m_uCurrentColour = kTitleColour;
    m_xTitle.m_uFormatFlags = kTitleFormat;
    m_xTitle.m_iFontId = KX_Menus::GetFontHandle(KX_FONT_MAIN);
    m_xTitle.SetText(title != nullptr ? title : u"");
}

KX_StdMenuBase::~KX_StdMenuBase() {
    delete m_pxFrame;
    m_pxFrame = nullptr;
    // The options may go before the buttons that point at them, because the button's own
    // destructor frees its caret text and does not touch its option.
    delete[] m_paxExtraOptions;
    m_paxExtraOptions = nullptr;
    delete[] m_paxExtraButtons;
    m_paxExtraButtons = nullptr;
    m_uNumExtraButtons = 0;
    KX_Menus::UnregisterPage(this);
}

bool KX_StdMenuBase::Update() {
    const bool result = Tavik_MenuLayer::Update();
    // Read after the layer's Update, so that the title takes this frame's alpha and fades together
    // with the page.
    m_xTitle.ModifyAlphaValue(m_fAlpha);
    for (uint32_t i = 0; i < m_uNumExtraButtons; ++i) {
        // Refreshed on each update, so a change of the global font scale reaches the extra buttons
        // at once; the title takes it up at the next activation.
        m_paxExtraButtons[i].m_fSecondScale = KX_Menus::s_fFontScale;
    }
    return result;
}

bool KX_StdMenuBase::OnActivate() {
    // Font and scale are fetched again because the constructor's values would otherwise stay for
    // the life of the page, however often it is reopened.
    m_xTitle.m_iFontId = KX_Menus::GetFontHandle(KX_FONT_MAIN);
    m_xTitle.m_fSecondScale = KX_Menus::s_fFontScale;
    s_bChanged = false;

    if (m_bHasFrame) {
        // OnDeactivate deletes the frame, so a reopened page normally makes a new one here. A
        // frame that still exists is kept and linked again if it has dropped out of the element
        // list. If the allocation fails, the page goes on without a frame, which is why users of
        // m_pxFrame test it for null.
        if (m_pxFrame == nullptr) {
            m_pxFrame = new (std::nothrow) KX_MenuElement_Frame(this);
            if (m_pxFrame != nullptr) {
                m_pxFrame->SetPositionAndExtent(g_xMainMenuFramePosition, g_xMainMenuFrameExtents);
                m_pxFrame->m_bVisible = true;
            }
        } else if (!m_xElements.Contains(m_pxFrame)) {
            // At the front, so it is drawn first, behind everything else.
            m_xElements.Prepend(m_pxFrame);
        }
    }

    for (uint32_t i = 0; i < m_uNumExtraButtons; ++i) {
        KX_StdMenuElement_TextButton& button = m_paxExtraButtons[i];
        const KX_MenuOption* option = m_paxExtraOptions != nullptr ? &m_paxExtraOptions[i] : nullptr;
        // A button set up with addToPage false stays in the array, reachable through
        // GetExtraButton, but is kept out of the element list. A button that has no option array
        // yet is linked all the same.
        if (option != nullptr && (option->m_uFlags & KX_MENUOPTION_FLAG_NOT_ON_PAGE) != 0) {
            continue;
        }
        // A page can be activated again with its buttons still linked; without this test the same
        // button would be in the list twice.
        if (m_xElements.Contains(&button)) {
            continue;
        }
        button.SetParentMenu(this);
        m_xElements.Append(&button);
        button.CreateFrame(false);
        // Puts the button in its resting state, with highlight and editing off, so a highlight
        // left from the last visit does not show on reopening.
        button.OnDeselect(0);
    }

    // Last, so that the frame and the extra buttons are already in the element list when the layer
    // activates.
    return Tavik_MenuLayer::OnActivate();
}

bool KX_StdMenuBase::OnDeactivate() {
    // Deactivation can run twice (a page closed at once and then unlinked): the pointer is nulled so the
    // second run finds nothing to delete.
    delete m_pxFrame;
    m_pxFrame = nullptr;
    return Tavik_MenuLayer::OnDeactivate();
}

bool KX_StdMenuBase::RequestTransitionOut() {
    // A page that is neither active nor fading in keeps its phase and timer, so asking twice does
    // not restart a fade-out under way.
    if (m_ePhase == TAVIK_MENULAYER_ACTIVE) {
        m_ePhase = TAVIK_MENULAYER_TRANSITION_OUT;
        m_fTransitionTimer = 0.0f;
    } else if (m_ePhase == TAVIK_MENULAYER_TRANSITION_IN) {
        // Leave from the mirrored point, so the fade turns round where it is.
        m_ePhase = TAVIK_MENULAYER_TRANSITION_OUT;
        // With a transition time of 0.4, a page 0.1 into its fade-in starts its fade-out at 0.3,
        // with 0.1 left to run. Starting at 0 would make the page jump to full strength first.
        m_fTransitionTimer = Tavik_MenuLayer::s_fTransitionTime - m_fTransitionTimer;
    }
    return true;
}

bool KX_StdMenuBase::CreateExtraButtons(uint32_t count) {
    // The old set goes even when count is 0 or the allocation then fails, so a false return leaves
    // the page with no extra buttons. Pointers obtained earlier from GetExtraButton are dead after
    // this call.
    RemoveExtraButtons();
    if (count == 0) {
        return true;
    }
    m_paxExtraButtons = new (std::nothrow) KX_StdMenuElement_TextButton[count];
    if (m_paxExtraButtons == nullptr) {
        return false;
    }
    m_uNumExtraButtons = count;
    return true;
}

KX_StdMenuElement_TextButton* KX_StdMenuBase::GetExtraButton(uint32_t index) const {
    return index < m_uNumExtraButtons ? &m_paxExtraButtons[index] : nullptr;
}

void KX_StdMenuBase::SetupExtraButton(uint32_t index, const char16_t* text, const Tavik_MenuAction* action,
                                      const Tavik_Vector_2& centre, bool addToPage) {
    if (index >= m_uNumExtraButtons) {
        return;
    }
    if (m_paxExtraOptions == nullptr) {
        // Made on the first setup and sized for the whole set, since each button keeps a pointer
        // into it. Growing or replacing the array while its buttons are in use would leave those
        // pointers dangling. If it cannot be had, the button is left as it was.
        m_paxExtraOptions = new (std::nothrow) KX_MenuOption[m_uNumExtraButtons];
        if (m_paxExtraOptions == nullptr) {
            return;
        }
    }
    KX_MenuOption& option = m_paxExtraOptions[index];
    // The option holds a copy of the action, while the button below is given the caller's own
    // pointer. A null action becomes an empty one in the option.
    option.m_xAction = action != nullptr ? *action : Tavik_MenuAction{};
    option.m_pwszText = text;
    option.m_uKind = KX_MENUOPTION_BUTTON;
    option.m_uFlags = addToPage ? KX_MENUOPTION_FLAG_ON_PAGE : KX_MENUOPTION_FLAG_NOT_ON_PAGE;

    KX_StdMenuElement_TextButton& button = m_paxExtraButtons[index];
    if (addToPage) {
        button.SetParentMenu(this);
        if (!m_xElements.Contains(&button)) {
            m_xElements.Append(&button);
        }
    }
    button.SetOption(&option);
    button.SetClickAction(action);
    button.SetCentrePos(centre);
    button.SetText(text != nullptr ? text : u"");
    button.m_iFontId = KX_Menus::GetFontHandle(KX_FONT_MAIN);
    button.SetColour(button.m_bHighlighted ? kButtonHighlightColour : kButtonColour);
    button.m_fSecondScale = KX_Menus::s_fFontScale;
    button.SetClipRect(&g_xMenuBackRect);
    button.CreateFrame(false);
    if (addToPage) {
        button.OnActivate();
    }
    // Must follow the text, font and scale, because deselecting measures the label to size the
    // frame. It also replaces the colour set above: without an action or a selectable option the
    // button ends up in the disabled colour.
    button.OnDeselect(0);
}

void KX_StdMenuBase::AddBackButton(const Tavik_MenuAction* action, KX_MenuElement_Frame* frame) {
    // Buttons a page has set up itself are left alone, since CreateExtraButtons would delete them.
    // A null action means the page wants no back button.
    if (m_uNumExtraButtons != 0 || action == nullptr) {
        return;
    }
    // A frame whose bottom is at 0.9 puts the button's centre at 0.84; without a frame it sits at
    // 0.44, a little above the middle of the screen.
    const float bottom = frame != nullptr ? frame->GetBottom() : 0.5f;
    if (!CreateExtraButtons(1)) {
        return;
    }
    SetupExtraButton(0, Tavik_LocalisedText::GetString(kBackString), action, {0.5f, bottom - kBackButtonLift}, true);
}

void KX_StdMenuBase::RemoveExtraButtons() {
    for (uint32_t i = 0; i < m_uNumExtraButtons; ++i) {
        m_paxExtraButtons[i].DestroyFrame();
    }
    delete[] m_paxExtraButtons;
    m_paxExtraButtons = nullptr;
    // The options go with their buttons: the next set may be of another size.
    delete[] m_paxExtraOptions;
    m_paxExtraOptions = nullptr;
    m_uNumExtraButtons = 0;
}

void KX_StdMenuBase::SetSelectedItem(Tavik_MenuElement* element, int32_t device) {
    if (element == nullptr || device < 0 || device >= TAVIK_MAX_MENU_INPUT_DEVICES) {
        return;
    }
    Tavik_MenuElement* const old = m_apxSelectedElement[device];
    if (element == old) {
        return;
    }
    // The old element is deselected first because a text button's OnDeselect zeroes the pulse
    // start time shared by all buttons, while OnSelect sets it. The other way round, the newly lit
    // button would lose its start time.
    if (old != nullptr) {
        old->OnDeselect(device);
    }
    element->OnSelect(device);
    m_apxSelectedElement[device] = element;
}

void KX_StdMenuBase::SetSelectedItemSilently(Tavik_MenuElement* element, int32_t device) {
    // The earlier state is put back rather than true, so sounds that were already off stay off.
    const bool soundsWereEnabled = KX_Menus::s_bMenuSoundsEnabled;
    KX_Menus::s_bMenuSoundsEnabled = false;
    SetSelectedItem(element, device);
    KX_Menus::s_bMenuSoundsEnabled = soundsWereEnabled;
}

bool KX_StdMenuBase::Finished(Tavik_MenuLayer* layer, uint32_t parameter) {
    // With nothing changed, or with a parameter beyond FINISHED_REJECT, all three choices come
    // down to the plain back action below.
    if (s_bChanged && parameter <= FINISHED_REJECT) {
        if (parameter == FINISHED_CONFIRM_CHANGES) {
            // Ask first; the confirm page goes on to this page's predecessor, keeping its back link.
            Tavik_MenuAction confirm{};
            confirm.m_uType = TAVIK_MENUACTION_SWITCH;
            confirm.m_pxTarget = layer != nullptr ? layer->m_pxPrevLayer : nullptr;
            KX_ConfirmMenu::SetData(Tavik_LocalisedText::GetString(kConfirmChangesString), &confirm, true, nullptr,
                                    nullptr);
            KX_Menus::SendMenuAction(KX_MENUACTION_GOTO_PAGE, layer, nullptr, KX_MENUPAGE_CONFIRM);
            return true;
        }
        // The cast gives null for a null layer and for one that is not a standard page; settings
        // are then neither accepted nor rejected, but the back action is still sent.
        auto* const page = dynamic_cast<KX_StdMenuBase*>(layer);
        if (page != nullptr) {
            if (parameter == FINISHED_ACCEPT) {
                page->AcceptSettings();
            } else {
                page->RejectSettings();
            }
        }
    }
    // Sent after the settings are dealt with, so AcceptSettings and RejectSettings run before the
    // page is asked to go.
    Tavik_MenuSystem::HandleMessage(&KX_Menus::s_xBackAction, layer);
    return true;
}

void KX_StdMenuBase::RenderFooterText(const char16_t* text, float alpha, const Tavik_Vector_2& position,
                                      uint32_t formatFlags, bool show) {
    if (!show || text == nullptr) {
        return;
    }
    Tavik_Font_System::SetFont(KX_Menus::GetFontHandle(KX_FONT_MAIN));
    // kFooterRGB has an empty top byte, which is what lets the alpha be joined to it with a plain
    // OR.
    const uint32_t colour = (AlphaByte(alpha) << 24) | kFooterRGB;
    Tavik_Font_System::PrintLongString(text, nullptr, position.x, position.y, 1.0f, KX_Menus::s_fFontScale, colour,
                                       formatFlags);
}

void KX_StdMenuBase::RenderFooterTextWithin(const char16_t* text, float alpha, const Tavik_Vector_2& position,
                                            uint32_t formatFlags, float maxWidth) {
    if (text == nullptr) {
        return;
    }
    Tavik_Font_System::SetFont(KX_Menus::GetFontHandle(KX_FONT_MAIN));
    const float fontScale = KX_Menus::s_fFontScale;
    const float viewportWidth = static_cast<float>(Tavik_Viewport::Width);
    const float width =
        viewportWidth > 0.0f ? Tavik_Font_System::GetWidthOfString(text, fontScale) / viewportWidth : 0.0f;
    const uint32_t colour = (AlphaByte(alpha) << 24) | kFooterRGB;
    // A maxWidth of zero or less means no limit. Without a viewport the width counts as 0, so the
    // text is printed at full size.
    if (!(maxWidth > 0.0f) || width <= maxWidth) {
        Tavik_Font_System::PrintLongString(text, nullptr, position.x, position.y, 1.0f, fontScale, colour,
                                           formatFlags);
        return;
    }
    // Smaller, down to the smallest size a player reads.
    const float smallest = kSmallestFittedFooterScale * fontScale;
    // At a font scale of 1 and a maxWidth of 0.4, a text 0.45 wide is printed at about 0.89. One
    // 0.6 wide would need about 0.67, below the limit of 0.8, and so goes on to the line breaking.
    const float fitted = fontScale * maxWidth / width;
    if (fitted >= smallest) {
        Tavik_Font_System::PrintLongString(text, nullptr, position.x, position.y, 1.0f, fitted, colour, formatFlags);
        return;
    }
    // Still too wide at that size: the words break into lines within the width, aligned as the text asks
    // and, as a whole, centred on the position's height.
    float left = position.x;
    // The box must lie on the side the text would have run to: for a position of 0.9 and a
    // maxWidth of 0.4, right-aligned text gets 0.5 to 0.9. Centred text at 0.5 gets 0.3 to 0.7,
    // and left-aligned text starts at the position itself.
    if ((formatFlags & Tavik_Font_System::FORMAT_RIGHT_ALIGN) != 0) {
        left = position.x - maxWidth;
    } else if ((formatFlags & Tavik_Font_System::FORMAT_CENTRE_X) != 0) {
        left = position.x - 0.5f * maxWidth;
    }
    const Tavik_Bounding_Rectangle box{left, position.y - kWrappedFooterHalfHeight, left + maxWidth,
                                       position.y + kWrappedFooterHalfHeight};
    const uint32_t wrapped = formatFlags | Tavik_Font_System::FORMAT_SCREEN_FRACTIONS |
                             Tavik_Font_System::FORMAT_CENTRE_Y | Tavik_Font_System::FORMAT_WORD_WRAP |
                             Tavik_Font_System::FORMAT_IN_RECTANGLE;
    // The box already carries the position, so the x and y arguments are zero.
    Tavik_Font_System::PrintLongString(text, &box, 0.0f, 0.0f, 1.0f, smallest, colour, wrapped);
}

void KX_StdMenuBase::RenderSelectFooter(KX_MenuElement_Frame* frame) {
    const char16_t* const text = KX_Menus::Platform_GetStandardHelpText();
    if (text == nullptr) {
        return;
    }
    // A page may pass a frame of its own; otherwise the base's frame is used, and with neither the
    // prompt goes to a fixed screen position.
    const KX_MenuElement_Frame* const corner = frame != nullptr ? frame : m_pxFrame;
    Tavik_Vector_2 position = g_xButtonPromptTextPosition;
    if (corner != nullptr) {
        position = Tavik_Vector_2{corner->GetLeft(), corner->GetBottom()} + dbg_xFooterOffset;
    }
    RenderFooterText(text, m_fAlpha, position, kFooterFormat, true);
}

Tavik_Vector_2 KX_StdMenuBase::GetScrollbarPosition() {
    // Bit 0x1 is KX_STDMENU_SETTINGS_LIST of the list pages, and the text buttons test it too. A
    // page that overrides GetFlags for other purposes must keep this bit free.
    if ((GetFlags() & 0x1u) != 0) {
        return {0.85f, 0.4675f};
    }
    if (m_pxFrame != nullptr) {
        return {m_pxFrame->GetRight(), 0.58f};
    }
    return {0.64f, 0.58f};
}

Tavik_Vector_2 KX_StdMenuBase::GetScrollbarExtent() {
    if ((GetFlags() & 0x1u) != 0) {
        return {0.018f, 0.41f};
    }
    return {0.018f, 0.35f};
}

bool KX_StdMenuBase::RenderEnd() { return true; }
