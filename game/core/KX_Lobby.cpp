/*
 * Runs the multiplayer lobby as a state machine on m_eState that Update advances. The server goes
 * from entering to in the lobby, counts down after StartGame, then sends the start action;
 * StopGame brings it back as round over. A client waits for its GUID, counts as joined until the
 * first status arrives, and from then on HandleStatus steers its state and copies the server's
 * level and rules into the shared settings. Ready flags travel the other way, from SetReady to
 * HandleReady.
 */
#include "game/core/KX_Lobby.h"

#include "engine/core/Tavik_Timers.h"
#include "engine/menu/Tavik_MenuSystem.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/net/Tavik_Network.h"
#include "game/core/KX_Connection.h"
#include "game/core/KX_GameRules.h"
#include "game/core/KX_GameStats.h"
#include "game/core/KX_Game_Core.h"
#include "game/core/KX_MP_Scoring.h"
#include "game/core/KX_MessageSender.h"
#include "game/core/KX_Msg_LobbyReady.h"
#include "game/core/KX_Msg_LobbyStatus.h"
#include "game/core/KX_PlayerInfo.h"
#include "game/core/KX_Settings.h"
#include "game/menus/KX_Menus.h"

namespace {

KX_Lobby g_xLobby;

constexpr uint32_t kLogFlags = 2;

bool IsServer() { return KX_Settings::s_bIsServer; }
bool NetworkExists() { return Tavik_Network::s_pxMessagePool != nullptr; }

// The client's own GUID goes along with the flag because HandleReady takes the player from the
// message's source, not from the payload.
void SendReady(bool ready) {
    KX_Msg_LobbyReady payload;
    payload.m_bReady = ready;
    KX_MessageSender::Send(payload, Tavik_Network::ROUTE_SERVER, Tavik_Network::GetClientID(), true);
}

}  // namespace

KX_Lobby* KX_Lobby::Platform_GetLobby() { return &g_xLobby; }

bool KX_Lobby::Initialise() {
    if (IsServer()) {
        m_eState = LOBBY_STATE_HOSTING;
    } else if (KX_Game_Core::s_bIsInitialised) {
        // A client whose game core is already running is treated as back from a round. Any other
        // client starts at NONE, for which Update returns false.
        m_eState = LOBBY_STATE_ROUND_OVER;
    } else {
        m_eState = LOBBY_STATE_NONE;
    }
    m_fStatusTimer = kStatusInterval;
    return true;
}

void KX_Lobby::EnterLobby() {
    m_eState = LOBBY_STATE_ENTERING;
    if (IsServer()) {
        // The game flow connects and then waits in its Connected state.
        KX_Connection::Initialise(true);
    }
}

void KX_Lobby::LeaveLobby(int32_t terminationReason) {
    KX_Connection::Shutdown(terminationReason);
    m_eState = LOBBY_STATE_LEFT;
}

// The message carries m_eState as it stands, so callers change the state first. A successful send
// restarts the five-second wait, so a status sent on a change puts off the next repeat.
void KX_Lobby::UpdateServerStatus() {
    if (!IsServer() || !NetworkExists()) {
        return;
    }
    KX_Msg_LobbyStatus status;
    status.m_ucLevel = static_cast<uint8_t>(KX_Settings::s_uLevel);
    status.m_ucMaxNetPlayers = static_cast<uint8_t>(KX_Settings::s_uMaxNetPlayers);
    status.m_ucTotalLives = static_cast<uint8_t>(KX_GameRules::s_uTotalLives);
    status.m_ucFriendlyFire = static_cast<uint8_t>(KX_GameRules::s_eFriendlyFire);
    status.m_ucTimeLimit = KX_GameRules::GetCurrentMapTimeLimit();
    status.m_ucLobbyState = static_cast<uint8_t>(m_eState);
    status.m_ucMirrorWorld = KX_GameRules::s_bMPMirrorWorld ? 1 : 0;
    status.m_fTimeTaken = KX_GameStats::s_fTimeTaken;
    // With no message free the status goes out again on the next update.
    if (!KX_MessageSender::Send(status, Tavik_Network::ROUTE_REMOTE_CLIENTS, Tavik_Message::kGuidNone, true)) {
        return;
    }
    m_fStatusTimer = kStatusInterval;
}

void KX_Lobby::SetReady(bool ready) {
    KX_PlayerInfo* const info = KX_MP_Scoring::GetPlayerInfo(Tavik_Network::GetClientID());
    // The local record changes at once, so GetReady can answer without waiting for the server; the
    // server needs no message for its own flag.
    if (info != nullptr) {
        info->SetIsReady(ready);
    }
    if (!IsServer() && NetworkExists()) {
        SendReady(ready);
    }
}

bool KX_Lobby::GetReady() {
    // Outside the two waiting states the answer is false even when the stored flag is set.
    if (m_eState != LOBBY_STATE_IN_LOBBY && m_eState != LOBBY_STATE_ROUND_OVER) {
        return false;
    }
    const KX_PlayerInfo* const info = KX_MP_Scoring::GetPlayerInfo(Tavik_Network::GetClientID());
    return info != nullptr && info->GetIsReady();
}

void KX_Lobby::SendStartAction() {
    KX_Menus::SendMenuAction(
        static_cast<uint32_t>(KX_Game_Core::s_bIsInitialised ? kGameActionStartInGame : kGameActionStartFrontEnd));
}

bool KX_Lobby::Update() {
    if (m_eState == LOBBY_STATE_ENTERING) {
        if (!Tavik_Network::IsWaitingForClientGuid()) {
            m_eState = IsServer() ? LOBBY_STATE_IN_LOBBY : LOBBY_STATE_JOINED;
        }
        return true;
    }
    if (m_eState == LOBBY_STATE_STARTING && IsServer()) {
        // With kStartDelay at 1 second and frames of 0.25, the timer reads 0.75, 0.5, 0.25 and 0,
        // and the fourth update starts the game. Moving to STARTED keeps the action from being
        // sent again.
        m_fStartTimer -= Tavik_Timers::s_fFrameTime;
        if (m_fStartTimer <= 0.0f) {
            m_eState = LOBBY_STATE_STARTED;
            SendStartAction();
        }
    }
    if (m_eState == LOBBY_STATE_ROUND_OVER && !IsServer() && KX_Game_Core::s_bIsInitialised &&
        KX_Game_Core::s_eLevelStatus == KX_Game_Core::kLevelPlaying) {
        // Back in the lobby after a game, a client reopens the lobby page itself.
        const Tavik_MenuLayer* const lobbyPage = KX_Menus::GetPage(kPageLobby);
        // The call below toggles, so it must be skipped while the lobby page is already the
        // current layer, or the next frame could close it again.
        if (lobbyPage == nullptr || !Tavik_MenuSystem::IsCurrentLayer(lobbyPage)) {
            KX_MP_Scoring::s_uLastFinishedLevel = KX_Settings::s_uLevel;
            KX_Game_Core::TogglePauseState(kPageLobby, 0);
        }
    }
    // The status is repeated for other machines only: on one console every change is sent when it
    // happens, and nobody can miss it.
    if (IsServer() && NetworkExists() && Tavik_Network::IsExternalNetworkActive()) {
        m_fStatusTimer -= Tavik_Timers::s_fGameTime;
        if (m_fStatusTimer <= 0.0f) {
            m_fStatusTimer = kStatusInterval;
            UpdateServerStatus();
        }
    }
    KX_MP_Scoring::Update();
    return m_eState != LOBBY_STATE_NONE;
}

void KX_Lobby::StartGame() {
    if (IsServer()) {
        m_eState = LOBBY_STATE_STARTING;
        // Sent after the state change so that clients learn of STARTING, and before the network is
        // marked as not ready for messages.
        UpdateServerStatus();
        Tavik_Network::s_bReadyForMessages = false;
        m_fStartTimer = kStartDelay;
        return;
    }
    m_eState = LOBBY_STATE_STARTED;
    SendStartAction();
}

void KX_Lobby::StopGame() {
    KX_MP_Scoring::EndRound();
    m_eState = LOBBY_STATE_ROUND_OVER;
    UpdateServerStatus();
}

void KX_Lobby::Shutdown() { m_eState = LOBBY_STATE_NONE; }

bool KX_Lobby::HandleMessage(const Tavik_Message* message) {
    if (message == nullptr) {
        return false;
    }
    switch (message->m_usID) {
        case kMsgLobbyStatus:
            return HandleStatus(message);
        case kMsgLobbyReady:
            return HandleReady(message);
        default:
            return false;
    }
}

bool KX_Lobby::HandleStatus(const Tavik_Message* message) {
    KX_Msg_LobbyStatus status;
    // True means the id belongs to the lobby, not that the contents were accepted; an unreadable
    // message changes nothing.
    if (!Tavik_MessageData::Read(*message, status)) {
        return true;
    }
    // A level this game does not have would name a map that is not on the disc and index the rules'
    // tables past their end: such a status is not taken at all.
    if (status.m_ucLevel >= KX_Connection::kNumberOfLevels) {
        KX_Connection::Log(kLogFlags, u"Lobby status names level %u, which does not exist",
                           static_cast<uint32_t>(status.m_ucLevel));
        return true;
    }
    if (m_eState == LOBBY_STATE_JOINED) {
        m_eState = LOBBY_STATE_IN_LOBBY;
    }
    const bool inGame = KX_Game_Core::s_bIsInitialised;
    if (inGame) {
        // Taken over before the level check below, which then judges by the server's state and not
        // by this client's old one.
        m_eState = status.m_ucLobbyState;
    }
    const bool loading = KX_Connection::s_eGameflowState == KX_GAMEFLOW_LOADING ||
                         KX_Connection::s_eGameflowState == KX_GAMEFLOW_JOINING;
    // The level must not change under a game that is starting, running or loading. In a game,
    // status 7 (round over) lets the new level in, while 6 (started) keeps the current one.
    if (m_eState != LOBBY_STATE_STARTING && m_eState != LOBBY_STATE_STARTED && !loading &&
        (status.m_ucLobbyState == LOBBY_STATE_ROUND_OVER || !inGame)) {
        KX_Settings::s_uLevel = status.m_ucLevel;
    }
    KX_Settings::s_uMaxNetPlayers = status.m_ucMaxNetPlayers;
    KX_GameRules::s_uTotalLives = status.m_ucTotalLives;
    KX_GameRules::s_uLivesRemaining_Client = status.m_ucTotalLives;
    KX_GameRules::s_eFriendlyFire = status.m_ucFriendlyFire;
    KX_GameRules::SetTimeLimit(KX_GameRules::GetMapType(status.m_ucLevel), status.m_ucTimeLimit);
    KX_GameStats::SetTimeTakenFromOutside(status.m_fTimeTaken);
    KX_GameRules::s_bMPMirrorWorld = status.m_ucMirrorWorld == 1;
    if (inGame && KX_Game_Core::s_eLevelStatus == KX_Game_Core::kLevelPlaying &&
        status.m_ucLobbyState == LOBBY_STATE_STARTED) {
        Tavik_Timers::s_fGameTimeScale = 1.0f;
    }
    if (status.m_ucLobbyState == LOBBY_STATE_STARTING || status.m_ucLobbyState == LOBBY_STATE_STARTED) {
        // Outside a game, server state 5 or 6 takes a client from 4 to 5. A client already at 6
        // stays there, so a late status cannot send it back to starting.
        if (m_eState != LOBBY_STATE_STARTED) {
            m_eState = LOBBY_STATE_STARTING;
        }
    } else {
        m_eState = inGame ? LOBBY_STATE_ROUND_OVER : LOBBY_STATE_IN_LOBBY;
    }
    return true;
}

bool KX_Lobby::HandleReady(const Tavik_Message* message) {
    KX_Msg_LobbyReady ready;
    if (!Tavik_MessageData::Read(*message, ready)) {
        return true;
    }
    // The flag is the sender's own: a machine may set it only for a player that it brings to the game.
    const uint32_t player = message->m_uSource;
    if (!KX_MP_Scoring::IsPlayerOfSendingMachine(*message, player)) {
        return true;
    }
    KX_PlayerInfo* const info = KX_MP_Scoring::GetPlayerInfo(player);
    // A player without a record is passed over, and the message still counts as handled.
    if (info != nullptr) {
        info->SetIsReady(ready.m_bReady);
    }
    return true;
}
