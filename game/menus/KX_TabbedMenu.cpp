#include "game/menus/KX_TabbedMenu.h"

#include <cmath>
#include <new>

#include "engine/core/Tavik_GetHashID.h"
#include "engine/core/Tavik_Round.h"
#include "engine/menu/Tavik_MenuInputDevice.h"
#include "engine/menu/Tavik_MenuSystem.h"
#include "engine/render/Tavik_Viewport.h"
#include "engine/text/Tavik_Font_System.h"
#include "engine/text/Tavik_LocalisedText.h"
#include "game/menus/KX_MenuElement_Frame.h"
#include "game/menus/KX_MenuElement_InnerFrame.h"
#include "game/menus/KX_MenuStyle.h"
#include "game/menus/KX_MenuTab.h"
#include "game/menus/KX_MenuTiles.h"
#include "game/menus/KX_Menus.h"
#include "game/menus/KX_StdMenuElement_TextButton.h"

namespace {

constexpr Tavik_Vector_2 kInnerFramePosition{0.1f, 0.17f};
constexpr Tavik_Vector_2 kInnerFrameExtent{0.8f, 0.65f};
constexpr float kLeftCapWidth = 0.03f;
constexpr float kRightCapWidth = 0.04f;
// A tab starts this far right of where its left neighbour's right cap starts, so that its own left cap
// ends where that cap ends and its title starts past it: the right cap is the wider one, and letters on
// its lighter art fade.
constexpr float kTabStep = kRightCapWidth - kLeftCapWidth;
constexpr uint32_t kTabTextFormat = 0x45;    // normalised, centred both ways
constexpr uint32_t kTabPromptFormat = 0x49;  // normalised, right-aligned, centred vertically
// A tab prompt drawn smaller to fit keeps this much room from the button left of it.
constexpr float kTabPromptMargin = 0.02f;

uint32_t AlphaByte(float alpha) {
    const int32_t value = Tavik_RoundHalfAwayFromZero(255.0f * alpha);
    return static_cast<uint32_t>(value < 0 ? 0 : (value > 255 ? 255 : value)) << 24;
}

}  // namespace

Tavik_MenuAction KX_TabbedMenu::s_xClearTabsThenBack{};

KX_TabbedMenu::KX_TabbedMenu(KX_MenuPageID pageId) : KX_StdMenuBase(pageId, u"", true) {
    m_pxBackAction = &s_xClearTabsThenBack;
}

KX_TabbedMenu::~KX_TabbedMenu() {
    delete m_pxInnerFrame;
    m_pxInnerFrame = nullptr;
    delete[] m_pafTabWidths;
    m_pafTabWidths = nullptr;
    m_uNumTabWidths = 0;
    delete[] m_paeTabPageIDs;
    m_paeTabPageIDs = nullptr;
    m_uNumTabs = 0;
}

bool KX_TabbedMenu::SetupTabs(const KX_MenuPageID* pageIds, uint32_t count) {
    if (pageIds == nullptr) {
        return true;
    }
    delete[] m_paeTabPageIDs;
    m_paeTabPageIDs = nullptr;
    delete[] m_pafTabWidths;
    m_pafTabWidths = nullptr;
    m_uNumTabWidths = 0;
    m_uNumTabs = 0;
    if (count == 0) {
        return true;
    }
    m_paeTabPageIDs = new (std::nothrow) KX_MenuPageID[count];
    if (m_paeTabPageIDs == nullptr) {
        return true;
    }
    for (uint32_t i = 0; i < count; ++i) {
        m_paeTabPageIDs[i] = pageIds[i];
    }
    m_uNumTabs = count;
    return true;
}

KX_MenuTab* KX_TabbedMenu::GetTabPage(uint32_t index) const {
    if (index >= m_uNumTabs) {
        return nullptr;
    }
    const int32_t pageId = m_paeTabPageIDs[index];
    if (pageId < 0 || pageId >= KX_MENUPAGE_COUNT) {
        return nullptr;
    }
    return dynamic_cast<KX_MenuTab*>(KX_Menus::GetPage(pageId));
}

bool KX_TabbedMenu::NextTab() {
    if (m_uNumTabs != 0) {
        const int32_t next = m_iCurrentTab + 1;
        m_iRequestedTab = next >= static_cast<int32_t>(m_uNumTabs) ? 0 : next;
    }
    return true;
}

bool KX_TabbedMenu::PreviousTab() {
    if (m_uNumTabs != 0) {
        m_iRequestedTab = m_iCurrentTab <= 0 ? static_cast<int32_t>(m_uNumTabs) - 1 : m_iCurrentTab - 1;
    }
    return true;
}

bool KX_TabbedMenu::JumpToTab(uint32_t index) {
    if (index < m_uNumTabs) {
        m_iRequestedTab = static_cast<int32_t>(index);
    } else if (index - m_uNumTabs < m_uNumExtraButtons) {
        const Tavik_MenuAction* const action = m_paxExtraButtons[index - m_uNumTabs].GetClickAction();
        if (action != nullptr) {
            Tavik_MenuSystem::HandleMessage(action, this);
        }
    }
    return true;
}

const char16_t* KX_TabbedMenu::GetTabText(uint32_t index) {
    const KX_MenuTab* const page = GetTabPage(index);
    if (page == nullptr || page->m_pwszTabTitle == nullptr) {
        return u"";
    }
    return page->m_pwszTabTitle;
}

bool KX_TabbedMenu::OnActivate() {
    const bool result = KX_StdMenuBase::OnActivate();
    if (m_pxFrame != nullptr) {
        m_pxFrame->SetPositionAndExtent(g_xTabbedMenuFramePosition, g_xTabbedMenuFrameExtents);
    }
    if (m_pxInnerFrame == nullptr) {
        m_pxInnerFrame = new (std::nothrow) KX_MenuElement_InnerFrame(this);
        if (m_pxInnerFrame != nullptr) {
            m_pxInnerFrame->SetPositionAndExtent(kInnerFramePosition, kInnerFrameExtent);
        }
    }

    // Back closes the tab page above this one and then leaves this page.
    s_xClearTabsThenBack = Tavik_MenuAction{};
    s_xClearTabsThenBack.m_uType = KX_MENUACTION_CLOSE_ABOVE;
    s_xClearTabsThenBack.m_pxTarget = this;
    s_xClearTabsThenBack.m_uParameter = 0;
    s_xClearTabsThenBack.m_pxNext = &KX_Menus::s_xBackAction;
    m_pxBackAction = &s_xClearTabsThenBack;
    m_xTitle.SetCentrePos(g_xTabbedMenuTitleTextPosition);

    const uint32_t entries = m_uNumTabs + m_uNumExtraButtons;
    if (m_pafTabWidths == nullptr && entries != 0) {
        m_pafTabWidths = new (std::nothrow) float[entries]();
        m_uNumTabWidths = m_pafTabWidths != nullptr ? entries : 0;
        m_xTabStripOrigin = {};
        m_xExtraButtonStripOrigin = {};
        m_fTabHeight = 0.0f;
    }

    m_bPageActive = true;
    if (m_pxCurrentTabPage == nullptr) {
        KX_MenuTab* const page = m_iRequestedTab >= 0 ? GetTabPage(static_cast<uint32_t>(m_iRequestedTab)) : nullptr;
        if (page != nullptr) {
            // Pushed with this page as caller, so this page is the tab page's way back.
            KX_Menus::SendMenuAction(TAVIK_MENUACTION_PUSH, this, page);
        }
        m_iCurrentTab = m_iRequestedTab;
        m_pxCurrentTabPage = page;
    }
    return result;
}

bool KX_TabbedMenu::OnDeactivate() {
    // Remember the tab shown; a second deactivation (current already -1) must not forget it.
    if (m_iCurrentTab >= 0) {
        m_iRequestedTab = m_iCurrentTab;
    }
    m_iCurrentTab = -1;
    m_pxCurrentTabPage = nullptr;
    m_bPageActive = false;
    delete m_pxInnerFrame;
    m_pxInnerFrame = nullptr;
    delete[] m_pafTabWidths;
    m_pafTabWidths = nullptr;
    m_uNumTabWidths = 0;
    return KX_StdMenuBase::OnDeactivate();
}

bool KX_TabbedMenu::Update() {
    const bool result = KX_StdMenuBase::Update();
    if (m_bPageActive && m_iRequestedTab != m_iCurrentTab) {
        if (m_iCurrentTab >= 0 && m_bTabChangeSound) {
            KX_Menus::PlayMenuSound(KX_Menus::kSoundClick, KX_Menus::s_fMenuSoundVolume, 1.0f);
        }
        KX_MenuTab* const page = m_iRequestedTab >= 0 ? GetTabPage(static_cast<uint32_t>(m_iRequestedTab)) : nullptr;
        if (m_pxCurrentTabPage == nullptr) {
            if (page != nullptr) {
                KX_Menus::SendMenuAction(TAVIK_MENUACTION_PUSH, this, page);
            }
        } else if (page != nullptr) {
            // The old tab leaves and the new one comes in with this page as its way back.
            KX_Menus::SendMenuAction(TAVIK_MENUACTION_GOTO_SIBLING, m_pxCurrentTabPage, page);
        } else {
            // A tab without a page shows nothing: the old tab page still leaves.
            m_pxCurrentTabPage->RequestTransitionOut();
        }
        m_iCurrentTab = m_iRequestedTab;
        m_pxCurrentTabPage = page;
    }
    return result;
}

bool KX_TabbedMenu::Render() {
    const bool result = Tavik_MenuLayer::Render();
    static const uint32_t s_uLeftCapHash = Tavik_GetHashID("tab_1.tga");
    static const uint32_t s_uMiddleHash = Tavik_GetHashID("tab_2.tga");
    static const uint32_t s_uRightCapHash = Tavik_GetHashID("tab_3.tga");

    const float alpha = m_fAlpha;
    const float left = g_xMenuTabPosition.x - 0.5f * g_xMenuTabExtents.x;
    const float top = g_xMenuTabPosition.y - 0.5f * g_xMenuTabExtents.y;
    const float bottom = g_xMenuTabPosition.y + 0.5f * g_xMenuTabExtents.y;
    const float viewportWidth = static_cast<float>(Tavik_Viewport::Width);
    const int32_t font = KX_Menus::GetFontHandle(KX_FONT_MAIN);
    Tavik_Font_System::SetFont(font);

    // The strip's titles shrink together when the tabs would reach past the strip's right end (the
    // lobby's four titles in Spanish): every tab takes its left cap and its title, every tab but the first
    // the step past its neighbour's cap, the last one its right cap too.
    float titleScale = KX_Menus::s_fFontScale;
    if (viewportWidth > 0.0f && m_uNumTabs > 0) {
        float titles = 0.0f;
        for (uint32_t i = 0; i < m_uNumTabs; ++i) {
            titles += Tavik_Font_System::GetWidthOfString(GetTabText(i), titleScale) / viewportWidth;
        }
        const float tabs = static_cast<float>(m_uNumTabs);
        const float room = g_xMenuTabExtents.x - kLeftCapWidth * tabs - kTabStep * (tabs - 1.0f) - kRightCapWidth;
        if (titles > room && room > 0.0f) {
            titleScale *= room / titles;
        }
    }

    float x = 0.0f;
    for (uint32_t i = 0; i < m_uNumTabs; ++i) {
        if (i > 0) {
            x += kTabStep;
        }
        uint32_t tileColour;
        uint32_t textColour;
        if (static_cast<int32_t>(i) == m_iCurrentTab) {
            tileColour = AlphaByte(0.5f * alpha) | 0xFFFFFFu;
            textColour = AlphaByte(alpha) | kCurrentTabTitleRGB;
        } else {
            const float tileAlpha = static_cast<int32_t>(i) == m_iHoveredTab ? 0.4f : 0.25f;
            tileColour = AlphaByte(alpha * tileAlpha) | 0xFFFFFFu;
            textColour = AlphaByte(alpha) | kOtherTabTitleRGB;
        }

        KX_MenuTiles::RenderTileByHash(s_uLeftCapHash, tileColour, alpha, left + x, top, left + x + kLeftCapWidth,
                                       bottom);
        x += kLeftCapWidth;

        const char16_t* const title = GetTabText(i);
        const float titleWidth =
            viewportWidth > 0.0f ? Tavik_Font_System::GetWidthOfString(title, titleScale) / viewportWidth : 0.0f;
        KX_MenuTiles::RenderTileByHash(s_uMiddleHash, tileColour, alpha, left + x, top, left + x + titleWidth, bottom);
        Tavik_Font_System::PrintLongString(title, nullptr, left + x + 0.5f * titleWidth,
                                           top + 0.75f * g_xMenuTabExtents.y, 1.0f, titleScale, textColour,
                                           kTabTextFormat);
        x += titleWidth;
        // The next tab starts here, so its left cap overlaps this right cap.
        KX_MenuTiles::RenderTileByHash(s_uRightCapHash, tileColour, alpha, left + x, top, left + x + kRightCapWidth,
                                       bottom);

        float hitWidth = kLeftCapWidth + titleWidth;
        if (i == 0) {
            hitWidth = 0.045f + titleWidth;
        } else if (m_uNumTabs >= 2 && i + 1 == m_uNumTabs) {
            hitWidth = 0.055f + titleWidth;
        }
        // The boxes move with the tabs: each one before the last takes the step to the next.
        if (i + 1 < m_uNumTabs) {
            hitWidth += kTabStep;
        }
        SetTabWidth(i, hitWidth);
    }

    m_xTabStripOrigin = {left, top};
    m_fTabHeight = g_xMenuTabExtents.y;
    Platform_Render_Extras();
    return result;
}

bool KX_TabbedMenu::Platform_Render_Extras() {
    if (!m_bTabSwitching || m_uNumTabs <= 1) {
        return true;
    }
    Tavik_Vector_2 position = g_xTabbedMenuTabPromptPosition;
    if (m_pxFrame != nullptr) {
        position = Tavik_Vector_2{m_pxFrame->GetRight(), m_pxFrame->GetBottom()} + dbg_xFooterOffset;
    }
    const char16_t* const text = Tavik_LocalisedText::GetString(kTabSwitchString);
    const float viewportHeight = static_cast<float>(Tavik_Viewport::Height);
    if (text == nullptr || !(viewportHeight > 0.0f)) {
        return true;
    }
    // The prompt ends at the frame's right edge, on the line of the buttons at the frame's foot. A long
    // one (the lobby's, in French or Spanish) would run under the rightmost button on that line: it is
    // drawn smaller instead, to fit between that button and the frame's edge.
    Tavik_Font_System::SetFont(KX_Menus::GetFontHandle(KX_FONT_MAIN));
    const float halfHeight = 0.5f * Tavik_Font_System::GetFontHeight() * KX_Menus::s_fFontScale / viewportHeight;
    float limit = -1.0f;
    const KX_StdMenuBase* const pages[] = {this, m_pxCurrentTabPage};
    for (const KX_StdMenuBase* const page : pages) {
        for (uint32_t i = 0; page != nullptr && i < page->GetNumExtraButtons(); ++i) {
            KX_StdMenuElement_TextButton* const button = page->GetExtraButton(i);
            const Tavik_Vector_2 centre = *button->GetCentrePos();
            const Tavik_Vector_2 half = 0.5f * button->GetFrameSize();
            const bool onLine = std::fabs(centre.y - position.y) < half.y + halfHeight;
            if (onLine && centre.x + half.x < position.x && centre.x + half.x > limit) {
                limit = centre.x + half.x;
            }
        }
    }
    // No button on the line (or no room beside it, a width of 0 or less): the prompt keeps its size.
    const float room = limit >= 0.0f ? position.x - limit - kTabPromptMargin : 0.0f;
    RenderFooterTextWithin(text, m_fAlpha, position, kTabPromptFormat, room);
    return true;
}

bool KX_TabbedMenu::Platform_HandleControllerInput(int32_t deviceIndex) {
    m_iHoveredTab = -1;
    Tavik_MenuInputDevice* const device = Tavik_MenuSystem::GetInputDevice(deviceIndex);
    if (device == nullptr) {
        return false;
    }
    const Tavik_Vector_2 pointer = device->GetCurrentVector(Tavik_MenuInputDevice::PRESS_PRESSED);

    if (m_pafTabWidths != nullptr && device->GetIsPointerMode()) {
        const uint32_t entries = m_uNumTabs + m_uNumExtraButtons;
        float x = m_xTabStripOrigin.x;
        float y = m_xTabStripOrigin.y;
        for (uint32_t entry = 0; entry < entries; ++entry) {
            const float width = GetTabWidth(entry);
            if (entry == m_uNumTabs) {
                x = m_xExtraButtonStripOrigin.x;
                y = m_xExtraButtonStripOrigin.y;
            }
            if (entry >= m_uNumTabs) {
                // Extra buttons run leftwards from their strip's origin.
                x -= width;
            }
            if (pointer.x > x && pointer.x < x + width && pointer.y > y && pointer.y < y + m_fTabHeight) {
                m_iHoveredTab = static_cast<int32_t>(entry);
                if (device->IsPrimaryKeyDepressed(Tavik_MenuInputDevice::PRESS_PRESSED)) {
                    JumpToTab(entry);
                    return true;
                }
            }
            if (entry < m_uNumTabs) {
                x += width;
            }
        }
    }

    if (m_bTabSwitching) {
        if (Tavik_MenuInputDevice::GetKeyState(kMinusKey, Tavik_MenuInputDevice::PRESS_PRESSED, 0.0f, 0.0f)) {
            PreviousTab();
        } else if (Tavik_MenuInputDevice::GetKeyState(kPlusKey, Tavik_MenuInputDevice::PRESS_PRESSED, 0.0f, 0.0f)) {
            NextTab();
        }
    }
    return false;
}

bool KX_TabbedMenu::HandleControllerInput(int32_t deviceIndex) {
    Platform_HandleControllerInput(deviceIndex);
    Tavik_MenuInputDevice* const device = Tavik_MenuSystem::GetInputDevice(deviceIndex);
    // On top, this page's own layer update runs its back action; here only the tab page's input,
    // handed on, leaves through it (otherwise one press would go back twice).
    if (device != nullptr && m_pxBackAction != nullptr && !Tavik_MenuSystem::GetIsTopLayer(this) &&
        device->IsBackKeyDepressed(Tavik_MenuInputDevice::PRESS_PRESSED)) {
        Tavik_MenuSystem::HandleMessage(m_pxBackAction, this);
    }
    return false;
}

bool KX_TabbedMenu::ShouldUseLowerLayerAlphaFade() {
    return m_pxCurrentTabPage == nullptr || !Tavik_MenuSystem::GetIsTopLayer(m_pxCurrentTabPage);
}
