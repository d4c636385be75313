#include "game/menus/KX_Menu_Wii_Error.h"

#include "engine/core/Tavik_Round.h"
#include "engine/menu/Tavik_MenuSystem.h"
#include "engine/render/Tavik_Render.h"
#include "engine/render/Tavik_Viewport.h"
#include "engine/text/Tavik_Font_System.h"
#include "engine/text/Tavik_LocalisedText.h"
#include "game/core/KX_ProfileSystem.h"
#include "game/menus/KX_MenuElement_Frame.h"
#include "game/menus/KX_Menus.h"
#include "game/menus/KX_ProfilePage.h"
#include "game/menus/KX_StdMenuElement_TextButton.h"
#include "game/menus/KX_WarningMenu.h"

namespace {

constexpr uint32_t kUpperButton = 0;
constexpr uint32_t kLowerButton = 1;
const Tavik_Vector_2 kUpperButtonCentre{0.5f, 0.625f};
const Tavik_Vector_2 kLowerButtonCentre{0.5f, 0.725f};
constexpr float kPageLeft = 0.2f;
constexpr float kPageTop = 0.2f;
constexpr float kPageRight = 0.8f;
constexpr float kPageBottom = 0.8f;
const Tavik_Vector_2 kFrameCentre{0.5f, 0.5f};
const Tavik_Vector_2 kFrameExtent{0.6f, 0.6f};
const Tavik_Vector_2 kTitleCentre{0.5f, 0.24f};
constexpr uint32_t kTitleFormat = 0x45;
// Pixels, left-aligned, centred vertically, wrapped within the rectangle.
constexpr uint32_t kMessageFormat = 0x1C4;
constexpr uint32_t kMessageColour = 0xCCCCCCu;
// The message stays clear of the two buttons.
constexpr float kMessageBottomLift = 0.1f;
constexpr uint32_t kConfirmDialog = 0;

bool IsErrorPage(int32_t pageId) {
    return pageId == KX_MENUPAGE_WII_ERROR_A || pageId == KX_MENUPAGE_WII_ERROR_B || pageId == KX_MENUPAGE_WII_ERROR_C;
}

}  // namespace

KX_Menu_Wii_Error::KX_Menu_Wii_Error(int32_t pageId)
    : KX_StdMenuBase(static_cast<KX_MenuPageID>(pageId), nullptr, true),
      m_eErrorPageID(static_cast<KX_MenuPageID>(pageId)) {
    m_xUpperAction.m_uType = TAVIK_MENUACTION_ITEM_ACTION;
    m_xUpperAction.m_uParameter = ITEM_UPPER;
    m_xLowerAction.m_uType = TAVIK_MENUACTION_ITEM_ACTION;
    m_xLowerAction.m_uParameter = ITEM_LOWER;
}

KX_Menu_Wii_Error::~KX_Menu_Wii_Error() = default;

void KX_Menu_Wii_Error::SetTexts(const char16_t* message, const char16_t* upper, const char16_t* lower) {
    m_pwszMessage = message;
    m_pwszUpperText = upper;
    m_pwszLowerText = lower;
}

bool KX_Menu_Wii_Error::OnActivate() {
    if (!HasExtraButtons() && CreateExtraButtons(2)) {
        SetupExtraButton(kUpperButton, m_pwszUpperText, &m_xUpperAction, kUpperButtonCentre, true);
        SetupExtraButton(kLowerButton, m_pwszLowerText, &m_xLowerAction, kLowerButtonCentre, true);
    }
    m_xPageRect = Tavik_Bounding_Rectangle{kPageLeft, kPageTop, kPageRight, kPageBottom};
    return KX_StdMenuBase::OnActivate();
}

bool KX_Menu_Wii_Error::OnDeactivate() {
    m_ePhase = TAVIK_MENULAYER_CLOSED;
    // The buttons are made afresh on each showing: neither the page's list nor a device may keep one.
    for (uint32_t i = 0; i < m_uNumExtraButtons; ++i) {
        Tavik_MenuElement* const button = &m_paxExtraButtons[i];
        m_xElements.Remove(button);
        for (Tavik_MenuElement*& selected : m_apxSelectedElement) {
            if (selected == button) {
                selected = nullptr;
            }
        }
    }
    RemoveExtraButtons();
    return KX_StdMenuBase::OnDeactivate();
}

bool KX_Menu_Wii_Error::Update() {
    const bool result = KX_StdMenuBase::Update();
    if (m_pxFrame != nullptr) {
        m_pxFrame->SetPositionAndExtent(kFrameCentre - kFrameExtent * 0.5f, kFrameExtent);
    }
    m_xTitle.SetCentrePos(kTitleCentre);
    m_xTitle.m_uFormatFlags = kTitleFormat;
    return result;
}

bool KX_Menu_Wii_Error::Render() {
    const bool result = Tavik_MenuLayer::Render();
    const bool rectangleEmpty = m_xPageRect.m_fRight <= m_xPageRect.m_fLeft || m_xPageRect.m_fBottom <= m_xPageRect.m_fTop;
    if (m_pwszMessage != nullptr && m_pwszMessage[0] != 0 && !rectangleEmpty) {
        const float width = static_cast<float>(Tavik_Viewport::Width);
        const float height = static_cast<float>(Tavik_Viewport::Height);
        const Tavik_Bounding_Rectangle pixels{m_xPageRect.m_fLeft * width, m_xPageRect.m_fTop * height,
                                              m_xPageRect.m_fRight * width,
                                              (m_xPageRect.m_fBottom - kMessageBottomLift) * height};
        const int32_t alpha = Tavik_RoundHalfAwayFromZero(255.0f * m_fAlpha);
        const uint32_t alphaByte = static_cast<uint32_t>(alpha < 0 ? 0 : (alpha > 255 ? 255 : alpha));
        Tavik_Font_System::SetFont(KX_Menus::GetFontHandle(KX_FONT_MAIN));
        Tavik_Font_System::PrintLongString(m_pwszMessage, &pixels, 0.0f, 0.5f, 1.0f, KX_Menus::s_fFontScale,
                                           (alphaByte << 24) | kMessageColour, kMessageFormat);
    }
    return result;
}

bool KX_Menu_Wii_Error::DoItemAction(uint32_t item) {
    if (!IsErrorPage(m_eErrorPageID)) {
        return true;
    }
    if (item == ITEM_UPPER) {
        // Going on without saving is asked once more; without the console's texts the question is empty.
        const char16_t* question = Tavik_LocalisedText::GetString(kGoOnQuestionString, kConsoleTextPage);
        KX_WarningMenu::SetData(this, KX_DIALOG_YES_NO, kConfirmDialog, question != nullptr ? question : u"",
                                KX_WarningMenu::IsFinished, u"", &KX_WarningMenu::s_xDefaultAction, nullptr);
        KX_Menus::SendMenuAction(TAVIK_MENUACTION_GOTO, this, KX_Menus::GetPage(KX_MENUPAGE_WARNING));
        return true;
    }
    if (item == ITEM_LOWER) {
        if (m_eErrorPageID == KX_MENUPAGE_WII_ERROR_A) {
            KX_ProfileSystem::Platform_DeleteOldProfiles();
            KX_Menus::SendMenuAction(KX_MENUACTION_CLOSE_LAYER, this);
        } else {
            Platform_ReturnToDataManager();
        }
    }
    return true;
}

bool KX_Menu_Wii_Error::DialogReturn(uint32_t /*dialogId*/, uint32_t result) {
    if (result == KX_WarningMenu::kAnswerAccept) {
        KX_ProfileSystem::s_bLoadSaveDisabled = true;
        KX_ProfilePage::s_ePhase = KX_ProfilePage::PHASE_FINISHED;
    } else {
        // The player must choose again: the same page comes back with both buttons.
        KX_Menus::SendMenuAction(TAVIK_MENUACTION_PUSH, nullptr, this);
    }
    return true;
}
