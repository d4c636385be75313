/*
 * Runs the modal question page. SetData stores the question in statics, OnActivate builds the
 * buttons for its type, and a pressed button comes back through DoItemAction, which only records
 * the answer. Update polls for that answer, or for the asker's own test, and sends the closing
 * action once. OnDeactivate then wipes the state and hands the answer to the asking page last.
 * SetData has to run before the page is activated, since the button layout is looked up from the
 * stored type.
 */
#include "game/menus/KX_WarningMenu.h"

#include "engine/core/Tavik_Bounding_Rectangle.h"
#include "engine/menu/Tavik_MenuSystem.h"
#include "engine/render/Tavik_Viewport.h"
#include "engine/text/Tavik_Font_System.h"
#include "engine/text/Tavik_LocalisedText.h"
#include "game/menus/KX_MenuElement_Frame.h"
#include "game/menus/KX_StdMenuElement_TextButton.h"

namespace {

// Stands in for a title that was not given, so the title element gets a valid empty text instead
// of null.
const char16_t kEmptyText[1] = {0};

// One button of a dialog type: its label, whether it accepts, and its x (y is the dialog's button row).
struct DialogButton {
    // Looked up in the localised texts when the buttons are built, not when the table is defined.
    int32_t m_iStringId;
    bool m_bAccept;
    float m_fX;
};

// Only the first m_uNumButtons entries of m_axButtons are used; the second entry of a one-button
// dialog is filler. m_uPreselected has to stay below that count, because OnActivate uses it to
// fetch a button.
struct DialogLayout {
    KX_DIALOG_TYPE m_eType;
    uint32_t m_uNumButtons;
    DialogButton m_axButtons[2];
    // The button that holds the selection when the dialog opens.
    uint32_t m_uPreselected;
};

// Two-button dialogs preselect cancel, so a stray press never confirms.
constexpr DialogLayout kDialogLayouts[] = {
    {KX_DIALOG_OK, 1, {{721, true, 0.5f}, {0, false, 0.0f}}, 0},
    {KX_DIALOG_ACCEPT_CANCEL, 2, {{722, true, 0.4f}, {723, false, 0.6f}}, 1},
    {KX_DIALOG_YES_NO, 2, {{91, true, 0.4f}, {92, false, 0.6f}}, 1},
    {KX_DIALOG_CANCEL, 1, {{723, false, 0.5f}, {0, false, 0.0f}}, 0},
};

// Returns a pointer into the constant table, so it stays valid for the whole run. A type without
// an entry, such as KX_DIALOG_NONE, gives null, and both callers check for that.
const DialogLayout* FindLayout(KX_DIALOG_TYPE type) {
    for (const DialogLayout& layout : kDialogLayouts) {
        if (layout.m_eType == type) {
            return &layout;
        }
    }
    return nullptr;
}

constexpr uint32_t kTitleFormat = 0x45;
// Laid out inside the rectangle, centred both ways.
constexpr uint32_t kMessageFormat = 0x1C4;
constexpr Tavik_Vector_2 kTitlePosition{0.5f, 0.24f};
constexpr Tavik_Vector_2 kFrameTopLeft{0.2f, 0.2f};
// The frame runs from 0.2 to 0.2 + 0.6 = 0.8 both ways, the same span as kRectFrom to kRectTo.
// Change them together or the message no longer fits its frame.
constexpr Tavik_Vector_2 kFrameExtent{0.6f, 0.6f};
constexpr float kRectFrom = 0.2f;
constexpr float kRectTo = 0.8f;

}  // namespace

KX_StdMenuBase* KX_WarningMenu::s_pxCallingMenu = nullptr;
KX_DIALOG_TYPE KX_WarningMenu::s_eDialogType = KX_DIALOG_NONE;
uint32_t KX_WarningMenu::s_uDialogID = 0;
const char16_t* KX_WarningMenu::s_wszMessage = nullptr;
const char16_t* KX_WarningMenu::s_wszTitle = nullptr;
const char16_t* KX_WarningMenu::s_wszMessageLow = nullptr;
KX_WarningMenu::CanReturnFunction KX_WarningMenu::s_pfnCanReturn = nullptr;
const Tavik_MenuAction* KX_WarningMenu::s_pxReturnAction = nullptr;
const Tavik_MenuAction* KX_WarningMenu::s_pxCancelAction = nullptr;
bool KX_WarningMenu::s_bChanged = false;
bool KX_WarningMenu::s_bIsFinished = false;
uint32_t KX_WarningMenu::s_uReturnData = 0;
bool KX_WarningMenu::s_bActive = false;
bool KX_WarningMenu::s_bReturning = false;
Tavik_MenuAction KX_WarningMenu::s_xDefaultAction{.m_uType = KX_MENUACTION_CLOSE_LAYER};

KX_WarningMenu::KX_WarningMenu() : KX_StdMenuBase(KX_MENUPAGE_WARNING, kEmptyText, true) {
    m_xAcceptAction.m_uType = TAVIK_MENUACTION_ITEM_ACTION;
    m_xAcceptAction.m_uParameter = kItemAccept;
    m_xCancelAction.m_uType = TAVIK_MENUACTION_ITEM_ACTION;
    m_xCancelAction.m_uParameter = kItemCancel;
    // Only a button answers a dialog.
    m_pxBackAction = nullptr;
}

KX_WarningMenu::~KX_WarningMenu() = default;

uint32_t KX_WarningMenu::GetNumButtons(KX_DIALOG_TYPE type) {
    const DialogLayout* const layout = FindLayout(type);
    return layout != nullptr ? layout->m_uNumButtons : 0;
}

// There is room for one dialog: a second call before the first has closed replaces the caller and
// id, and only the later asker gets DialogReturn. The message and title are kept as pointers, so
// the caller's texts must outlive the dialog.
void KX_WarningMenu::SetData(KX_StdMenuBase* callingMenu, KX_DIALOG_TYPE type, uint32_t dialogId,
                             const char16_t* message, CanReturnFunction canReturn, const char16_t* title,
                             const Tavik_MenuAction* returnAction, const Tavik_MenuAction* cancelAction) {
    s_pxCallingMenu = callingMenu;
    s_eDialogType = type;
    s_uDialogID = dialogId;
    s_wszMessage = message;
    s_pfnCanReturn = canReturn;
    s_wszTitle = title;
    s_pxReturnAction = returnAction;
    s_pxCancelAction = cancelAction;
    // The title element belongs to the page object, which a static method cannot reach; the flag
    // makes the next Update copy the title over.
    s_bChanged = true;
    s_wszMessageLow = KX_Menus::Platform_GetDialogText(type);
    // A finished flag left from the previous dialog would make IsFinished true at once and close
    // this one unanswered.
    s_bIsFinished = false;
    s_uReturnData = kAnswerCancel;
}

bool KX_WarningMenu::OnActivate() {
    // Buttons that already exist are kept. OnDeactivate removes them, so the next dialog, perhaps
    // of another type, gets its own set.
    if (!HasExtraButtons()) {
        const DialogLayout* const layout = FindLayout(s_eDialogType);
        if (layout != nullptr && CreateExtraButtons(layout->m_uNumButtons)) {
            for (uint32_t index = 0; index < layout->m_uNumButtons; ++index) {
                const DialogButton& button = layout->m_axButtons[index];
                SetupExtraButton(index, Tavik_LocalisedText::GetString(button.m_iStringId),
                                 button.m_bAccept ? &m_xAcceptAction : &m_xCancelAction,
                                 Tavik_Vector_2(button.m_fX, kButtonY), true);
            }
            SetSelectedItem(GetExtraButton(layout->m_uPreselected), 0);
        }
    }
    return KX_StdMenuBase::OnActivate();
}

// Caller, id and answer are copied to locals first, because the statics are reset before the
// caller is told. A dialog closed without a press reports cancel, the value SetData stored.
bool KX_WarningMenu::OnDeactivate() {
    s_bActive = false;
    KX_StdMenuBase* const callingMenu = s_pxCallingMenu;
    const uint32_t dialogId = s_uDialogID;
    const uint32_t answer = s_uReturnData;
    // Cleared before the caller hears the answer: it may open the next dialog from DialogReturn.
    s_pxCallingMenu = nullptr;
    s_uReturnData = kAnswerCancel;
    s_eDialogType = KX_DIALOG_NONE;
    s_uDialogID = 0;
    m_ePhase = TAVIK_MENULAYER_CLOSED;
    // The frames are destroyed while the buttons can still be reached; RemoveExtraButtons has to
    // come after this loop.
    for (uint32_t index = 0; index < GetNumExtraButtons(); ++index) {
        KX_StdMenuElement_TextButton* const button = GetExtraButton(index);
        if (button != nullptr) {
            button->DestroyFrame();
        }
    }
    RemoveExtraButtons();
    const bool result = KX_StdMenuBase::OnDeactivate();
    if (callingMenu != nullptr) {
        callingMenu->DialogReturn(dialogId, answer);
    }
    return result;
}

// Records the answer without closing anything; Update acts on it. One-button types accept just
// their own item, so on an OK dialog item 0 changes nothing and the dialog stays open.
bool KX_WarningMenu::DoItemAction(uint32_t item) {
    switch (s_eDialogType) {
        case KX_DIALOG_ACCEPT_CANCEL:
        case KX_DIALOG_YES_NO:
            s_bIsFinished = true;
            s_uReturnData = (item & 1u) != 0 ? kAnswerAccept : kAnswerCancel;
            break;
        case KX_DIALOG_OK:
            if (item == kItemAccept) {
                s_bIsFinished = true;
                s_uReturnData = kAnswerAccept;
            }
            break;
        case KX_DIALOG_CANCEL:
            if (item == kItemCancel) {
                s_bIsFinished = true;
                s_uReturnData = kAnswerCancel;
            }
            break;
        default:
            break;
    }
    return true;
}

// While the dialog has buttons the base page's controller handling is skipped; it runs only for a
// dialog without any.
bool KX_WarningMenu::HandleControllerInput(int32_t device) {
    if (HasExtraButtons()) {
        return false;
    }
    return KX_StdMenuBase::HandleControllerInput(device);
}

bool KX_WarningMenu::Update() {
    const bool result = KX_StdMenuBase::Update();
    if (s_bChanged) {
        m_xTitle.SetText(s_wszTitle != nullptr ? s_wszTitle : kEmptyText);
        s_bChanged = false;
    }

    // The asker's test is not called during the opening transition. With IsFinished as the test
    // and a return action set, a cancel also takes this branch once the transition is over, and
    // s_uReturnData still tells the two answers apart.
    if (m_ePhase != TAVIK_MENULAYER_TRANSITION_IN && s_pfnCanReturn != nullptr && s_pfnCanReturn() &&
        s_pxReturnAction != nullptr) {
        // The condition can hold for several frames while the page closes; the flag lets the
        // action go out once.
        if (!s_bReturning) {
            s_bReturning = true;
            // A test other than the player's answer says the dialog is done: that counts as accepted.
            if (s_pfnCanReturn != &KX_WarningMenu::IsFinished) {
                s_uReturnData = kAnswerAccept;
            }
            Tavik_MenuSystem::HandleMessage(s_pxReturnAction, this);
        }
    } else if (s_pxCancelAction != nullptr && s_bIsFinished && s_uReturnData == kAnswerCancel) {
        if (!s_bReturning) {
            s_bReturning = true;
            Tavik_MenuSystem::HandleMessage(s_pxCancelAction, this);
        }
    } else {
        // A frame with nothing to send marks the dialog as up and rearms s_bReturning, so the next
        // dialog can send its own action.
        s_bActive = true;
        s_bReturning = false;
    }

    const float width = static_cast<float>(Tavik_Viewport::Width);
    const float height = static_cast<float>(Tavik_Viewport::Height);
    // Worked out on each update from the current viewport: 640 by 480 gives 128, 96, 512, 384.
    // Render lays the message out in this rectangle.
    m_xPageRect = Tavik_Bounding_Rectangle{kRectFrom * width, kRectFrom * height, kRectTo * width, kRectTo * height};
    if (m_pxFrame != nullptr) {
        m_pxFrame->SetPositionAndExtent(kFrameTopLeft, kFrameExtent);
    }
    m_xTitle.SetCentrePos(kTitlePosition);
    m_xTitle.m_uFormatFlags = kTitleFormat;
    KX_Menus::SendMenuAction(TAVIK_MENUACTION_RAISE, this);
    return result;
}

bool KX_WarningMenu::Render() {
    const bool result = KX_StdMenuBase::Render();
    if (s_wszMessage != nullptr && s_wszMessage[0] != 0) {
        Tavik_Font_System::SetFont(KX_Menus::GetFontHandle(KX_FONT_MAIN));
        // kMessageColour has no alpha of its own, so it is made opaque (0xFFCCCCCC) before the
        // page's alpha scales it; otherwise the text would stay invisible.
        const uint32_t colour = Tavik_MultiplyAlphaValue(kMessageColour | 0xFF000000u, m_fAlpha);
        Tavik_Font_System::PrintLongString(s_wszMessage, &m_xPageRect, 0.0f, 0.5f, 1.0f, KX_Menus::s_fFontScale, colour,
                                           kMessageFormat);
    }
    return result;
}
