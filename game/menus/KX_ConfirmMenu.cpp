#include "game/menus/KX_ConfirmMenu.h"

#include <algorithm>

#include "engine/core/Tavik_Round.h"
#include "engine/menu/Tavik_MenuSystem.h"
#include "engine/text/Tavik_Font_System.h"
#include "engine/text/Tavik_LocalisedText.h"
#include "game/menus/KX_MenuElement_Frame.h"
#include "game/menus/KX_MenuStyle.h"
#include "game/menus/KX_Menus.h"

namespace {

constexpr float kFrameLeft = 0.2f;
constexpr float kFrameWidth = 0.6f;
constexpr float kMinimumFrameHeight = 0.35f;
// The frame grows with a second text: this much besides the text's own height.
constexpr float kFrameHeightBesidesText = 0.285f;
constexpr float kTitleY = 0.53f;
// The answers sit 0.115 above the frame's bottom edge, and the footer under them 0.04 above it: lower,
// the answers' frames would cover the footer, and the footer would stand on the edge line of the frame's
// bottom band. The frame grows by as much with a second text, so the text keeps its distance from them.
constexpr float kButtonsY = 0.385f;
constexpr float kYesX = 0.35f;
constexpr float kNoX = 0.65f;

// The second text: a box from x 0.22 to 0.78, 0.1 under the frame's top. The frame spans x 0.2 to 0.8,
// so the box keeps a margin of 0.02 inside it on both sides; a box 0.78 wide would reach the screen's
// edge and a long text would run out of the frame.
constexpr float kSecondTextLeft = 0.22f;
constexpr float kSecondTextRight = 0.78f;
constexpr float kSecondTextDrop = 0.1f;
constexpr uint32_t kSecondTextRGB = 0xCCCCCCu;
// Screen fractions, word-wrapped inside the box.
constexpr uint32_t kSecondTextFormat = Tavik_Font_System::FORMAT_SCREEN_FRACTIONS |
                                       Tavik_Font_System::FORMAT_WORD_WRAP | Tavik_Font_System::FORMAT_IN_RECTANGLE;
constexpr float kFooterRise = 0.04f;

// The second text is printed at the menus' own size: at a smaller one its letters are a few pixels high
// and the lines of a long text touch.
float SecondTextScale() { return KX_Menus::s_fFontScale; }

Tavik_Bounding_Rectangle SecondTextBox(float top) {
    return {kSecondTextLeft, top, kSecondTextRight, 1.0f};
}

}  // namespace

KX_ConfirmMenu::YesFunction KX_ConfirmMenu::s_pfnYesFn = nullptr;
bool KX_ConfirmMenu::s_bActive = false;

KX_ConfirmMenu::KX_ConfirmMenu() : KX_StdMenuBase(KX_MENUPAGE_CONFIRM, nullptr, true) {
    const int32_t labels[2] = {kYesString, kNoString};
    for (uint32_t item = ITEM_YES; item <= ITEM_NO; ++item) {
        KX_MenuOption& option = m_axOptions[item];
        option.m_xAction.m_uType = TAVIK_MENUACTION_ITEM_ACTION;
        option.m_xAction.m_uParameter = item;
        option.m_iStringId = labels[item];
        KX_StdMenuElement_TextButton& button = m_axButtons[item];
        button.SetParentMenu(this);
        button.SetOption(&option);
        button.SetClickAction(&option.m_xAction);
        button.SetColour(kButtonColour);
        m_xElements.Append(&button);
    }
}

KX_ConfirmMenu::~KX_ConfirmMenu() {
    // The buttons are members: they must leave the element list before the layer goes.
    for (KX_StdMenuElement_TextButton& button : m_axButtons) {
        m_xElements.Remove(&button);
    }
}

bool KX_ConfirmMenu::SetData(const char16_t* question, const Tavik_MenuAction* action, bool defaultYes,
                             const char16_t* secondText, YesFunction yesFn) {
    auto* page = dynamic_cast<KX_ConfirmMenu*>(KX_Menus::GetPage(KX_MENUPAGE_CONFIRM));
    if (page == nullptr) {
        return false;
    }
    page->m_xAction = action != nullptr ? *action : Tavik_MenuAction{};
    page->m_pwszQuestion = question;
    page->m_bDefaultYes = defaultYes;
    page->m_pwszSecondText = secondText;
    s_pfnYesFn = yesFn;
    page->m_bDataSet = true;
    return true;
}

bool KX_ConfirmMenu::OnActivate() {
    s_bActive = true;
    // The base makes the frame that is placed below.
    const bool result = KX_StdMenuBase::OnActivate();
    m_xTitle.SetText(m_pwszQuestion != nullptr ? m_pwszQuestion : u"");

    float height = kMinimumFrameHeight;
    if (m_pwszSecondText != nullptr) {
        Tavik_Font_System::SetFont(KX_Menus::GetFontHandle(KX_FONT_MAIN));
        const Tavik_Bounding_Rectangle box = SecondTextBox(0.0f);
        const float textHeight =
            Tavik_Font_System::GetHeightOfText(m_pwszSecondText, &box, 1.0f, SecondTextScale(), kSecondTextFormat);
        height = std::max(height, kFrameHeightBesidesText + textHeight);
    }
    m_fFrameHeight = height;
    if (m_pxFrame != nullptr) {
        m_pxFrame->SetPositionAndExtent({kFrameLeft, 0.5f - 0.5f * height}, {kFrameWidth, height});
    }
    m_xTitle.SetCentrePos({0.5f, kTitleY - 0.5f * height});

    const Tavik_Vector_2 centres[2] = {{kYesX, kButtonsY + 0.5f * height}, {kNoX, kButtonsY + 0.5f * height}};
    for (uint32_t item = ITEM_YES; item <= ITEM_NO; ++item) {
        KX_StdMenuElement_TextButton& button = m_axButtons[item];
        const char16_t* label = Tavik_LocalisedText::GetString(m_axOptions[item].m_iStringId);
        button.SetText(label != nullptr ? label : u"");
        button.SetCentrePos(centres[item]);
        // A text button without a clip rectangle draws nothing: the answers get the back panel's, as
        // every extra button does.
        button.SetClipRect(&g_xMenuBackRect);
        button.CreateFrame(true);
        button.m_iFontId = KX_Menus::GetFontHandle(KX_FONT_MAIN);
        button.m_fSecondScale = KX_Menus::s_fFontScale;
    }
    SetSelectedItemSilently(&m_axButtons[m_bDefaultYes ? ITEM_YES : ITEM_NO], 0);
    return result;
}

bool KX_ConfirmMenu::OnDeactivate() {
    s_bActive = false;
    return KX_StdMenuBase::OnDeactivate();
}

bool KX_ConfirmMenu::Update() {
    if (s_bChanged) {
        s_bChanged = false;
        for (KX_StdMenuElement_TextButton& button : m_axButtons) {
            button.ModifyAlphaValue(m_fAlpha);
        }
    }
    return KX_StdMenuBase::Update();
}

bool KX_ConfirmMenu::DoItemAction(uint32_t item) {
    if (item != ITEM_YES && item != ITEM_NO) {
        return KX_StdMenuBase::DoItemAction(item);
    }
    // The page the question is about is the one the confirm page returns to.
    auto* below = dynamic_cast<KX_StdMenuBase*>(m_pxPrevLayer);
    if (item == ITEM_YES) {
        if (s_pfnYesFn != nullptr) {
            s_pfnYesFn();
        } else if (below != nullptr) {
            below->AcceptSettings();
        }
    } else if (below != nullptr) {
        below->RejectSettings();
    }
    Tavik_MenuSystem::HandleMessage(&m_xAction, this);
    return true;
}

bool KX_ConfirmMenu::Render() {
    const bool result = Tavik_MenuLayer::Render();
    const float top = 0.5f - 0.5f * m_fFrameHeight;
    const float bottom = 0.5f + 0.5f * m_fFrameHeight;
    if (m_pwszSecondText != nullptr) {
        Tavik_Font_System::SetFont(KX_Menus::GetFontHandle(KX_FONT_MAIN));
        const uint32_t alpha = static_cast<uint32_t>(Tavik_RoundHalfAwayFromZero(255.0f * m_fAlpha)) & 0xFFu;
        const Tavik_Bounding_Rectangle box = SecondTextBox(top + kSecondTextDrop);
        // Inside a rectangle the position is an offset from the box's top-left: the text starts at the
        // box's corner, not at the corner added to itself.
        Tavik_Font_System::PrintLongString(m_pwszSecondText, &box, 0.0f, 0.0f, 1.0f, SecondTextScale(),
                                           (alpha << 24) | kSecondTextRGB, kSecondTextFormat);
    }
    RenderFooterText(Tavik_LocalisedText::GetString(kFooterString), m_fAlpha, {0.5f, bottom - kFooterRise},
                     kCentredFooterFormat, true);
    return result;
}
