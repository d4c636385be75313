/*
 * Keeps the player count rows in step with the connected controllers and turns a chosen row into
 * settings for a local game. Row index plus one is the player count throughout: the constructor
 * and Update store it as the row's action parameter, and DoItemAction reads it back.
 */
#include "game/menus/KX_MP_SS_PlayersMenu.h"

#include "engine/input/Tavik_UserInput.h"
#include "game/core/KX_Settings.h"
#include "game/menus/KX_Menus.h"

namespace {
// Clearing the action first means a disabled row cannot keep the one it had before.
void SetItem(KX_MenuOption& option, uint32_t players, bool enabled) {
    option.m_xAction = Tavik_MenuAction{};
    if (enabled) {
        option.m_xAction.m_uType = TAVIK_MENUACTION_ITEM_ACTION;
        option.m_xAction.m_uParameter = players;
    }
}
}  // namespace

KX_MP_SS_PlayersMenu::KX_MP_SS_PlayersMenu()
    : KX_StdMenu(KX_MENUPAGE_MP_SS_PLAYERS, nullptr, 0, -1, 0, kMaxVisibleRows) {
    for (uint32_t item = 0; item < kNumItems; ++item) {
        m_axOptions[item].m_iStringId = kItemStrings[item];
        // One player is always possible; the others wait for the first update.
        SetItem(m_axOptions[item], item + 1, item == 0);
    }
}

KX_MP_SS_PlayersMenu::~KX_MP_SS_PlayersMenu() = default;

bool KX_MP_SS_PlayersMenu::OnActivate() {
    m_uLastActiveControllers = 0;
    SetOptions(m_axOptions, kNumItems);
    return KX_StdMenu::OnActivate();
}

bool KX_MP_SS_PlayersMenu::Update() {
    const uint32_t active = Tavik_UserInput::Platform_GetNumberOfActiveControllers(false);
    if (active != m_uLastActiveControllers) {
        // Starts at 1 so the single-player row is never disabled. With 2 controllers active, item
        // 1 (two players) gets its action and items 2 and 3 lose theirs.
        for (uint32_t item = 1; item < kNumItems; ++item) {
            // A disabled row keeps its label and loses its action.
            SetItem(m_axOptions[item], item + 1, active >= item + 1);
        }
        // Raised before the base update below, so the changed rows are already marked when it
        // runs.
        m_bItemsDirty = true;
        m_uLastActiveControllers = active;
    }
    return KX_StdMenu::Update();
}

bool KX_MP_SS_PlayersMenu::DoItemAction(uint32_t players) {
    // Values outside 1 to 4 are not player counts and go to the base class.
    if (players < 1 || players > kNumItems) {
        return KX_StdMenu::DoItemAction(players);
    }
    // The settings are all written before the lobby page is requested, so it opens on the new
    // ones.
    KX_Settings::s_bUseExternalNetwork = false;
    KX_Settings::SetNumberOfLocalPlayers(players);
    KX_Settings::s_bIsServer = true;
    KX_Settings::s_uLevel = 0;
    KX_Menus::SendMenuAction(KX_MENUACTION_GOTO_PAGE, this, nullptr, KX_MENUPAGE_LOBBY);
    return true;
}
