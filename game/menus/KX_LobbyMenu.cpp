/*
 * Keeps the lobby page in step with the lobby object by polling it. Update reads the lobby's
 * state, shows or hides a message box when it differs from the state seen last, and closes the
 * page when the lobby is gone. The leave button and Back merely set bits in s_xFlags through
 * DoItemAction; a following Update does the leaving and, if the lobby has not let go yet, tries
 * again on later updates. OnActivate has to run first, since it resets those bits and fills the
 * start and leave actions that the tabs' buttons point to.
 */
#include "game/menus/KX_LobbyMenu.h"

#include <cstdio>

#include "engine/core/Tavik_GetHashID.h"
#include "engine/menu/Tavik_MenuInputDevice.h"
#include "engine/menu/Tavik_MenuSystem.h"
#include "engine/render/Tavik_Texture_Management.h"
#include "engine/text/Tavik_LocalisedText.h"
#include "game/core/KX_Game_Core.h"
#include "game/core/KX_Lobby.h"
#include "game/core/KX_Settings.h"
#include "game/menus/KX_LobbyTab.h"
#include "game/menus/KX_MenuTab.h"
#include "game/menus/KX_Menus.h"

// Static, so it keeps its value between openings of the page. OnActivate clears the two leave
// bits; a leave left over from the last visit would otherwise start again on the first update.
uint32_t KX_LobbyMenu::s_xFlags = 0;

namespace {
// The order fixes the tab indices: index 0, the main tab, is the one from which Back leaves in any
// lobby state.
const KX_MenuPageID kLobbyTabs[] = {KX_MENUPAGE_LOBBY_MAIN_TAB, KX_MENUPAGE_LOBBY_PLAYERS_TAB,
                                    KX_MENUPAGE_LOBBY_CHARACTER_TAB, KX_MENUPAGE_LOBBY_OPTIONS_TAB};

KX_Lobby* Lobby() { return KX_Lobby::Platform_GetLobby(); }
int32_t LobbyState() { return Lobby() != nullptr ? Lobby()->GetState() : 0; }

void MapPictureName(uint32_t map, char* name, size_t capacity) {
    // The names count from 1: map 0 gives mp01 and map 4 gives mp05.
    std::snprintf(name, capacity, KX_LobbyMenu::kMapPictureFormat, static_cast<int>(map + 1));
}
}  // namespace

KX_LobbyMenu::KX_LobbyMenu() : KX_TabbedMenu(KX_MENUPAGE_LOBBY) {
    SetupTabs(kLobbyTabs, 4);
    m_xGotoInitial.m_uType = KX_MENUACTION_GOTO_PAGE;
    m_xGotoInitial.m_uParameter = KX_MENUPAGE_INITIAL;
    // Two linked actions: close what lies above this page, then go to the initial page.
    // GoAway(false) sends the first, and m_pxNext leads on to the second.
    m_xCloseAbove.m_uType = KX_MENUACTION_CLOSE_ABOVE;
    m_xCloseAbove.m_pxTarget = this;
    m_xCloseAbove.m_pxNext = &m_xGotoInitial;
}

KX_LobbyMenu::~KX_LobbyMenu() = default;

int32_t KX_LobbyMenu::GetMapPicture(uint32_t map) {
    char name[32];
    MapPictureName(map, name, sizeof name);
    return Tavik_Texture_Management::GetIndexFromHashID(Tavik_GetHashID_IgnoreExtension(name));
}

bool KX_LobbyMenu::OnActivate() {
    if (!KX_Game_Core::s_bIsInitialised) {
        // Before a game is running the net player limit follows the split-screen player count;
        // during a game it is left as it was.
        KX_Settings::s_uMaxNetPlayers = KX_Settings::s_uNumberOfLocalPlayers;
    }
    SetupTabs(kLobbyTabs, 4);
    // The titles were read when the tabs were constructed, so they are read again in case the
    // language has changed since.
    for (const KX_MenuPageID tabPage : kLobbyTabs) {
        if (auto* const tab = dynamic_cast<KX_LobbyTab*>(KX_Menus::GetPage(tabPage))) {
            tab->RefreshTitle();
        }
    }
    for (Tavik_MenuElement*& selected : m_apxSelectedElement) {
        selected = nullptr;
    }
    s_xFlags &= ~(kFlagClearTabsBack | kFlagLeaving);
    if (m_pxPrevLayer == nullptr) {
        s_xFlags |= kFlagRootPage;
    } else {
        s_xFlags &= ~kFlagRootPage;
    }
    m_xStartAction = Tavik_MenuAction{};
    m_xStartAction.m_uType = TAVIK_MENUACTION_ITEM_ACTION;
    m_xStartAction.m_uParameter = kItemStart;
    m_xLeaveAction = Tavik_MenuAction{};
    m_xLeaveAction.m_uType = TAVIK_MENUACTION_ITEM_ACTION;
    m_xLeaveAction.m_uParameter = kItemLeave;
    Platform_OnActivate();
    m_iRequestedTab = 0;
    // With 0 here the first update takes any other live state as new, so a page opened while the
    // lobby is already starting still gets its message box.
    m_iLastLobbyState = 0;

    KX_Lobby* const lobby = Lobby();
    // A lobby already past state 0 is not set up a second time when the page is reopened. A new
    // one is also entered, but not from within a running game.
    if (lobby != nullptr && lobby->GetState() == 0) {
        lobby->Initialise();
        if (!KX_Game_Core::s_bIsInitialised) {
            lobby->EnterLobby();
        }
    }
    if (KX_Game_Core::s_bIsInitialised) {
        KX_Menus::s_bNoUnpauseOrObjectives = true;
    }
    Tavik_Texture_Management::LoadTavikFileUsingResetGroup(kMapPictureFile, kMapPictureResetGroup);
    const bool result = KX_TabbedMenu::OnActivate();
    // Back is the page's own rule (the main tab, or the lobby state 1), never the tabbed page's.
    m_pxBackAction = nullptr;
    return result;
}

bool KX_LobbyMenu::OnDeactivate() {
    const bool result = KX_TabbedMenu::OnDeactivate();
    Platform_OnDeactivate();
    // Releases the pictures loaded in OnActivate; a negative index means the picture is not loaded
    // and is skipped.
    for (uint32_t map = 0; map < kNumMapPictures; ++map) {
        const int32_t picture = GetMapPicture(map);
        if (picture >= 0) {
            Tavik_Texture_Management::DestroyTexture(picture);
        }
    }
    KX_Menus::s_bNoUnpauseOrObjectives = false;
    return result;
}

Tavik_MenuLayer* KX_LobbyMenu::MessageBoxOwner() {
    return m_pxCurrentTabPage != nullptr ? static_cast<Tavik_MenuLayer*>(m_pxCurrentTabPage) : this;
}

void KX_LobbyMenu::GoAway(bool clearTabsThenBack) {
    if (clearTabsThenBack) {
        Tavik_MenuSystem::HandleMessage(&s_xClearTabsThenBack, this);
    } else {
        Tavik_MenuSystem::HandleMessage(&m_xCloseAbove, this);
    }
}

// Update calls this once per change of state, so a box is raised once and not on every update. A
// state not listed here leaves a box that is already up in place; IN_LOBBY takes it down.
void KX_LobbyMenu::OnLobbyStateChanged(int32_t state) {
    switch (state) {
        case KX_Lobby::LOBBY_STATE_JOINED:
            KX_Menus::ShowMessageBox(MessageBoxOwner(), Tavik_LocalisedText::GetString(kJoinedString), nullptr);
            break;
        case KX_Lobby::LOBBY_STATE_IN_LOBBY:
            KX_Menus::HideMessageBox();
            break;
        case KX_Lobby::LOBBY_STATE_STARTING:
            KX_Menus::ShowMessageBox(MessageBoxOwner(), Tavik_LocalisedText::GetString(kStartingString), nullptr);
            break;
        case KX_Lobby::LOBBY_STATE_LEFT:
            KX_Menus::ShowMessageBox(this, Tavik_LocalisedText::GetString(kLeftString), nullptr);
            break;
        default:
            break;
    }
}

bool KX_LobbyMenu::Update() {
    const bool result = KX_TabbedMenu::Update();
    KX_Lobby* const lobby = Lobby();
    if (lobby == nullptr) {
        return result;
    }
    lobby->ValidateState();
    const bool active = m_ePhase == TAVIK_MENULAYER_ACTIVE;
    // The lobby is asked to leave, or is shut down if it is in HOSTING, and its state is then read
    // again. At NONE or HOSTING the page can go; in any other state the flag stays set and the
    // next update asks again. A lobby that drops from IN_LOBBY to HOSTING here therefore closes
    // the page without a Shutdown in that update.
    if ((s_xFlags & kFlagLeaving) != 0) {
        int32_t state = lobby->GetState();
        if (state != KX_Lobby::LOBBY_STATE_NONE && state != KX_Lobby::LOBBY_STATE_HOSTING) {
            lobby->LeaveLobby(kLeaveReason);
        } else if (state == KX_Lobby::LOBBY_STATE_HOSTING) {
            lobby->Shutdown();
        }
        state = lobby->GetState();
        if (state == KX_Lobby::LOBBY_STATE_NONE || state == KX_Lobby::LOBBY_STATE_HOSTING) {
            // Without kFlagClearTabsBack the page goes straight to the initial page, even during a
            // transition.
            if ((s_xFlags & kFlagClearTabsBack) == 0) {
                GoAway(false);
            } else if (active) {
                // While the page transitions the leave waits for it.
                GoAway(true);
            }
        }
    } else if (lobby->GetState() == KX_Lobby::LOBBY_STATE_NONE) {
        // The lobby ended without a leave being asked for on this page. Nothing is stored, so if
        // the page is still in transition the same test simply succeeds on a later update.
        if (active) {
            GoAway((s_xFlags & kFlagRootPage) != 0);
        }
    } else if (lobby->GetState() != m_iLastLobbyState) {
        m_iLastLobbyState = lobby->GetState();
        OnLobbyStateChanged(m_iLastLobbyState);
    }
    Platform_Update();
    return result;
}

bool KX_LobbyMenu::Render() {
    const bool result = KX_TabbedMenu::Render();
    Platform_Render();
    return result;
}

// Unknown actions return true as well, so KX_LobbyTab::DoItemAction reports an action as handled
// whenever it finds this page.
bool KX_LobbyMenu::DoItemAction(uint32_t action) {
    switch (action) {
        case kItemStart:
            KX_Menus::PlayMenuSound(KX_Menus::kSoundClick);
            if (Lobby() != nullptr) {
                Lobby()->StartGame();
            }
            return true;
        case kItemLeave:
            s_xFlags |= kFlagLeaving | kFlagClearTabsBack;
            if (m_iLastLobbyState == KX_Lobby::LOBBY_STATE_ROUND_OVER) {
                KX_Menus::PlayMenuSound(KX_Menus::kSoundBack);
            }
            return true;
        default:
            return true;
    }
}

bool KX_LobbyMenu::HandleControllerInput(int32_t deviceIndex) {
    Platform_HandleControllerInput(deviceIndex);
    Tavik_MenuInputDevice* const device = Tavik_MenuSystem::GetInputDevice(deviceIndex);
    // Back counts as the leave button on the main tab, and on the other tabs while the lobby is in
    // HOSTING. On tab 2 in IN_LOBBY, for instance, it returns false and no leave is asked for.
    if (device != nullptr && device->IsBackKeyDepressed(Tavik_MenuInputDevice::PRESS_PRESSED) &&
        (m_iCurrentTab == 0 || LobbyState() == KX_Lobby::LOBBY_STATE_HOSTING)) {
        DoItemAction(kItemLeave);
        return true;
    }
    return false;
}

bool KX_LobbyMenu::RequestTransitionOut() {
    // The hook can refuse: on false the tabbed page is not asked at all and the page stays.
    if (!Platform_OnTransitionOut()) {
        return false;
    }
    return KX_TabbedMenu::RequestTransitionOut();
}

void KX_LobbyMenu::OnPlayerSelected(uint32_t player, void* userData) { Platform_OnPlayerSelected(player, userData); }
