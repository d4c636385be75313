/*
 * Gives a lobby tab its leave and start buttons and carries their presses to the lobby page. The
 * buttons point at the page's own m_xLeaveAction and m_xStartAction, so the page must outlive them
 * and fill those actions before a button is used. An action arrives at the tab's DoItemAction and,
 * if KX_MenuTab does not take it, goes on to the page.
 */
#include "game/menus/KX_LobbyTab.h"

#include "engine/core/Tavik_Round.h"
#include "engine/text/Tavik_LocalisedText.h"
#include "game/core/KX_Game_Core.h"
#include "game/menus/KX_LobbyMenu.h"
#include "game/menus/KX_MenuElement_Frame.h"
#include "game/menus/KX_Menus.h"

KX_LobbyTab::KX_LobbyTab(KX_MenuPageID pageId, int32_t titleString)
    : KX_MenuTab(pageId, KX_MENUPAGE_LOBBY), m_iTabTitleString(titleString) {
    RefreshTitle();
}

void KX_LobbyTab::RefreshTitle() {
    const char16_t* const title = Tavik_LocalisedText::GetString(m_iTabTitleString);
    m_pwszTabTitle = title != nullptr ? title : u"";
}

KX_LobbyTab::~KX_LobbyTab() = default;

// Null when the parent is not a lobby page, so callers test the result.
KX_LobbyMenu* KX_LobbyTab::GetLobbyPage() const { return dynamic_cast<KX_LobbyMenu*>(m_pxParent); }

uint32_t KX_LobbyTab::TextColour() const {
    // An alpha of 0.5 gives 127.5, rounded to 128, and so the colour 0x80CCCCCC. The clamp below
    // keeps an alpha outside 0 to 1 within the top byte.
    const int32_t alpha = Tavik_RoundHalfAwayFromZero(255.0f * m_fAlpha);
    return (static_cast<uint32_t>(alpha < 0 ? 0 : (alpha > 255 ? 255 : alpha)) << 24) | kTextRGB;
}

bool KX_LobbyTab::OnActivate() {
    const bool result = KX_MenuTab::OnActivate();
    KX_LobbyMenu* const lobby = GetLobbyPage();
    if (lobby != nullptr && CreateExtraButtons(2)) {
        const KX_MenuElement_Frame* const frame = lobby->GetFrame();
        // A frame whose bottom is at 0.9 puts the buttons at 0.84.
        const float y = frame != nullptr ? frame->GetBottom() - kButtonLift : kButtonYWithoutFrame;
        const int32_t leaveString = KX_Game_Core::s_bIsInitialised ? kLeaveInGameString : kLeaveString;
        SetupExtraButton(0, Tavik_LocalisedText::GetString(leaveString), &lobby->m_xLeaveAction, {kLeaveButtonX, y},
                         true);
        SetupExtraButton(1, Tavik_LocalisedText::GetString(kStartString), &lobby->m_xStartAction, {kStartButtonX, y},
                         true);
    }
    return result;
}

bool KX_LobbyTab::OnDeactivate() {
    RemoveExtraButtons();
    return KX_MenuTab::OnDeactivate();
}

bool KX_LobbyTab::DoItemAction(uint32_t action) {
    if (KX_MenuTab::DoItemAction(action)) {
        return true;
    }
    KX_LobbyMenu* const lobby = GetLobbyPage();
    return lobby != nullptr && lobby->DoItemAction(action);
}

void KX_LobbyTab::RenderLobbySelectFooter() {
    KX_LobbyMenu* const lobby = GetLobbyPage();
    RenderSelectFooter(lobby != nullptr ? lobby->GetFrame() : nullptr);
}

bool KX_LobbyTab::Render() {
    // Calls Tavik_MenuLayer directly, passing over KX_MenuTab, and then draws the footer against
    // the lobby's frame.
    const bool result = Tavik_MenuLayer::Render();
    RenderLobbySelectFooter();
    return result;
}
