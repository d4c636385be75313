/*
 * Shows the player list over the game and lets the host remove a player through a yes/no question.
 * OnActivate builds or reuses the list, sets the back action and makes the rows selectable on the
 * host only. A chosen row reaches DoItemAction with a player id, which travels through the dialog
 * and comes back in DialogReturn, where the removal happens.
 */
#include "game/menus/KX_MP_ScoresMenu.h"

#include <new>

#include "engine/menu/Tavik_MenuSystem.h"
#include "engine/net/Tavik_Network.h"
#include "engine/text/Tavik_LocalisedText.h"
#include "game/core/KX_Connection.h"
#include "game/core/KX_Game_Core.h"
#include "game/core/KX_MP_Scoring.h"
#include "game/core/KX_Settings.h"
#include "game/menus/KX_MenuElement_Frame.h"
#include "game/menus/KX_MenuElement_PlayerList.h"
#include "game/menus/KX_MenuStyle.h"
#include "game/menus/KX_Menus.h"

// Static because pages keep its address as their back action; it is filled in on the first
// activation and then shared.
Tavik_MenuAction KX_MP_ScoresMenu::s_xResumeAction{};

namespace {
constexpr Tavik_Vector_2 kListPosition{0.1f, 0.15f};
constexpr Tavik_Vector_2 kListExtent{0.8f, 0.6f};
constexpr uint32_t kLogFlags = 2;

bool IsHost() { return Tavik_Network::s_pfnProject_ServerMessageHandler != nullptr; }

// This console's own players: from its first client id, one per local player.
bool IsThisConsolesPlayer(uint32_t player) {
    // The first test also keeps the unsigned subtraction from wrapping. With first id 4 and two
    // local players, 4 and 5 pass, while 6 fails because 6 - 4 is not below 2.
    const uint32_t first = Tavik_Network::GetClientID();
    return player >= first && player - first < KX_Settings::s_uNumberOfLocalPlayers;
}
}  // namespace

KX_MP_ScoresMenu::KX_MP_ScoresMenu(KX_MenuPageID pageId) : KX_StdMenuBase(pageId, u"", true) {}

// The list is kept from one activation to the next and belongs to the page, so it is freed only
// here.
KX_MP_ScoresMenu::~KX_MP_ScoresMenu() { delete m_pxPlayerList; }

const char16_t* KX_MP_ScoresMenu::Platform_GetTitle() {
    const char16_t* const title = Tavik_LocalisedText::GetString(kTitleString);
    return title != nullptr ? title : u"";
}

bool KX_MP_ScoresMenu::CloseScoresMenu() {
    KX_Menus::PlayMenuSound(KX_Menus::kSoundBack);
    KX_Menus::RequestUnpause();
    return true;
}

bool KX_MP_ScoresMenu::OnActivate() {
    if (s_xResumeAction.m_uType == TAVIK_MENUACTION_NONE) {
        s_xResumeAction.m_uType = TAVIK_MENUACTION_CALL_FUNCTION;
        s_xResumeAction.m_pfnFunction = &KX_MP_ScoresMenu::CloseScoresMenu;
    }
    m_pxBackAction = &s_xResumeAction;
    // Created once and reused. The allocation may fail and leave null, which is why the list is
    // tested before each use, in the derived game-over page as well.
    if (m_pxPlayerList == nullptr) {
        m_pxPlayerList = new (std::nothrow) KX_MenuElement_PlayerList(this);
    }
    if (m_pxPlayerList != nullptr) {
        m_pxPlayerList->SetPositionAndExtent(kListPosition, kListExtent);
        m_pxPlayerList->m_uFlags = kListFlags;
        // Only the console hook would give the rows an action (removing another console's player).
        m_pxPlayerList->SetSelectCallback(nullptr, nullptr);
    }
    Platform_SetPlayerListCallback();
    Platform_OnActivate();
    m_xTitle.SetText(Platform_GetTitle());
    // Old selections are dropped before the host's list is selected below; the other way round,
    // that selection would be lost.
    for (Tavik_MenuElement*& selected : m_apxSelectedElement) {
        selected = nullptr;
    }
    if (m_pxPlayerList != nullptr) {
        if (IsHost()) {
            m_pxPlayerList->SetSelectable(true);
            SetSelectedItem(m_pxPlayerList, 0);
        } else {
            m_pxPlayerList->SetSelectable(false);
        }
    }
    const bool result = KX_StdMenuBase::OnActivate();
    if (m_pxFrame != nullptr) {
        m_pxFrame->SetPositionAndExtent(g_xTabbedMenuFramePosition, g_xTabbedMenuFrameExtents);
    }
    // Added on each activation and taken off again by RemoveExtraButtons in OnDeactivate, so
    // buttons do not pile up when the page is reopened.
    AddBackButton(&s_xResumeAction, m_pxFrame);
    m_xTitle.SetCentrePos(g_xTabbedMenuTitleTextPosition);
    return result;
}

bool KX_MP_ScoresMenu::OnDeactivate() {
    const bool result = KX_StdMenuBase::OnDeactivate();
    RemoveExtraButtons();
    return result;
}

bool KX_MP_ScoresMenu::Render() {
    // Calls the engine layer's Render directly instead of going through KX_StdMenuBase, then adds
    // the console hook and the footer.
    const bool result = Tavik_MenuLayer::Render();
    Platform_Render();
    RenderSelectFooter(nullptr);
    return result;
}

bool KX_MP_ScoresMenu::DoItemAction(uint32_t player) {
    // The question appears only for another console's player and only while the level is being
    // played; otherwise the choice is accepted with no effect. The player id is handed to the
    // dialog so that DialogReturn knows whom the answer concerns.
    if (!IsThisConsolesPlayer(player) && KX_Game_Core::s_eLevelStatus == KX_Game_Core::kLevelPlaying) {
        KX_Menus::ShowModalDialog(this, KX_DIALOG_YES_NO, player, Tavik_LocalisedText::GetString(kRemoveQuestionString),
                                  nullptr);
    }
    return true;
}

// Only answer 1 removes the player; any other answer leaves things as they are.
bool KX_MP_ScoresMenu::DialogReturn(uint32_t player, uint32_t answer) {
    // The player may have left while the question was up.
    if (answer == 1 && KX_MP_Scoring::GetPlayerInfo(player) != nullptr) {
        KX_Connection::Log(kLogFlags, u"Kicking player %d", static_cast<int32_t>(player));
        Tavik_Network::RemovePlayer(player, kRemoveReason);
    }
    return true;
}

bool KX_MP_ScoresMenu::RequestTransitionOut() {
    Platform_OnTransitionOut();
    return KX_StdMenuBase::RequestTransitionOut();
}
