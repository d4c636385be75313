/*
 * Builds the pause page's rows afresh on each activation and carries out the choices that need a
 * confirmation. A confirmed row calls HandleConfirmItemSelection, which notes the choice in
 * s_uConfirmMenuItem and opens the confirm page; StaticAcceptSetting later reads that value and
 * acts on it. The row array belongs to this class and is only lent to the base, so it is withdrawn
 * on deactivation and before it is freed. The rows depend on the game type, on who paused, on
 * hosting and on the checkpoint.
 */
#include "game/menus/KX_PauseMenu.h"

#include <new>

#include "engine/menu/Tavik_MenuInputDevice.h"
#include "engine/menu/Tavik_MenuSystem.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_Network.h"
#include "engine/text/Tavik_LocalisedText.h"
#include "game/core/KX_Connection.h"
#include "game/core/KX_GameRules.h"
#include "game/core/KX_Game_Core.h"
#include "game/core/KX_LoadAndSave.h"
#include "game/core/KX_PlayerProfile.h"
#include "game/core/KX_Settings.h"
#include "game/menus/KX_ConfirmMenu.h"
#include "game/menus/KX_InGameMenus_System.h"
#include "game/menus/KX_Menus.h"

namespace {

constexpr int32_t kStoryGame = 0;
constexpr int32_t kMultiplayerGame = 1;
// A pauser that is nobody's (a controller went missing, a game-over page).
constexpr uint32_t kNoPauser = 999;
// The server's routing code and the source of messages that come from no entity.
constexpr uint32_t kToServer = 0;
constexpr uint32_t kNoSource = 999;
// The run log's flags (the same as the menu driver's own lines).
constexpr uint32_t kLogFlags = 14;

bool IsMultiplayer() { return KX_Settings::s_eGameType == kMultiplayerGame; }

KX_MenuOption Option(int32_t label, const Tavik_MenuAction& action) {
    KX_MenuOption option;
    option.m_iStringId = label;
    option.m_xAction = action;
    return option;
}

// The kind travels as the action's parameter and arrives as the second argument of
// HandleConfirmItemSelection.
KX_MenuOption ConfirmedOption(int32_t label, uint32_t kind) {
    return Option(label, Tavik_MenuAction{.m_uType = TAVIK_MENUACTION_CALL_LAYER_FUNCTION,
                                          .m_pfnLayerFunction = &KX_PauseMenu::HandleConfirmItemSelection,
                                          .m_uParameter = kind});
}

KX_MenuOption PageOption(int32_t label, uint32_t page) {
    return Option(label, Tavik_MenuAction{.m_uType = KX_MENUACTION_GOTO_PAGE, .m_uParameter = page});
}

}  // namespace

uint32_t KX_PauseMenu::s_uConfirmMenuItem = KX_PauseMenu::CONFIRM_NONE;

KX_PauseMenu::KX_PauseMenu()
    : KX_StdMenu(KX_MENUPAGE_PAUSE, nullptr, 0, kTitleString, kFlags, kMaxVisibleRows) {
    // Room for the page's own rows plus the most that the platform may insert. If the allocation
    // fails the capacity becomes 0, and OnActivate's add then drops each row instead of writing
    // through null.
    m_uOptionCapacity = kMaxOptions + Platform_GetMaxExtraPauseMenuItems();
    m_paxPauseOptions = new (std::nothrow) KX_MenuOption[m_uOptionCapacity];
    if (m_paxPauseOptions == nullptr) {
        m_uOptionCapacity = 0;
    }
    m_pxBackAction = &g_xReturnToGame;
}

KX_PauseMenu::~KX_PauseMenu() {
    // The base must let go of the rows before the array under them is freed.
    SetOptions(nullptr, 0);
    delete[] m_paxPauseOptions;
}

const char16_t* KX_PauseMenu::Platform_GetScoresItemName() { return Tavik_LocalisedText::GetString(kScoresString); }

int32_t KX_PauseMenu::GetConfirmTextId(uint32_t kind) {
    switch (kind) {
        case CONFIRM_RESTART_LEVEL:
            return IsMultiplayer() ? 898 : 890;
        case CONFIRM_RESTART_CHECKPOINT:
            return 899;
        case CONFIRM_QUIT:
            // A server and a client get different quit texts, 873 and 887. An unknown kind gives
            // -1, which HandleConfirmItemSelection turns into a null message.
            if (IsMultiplayer()) {
                return KX_Settings::s_bIsServer ? 873 : 887;
            }
            return 892;
        case CONFIRM_END_GAME:
            return 922;
        default:
            return -1;
    }
}

bool KX_PauseMenu::OnActivate() {
    KX_Menus::s_bNoUnpauseOrObjectives = false;
    SetTitle(Tavik_Network::s_bExternalNetworkActive ? -1 : kTitleString);
    s_uConfirmMenuItem = CONFIRM_NONE;

    // Becomes false only in multiplayer with several local players, when the pauser is neither
    // this client nor nobody. With client 5 and pauser 7 the rows are return, scores, options and
    // the platform's own; restart, end game and quit are left out.
    bool localPauser = true;
    if (IsMultiplayer() && KX_Settings::s_uNumberOfLocalPlayers > 1) {
        localPauser = KX_Game_Core::s_uPauser == Tavik_Network::GetClientID() || KX_Game_Core::s_uPauser == kNoPauser;
    }
    const bool hosting = IsMultiplayer() && Tavik_Network::s_pfnProject_ServerMessageHandler != nullptr;

    uint32_t count = 0;
    auto add = [this, &count](const KX_MenuOption& option) {
        if (count < m_uOptionCapacity) {
            m_paxPauseOptions[count++] = option;
        }
    };
    if (IsMultiplayer()) {
        add(Option(kReturnString, g_xReturnToGame));
        KX_MenuOption scores = PageOption(0, KX_MENUPAGE_MP_SCORES);
        scores.m_pwszText = Platform_GetScoresItemName();
        scores.m_iStringId = kScoresString;
        add(scores);
        if (hosting && localPauser) {
            add(ConfirmedOption(kRestartLevelString, CONFIRM_RESTART_LEVEL));
        }
        add(PageOption(kOptionsString, KX_MENUPAGE_OPTIONS));
        // The platform rows do not pass through add. The hook is told the next free index and must
        // return how many rows it wrote, within the maximum it reported to the constructor, or
        // count no longer matches the array.
        count += Platform_InsertAdditionalPauseMenuItems(count);
        if (hosting && localPauser) {
            add(ConfirmedOption(kEndGameString, CONFIRM_END_GAME));
        }
        if (localPauser) {
            add(ConfirmedOption(kQuitString, CONFIRM_QUIT));
        }
    } else {
        add(Option(kReturnString, g_xReturnToGame));
        add(ConfirmedOption(kRestartLevelString, CONFIRM_RESTART_LEVEL));
        // When the checkpoint is the level start, restarting from it would be the same as
        // restarting the level, so the row is left out.
        if (!KX_LoadAndSave::s_bCheckPointIsLevelStart) {
            add(ConfirmedOption(kRestartCheckpointString, CONFIRM_RESTART_CHECKPOINT));
        }
        const KX_PlayerProfile* const profile = KX_Settings::GetPlayerProfile(0);
        // Shown either way; it leads somewhere only when a cheat is there to switch.
        KX_MenuOption cheats = Option(kCheatsString, Tavik_MenuAction{});
        if (profile != nullptr && profile->IsAnyCheatAvailable(true)) {
            cheats = PageOption(kCheatsString, KX_MENUPAGE_CHEATS);
        }
        add(cheats);
        add(PageOption(kOptionsString, KX_MENUPAGE_OPTIONS));
        count += Platform_InsertAdditionalPauseMenuItems(count);
        if (localPauser) {
            add(ConfirmedOption(kQuitString, CONFIRM_QUIT));
        }
    }
    SetOptions(m_paxPauseOptions, count);
    KX_Connection::Log(kLogFlags, u"Pause page: the game is paused (%u options)", count);

    // A selection left on an element that is no longer one of the shown rows would point at nothing.
    const uint32_t shown = count < kMaxVisibleRows ? count : kMaxVisibleRows;
    for (int32_t device = 0; device < TAVIK_MAX_MENU_INPUT_DEVICES; ++device) {
        Tavik_MenuElement* const selected = m_apxSelectedElement[device];
        if (selected == nullptr) {
            continue;
        }
        bool isRow = false;
        for (uint32_t row = 0; row < shown && m_paxButtons != nullptr; ++row) {
            isRow = isRow || selected == &m_paxButtons[row];
        }
        // Without buttons no element can match, so each leftover selection is dropped. The element
        // is told before its pointer is cleared, and all this happens before the base activates
        // with the new rows.
        if (!isRow) {
            selected->OnDeselect(device);
            m_apxSelectedElement[device] = nullptr;
        }
    }
    return KX_StdMenu::OnActivate();
}

bool KX_PauseMenu::OnDeactivate() {
    // This only writes the log line; the resume request itself is left untouched.
    if (KX_Menus::s_uDelayedRequest == KX_Menus::kRequestResume) {
        KX_Connection::Log(kLogFlags, u"Pause page: returning to the game");
    }
    SetOptions(nullptr, 0);
    return KX_StdMenu::OnDeactivate();
}

bool KX_PauseMenu::Update() {
    const bool result = KX_StdMenu::Update();
    if (IsMultiplayer()) {
        // A game-over page of the other players' game must not keep this console in the menus.
        KX_Menus::s_bNoUnpauseOrObjectives = false;
        // Set again after each base update, so in multiplayer a different back action lasts no
        // longer than until the next update.
        m_pxBackAction = &g_xReturnToGame;
    }
    return result;
}

bool KX_PauseMenu::HandleControllerInput(int32_t deviceIndex) {
    Tavik_MenuInputDevice* const device = Tavik_MenuSystem::GetInputDevice(deviceIndex);
    if (device != nullptr && device->IsBackKeyDepressed(Tavik_MenuInputDevice::PRESS_PRESSED)) {
        // Only the sound is added here; the press still goes on to the base, which handles the
        // back action.
        KX_Menus::PlayMenuSound(KX_Menus::kSoundBack, KX_Menus::s_fMenuSoundVolume, 1.0f);
    }
    return KX_StdMenu::HandleControllerInput(deviceIndex);
}

bool KX_PauseMenu::DoItemAction(uint32_t item) { return Platform_DoItemAction(item); }

bool KX_PauseMenu::HandleConfirmItemSelection(Tavik_MenuLayer* layer, uint32_t kind) {
    const int32_t textId = GetConfirmTextId(kind);
    const char16_t* const message = textId >= 0 ? Tavik_LocalisedText::GetString(textId) : nullptr;
    const Tavik_MenuAction noAction{};
    KX_ConfirmMenu::SetData(Tavik_LocalisedText::GetString(kConfirmTitleString), &noAction, false, message, nullptr);
    // The confirm page is handed an empty action, so this value is the only record of what was
    // chosen. It has to be set before that page opens.
    s_uConfirmMenuItem = kind;
    return KX_Menus::SendMenuAction(KX_MENUACTION_GOTO_PAGE, layer, nullptr, KX_MENUPAGE_CONFIRM);
}

bool KX_PauseMenu::StaticAcceptSetting() {
    // Starts out empty and stays so for the choices that act directly, such as the fades. It is
    // still sent at the end, whichever case ran.
    Tavik_MenuAction action{};
    switch (s_uConfirmMenuItem) {
        case CONFIRM_RESTART_LEVEL:
            // On an external network the level is not faded out here: a restart countdown is
            // requested and the player goes back into the game.
            if (IsMultiplayer() && KX_Settings::s_bUseExternalNetwork) {
                KX_GameRules::RequestGameRestartCountdown();
                action = g_xDefinitelyReturnToGame;
            } else {
                KX_Game_Core::StartFade(1, 2);
            }
            break;
        case CONFIRM_RESTART_CHECKPOINT:
            KX_Game_Core::StartFade(1, 3);
            break;
        case CONFIRM_QUIT:
            action.m_uType = KX_MENUACTION_QUIT_TO_FRONTEND;
            break;
        // The braces give the locals their own scope; without them the jump to default would cross
        // their initialisation, which C++ does not allow.
        case CONFIRM_END_GAME: {
            const uint8_t reason = kEndedFromMenuReason;
            Tavik_Message* const message = Tavik_Network::CreateMessage(kGameEndMessage, 1, 0, nullptr);
            // The single payload byte is written only once the message exists and has room for it.
            // Otherwise nothing is sent and the game goes on.
            if (message != nullptr && message->HasData(1)) {
                message->m_pData[0] = reason;
                message->m_uDestination = kToServer;
                message->m_uSource = kNoSource;
                message->m_uFlags |= Tavik_Message::kFlagReliable;
                Tavik_Network::Send(message, true, true);
            }
            break;
        }
        default:
            // Kinds not known here belong to the platform's own rows, which can fill in the action
            // to be sent.
            Platform_StaticAcceptSetting(&action);
            break;
    }
    KX_Menus::s_bNoUnpauseOrObjectives = false;
    return Tavik_MenuSystem::HandleMessage(&action, KX_Menus::GetPage(KX_MENUPAGE_CONFIRM));
}

bool KX_PauseMenu::AcceptSettings() { return StaticAcceptSetting(); }

bool KX_PauseMenu::RejectSettings() {
    // The stored choice is not cleared on a refusal; it stays until the next choice or the page's
    // next activation overwrites it.
    return Tavik_MenuSystem::HandleMessage(&KX_Menus::s_xBackAction, KX_Menus::GetPage(KX_MENUPAGE_CONFIRM));
}

bool KX_PauseMenu::DialogReturn(uint32_t dialogId, uint32_t answer) {
    // Only dialog 0 with a non-zero answer quits. Other answers are reported as handled and change
    // nothing.
    if (dialogId == 0 && answer != 0) {
        return Tavik_MenuSystem::HandleMessage(&g_xQuitGame, this);
    }
    return true;
}
