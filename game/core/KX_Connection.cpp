/*
 * Runs one game's life as a state machine, from connecting through loading, joining and playing to
 * disconnecting. Update applies a pending request through ChangeState, which runs the old state's
 * exit and the new one's entry, and then takes one step of the current state. Connecting and
 * Joining share a second, smaller machine held in s_eConnectionState, along with its timer and
 * termination reason. HandleMessage feeds in network messages, which mostly act by requesting a
 * state, so teardown waits for the next Update. Shutdown is the common way out, whether the player
 * leaves, the connection fails or the level does not load.
 */
#include "game/core/KX_Connection.h"

#include <cmath>

#include "engine/input/Tavik_Rumble_System.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/menu/Tavik_MenuSystem.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/net/Tavik_Msg_PlayerRemoved.h"
#include "engine/net/Tavik_Network.h"
#include "engine/render/Tavik_Render.h"
#include "engine/render/Tavik_Viewport.h"
#include "engine/sound/Tavik_Phonon_System.h"
#include "engine/sound/Tavik_Sound_System.h"
#include "engine/text/Tavik_Font_System.h"
#include "engine/text/Tavik_LocalisedText.h"
#include "game/core/KX_Core.h"
#include "game/core/KX_GameRules.h"
#include "game/core/KX_GameStats.h"
#include "game/core/KX_Game_Core.h"
#include "game/core/KX_LoadAndSave.h"
#include "game/core/KX_Lobby.h"
#include "game/core/KX_MP_Scoring.h"
#include "game/core/KX_Msg_Termination.h"
#include "game/core/KX_PlayerInfo.h"
#include "game/core/KX_PlayerProfile.h"
#include "game/core/KX_PlayerActors.h"
#include "game/core/KX_PlayerSetupData.h"
#include "game/core/KX_Settings.h"
#include "game/menus/KX_LoadingScreen.h"
#include "game/menus/KX_LobbyMenu.h"
#include "game/menus/KX_Menus.h"
#include "game/weapons/KX_Upgradeable_Object.h"

KX_GAMEFLOW_STATE KX_Connection::s_eGameflowState = KX_GAMEFLOW_IDLE;
// Holds the state wanted next. A deferred request only writes this, and UpdateCurrentState
// compares it with s_eGameflowState on the next pass. When two deferred requests come before that
// pass, the later one wins.
KX_GAMEFLOW_STATE KX_Connection::s_eGameFlowRequestedState = KX_GAMEFLOW_IDLE;
// Sub-step of the Connecting and Joining states, which each put it back to a starting value on
// entry. Shutdown sets it to CONNECTION_FAILED whatever state the game is in.
int32_t KX_Connection::s_eConnectionState = KX_Connection::CONNECTION_START;
// Why the game ended or is ending. While Joining waits it has a second use: a value other than
// TERMINATION_NONE means the last join request could not be sent and is due for a retry.
int32_t KX_Connection::s_iTerminationReason = KX_Connection::TERMINATION_START;
// Seconds spent waiting in Connecting or Joining, restarted from zero by each.
// RenderConnectingScreen also reads it to fade the text in, so a change to how it counts changes
// the fade too.
float KX_Connection::s_fConnectionTimer = 0.0f;
float KX_Connection::s_fJoinRetryTimer = 0.0f;
float KX_Connection::s_fTimeToTimeout = 10.0f;
bool KX_Connection::s_bWaitAfterConnecting = false;
// Tells the Loading state that LoadLevel has succeeded, so that it is not called again on later
// frames. Unloading, Rotating and Disconnecting clear it, since each of them leaves the level
// behind.
bool KX_Connection::s_bLevelLoaded = false;
bool KX_Connection::s_bJoinTheGameAccepted = false;
float KX_Connection::s_fTimeStamp_JoinTheGame = 0.0f;
// Time of the newest termination message accepted, used to drop older ones. It goes back to zero
// when a session is initialised or a level rotated, so messages of the new round are not measured
// against the old one.
float KX_Connection::s_fTimeStamp_Terminated = 0.0f;

namespace {

constexpr uint32_t kLogFlags = 2;
constexpr float kJoinRetryInterval = 2.0f;
constexpr float kLongestCountedFrame = 1.0f;
constexpr uint32_t kGameActionLeavePauseMenus = 108;
constexpr int32_t kLobbyMenuFlagLeftGame = 0x40;
constexpr int32_t kScoreStatusLobby = 0;
constexpr int32_t kScoreStatusEnteredPlay = 2;
constexpr int32_t kStringConnecting = 1011;
constexpr int32_t kStringLoading = 363;

bool IsStoryGame() { return KX_Settings::s_eGameType == 0; }
// Tests for an installed server message handler, whereas other places here read the network's
// s_bServer flag. The two are separate values, so do not swap one for the other without checking
// when each is set.
bool IsServer() { return Tavik_Network::s_pfnProject_ServerMessageHandler != nullptr; }
bool NetworkExists() { return Tavik_Network::s_pxMessagePool != nullptr; }

// The switch has no default, so a newly added state can draw a compiler warning. Idle falls out to
// the null return, which EnterState takes to mean that nothing is logged.
const char16_t* StateLogName(KX_GAMEFLOW_STATE state) {
    switch (state) {
        case KX_GAMEFLOW_INITIALISING: return u"EnterState_Initialising";
        case KX_GAMEFLOW_CONNECTING: return u"EnterState_Connecting";
        case KX_GAMEFLOW_CONNECTED: return u"EnterState_Connected";
        case KX_GAMEFLOW_LOADING: return u"EnterState_Loading";
        case KX_GAMEFLOW_JOINING: return u"EnterState_Joining";
        case KX_GAMEFLOW_PLAYING: return u"EnterState_Playing";
        case KX_GAMEFLOW_RESTARTING: return u"EnterState_Restarting";
        case KX_GAMEFLOW_ROTATING: return u"EnterState_Rotating";
        case KX_GAMEFLOW_UNLOADING: return u"EnterState_Unloading";
        case KX_GAMEFLOW_DISCONNECTING: return u"EnterState_Disconnecting";
        case KX_GAMEFLOW_IDLE: break;
    }
    return nullptr;
}

// Walks the players by index rather than by GUID, and skips an index that has no player info. The
// callers use it on the server only, and only outside story games.
void SetEveryScoreStatus(int32_t status) {
    for (uint32_t index = 0; index < KX_MP_Scoring::GetNumberOfPlayers(); ++index) {
        KX_PlayerInfo* const info = KX_MP_Scoring::GetPlayerInfoByIndex(index);
        if (info != nullptr) {
            info->SetPlayerStatus(status);
        }
    }
}

// The number of levels a message may name.
uint32_t LevelCount() { return KX_Connection::kNumberOfLevels; }

}  // namespace

// ---- Requests and state changes ------------------------------------------------------------------------

void KX_Connection::Initialise(bool waitAfterConnecting) {
    if (s_eGameflowState == KX_GAMEFLOW_CONNECTED) {
        Log(kLogFlags, u"Initialising, skipping to Loading state");
        RequestState(KX_GAMEFLOW_LOADING, true);
        return;
    }
    Log(kLogFlags, u"Initialising");
    KX_Core::ShutdownNetwork();
    s_bWaitAfterConnecting = waitAfterConnecting;
    RequestState(KX_GAMEFLOW_INITIALISING, true);
}

// Takes the state's step before the lobby's, so the lobby sees the state as this frame left it.
// The result is false in Connected as well as in Idle, so a caller that needs to tell them apart
// must ask QuitToLobbyRequested.
bool KX_Connection::Update() {
    UpdateCurrentState();
    KX_Lobby* const lobby = KX_Lobby::Platform_GetLobby();
    if (lobby != nullptr && lobby->GetState() != 0) {
        lobby->Update();
    }
    return IsRunning();
}

// Returns true only when the change has been made before returning. Use the deferred form from
// code that runs in the middle of a state's work, because the immediate form runs the exit and
// entry code inside the call.
bool KX_Connection::RequestState(KX_GAMEFLOW_STATE state, bool deferred) {
    s_eGameFlowRequestedState = state;
    if (deferred) {
        return false;
    }
    ChangeState(state);
    return true;
}

void KX_Connection::ChangeState(KX_GAMEFLOW_STATE state) {
    // The request is brought into line even for an immediate change. If it kept its old value, the
    // next UpdateCurrentState would see a difference and switch straight back.
    s_eGameFlowRequestedState = state;
    if (state == s_eGameflowState) {
        return;
    }
    ExitState(s_eGameflowState);
    // The new state is stored between exit and entry, so entry code that reads s_eGameflowState
    // sees the state being entered. Asking for the current state returns before this point and
    // does not run its exit or entry again.
    s_eGameflowState = state;
    EnterState(state);
}

void KX_Connection::ExitState(KX_GAMEFLOW_STATE state) {
    switch (state) {
        case KX_GAMEFLOW_CONNECTED:
            Tavik_Network::s_bReadyForMessages = false;
            Tavik_Network::ResetPlayerStatus();
            break;
        case KX_GAMEFLOW_PLAYING:
            Log(kLogFlags, u"ExitState_Playing");
            // Readiness is cleared before the buffer is flushed. Leaving it clear also matters
            // later: EnterState_Playing calls StartGame only when it finds the flag false, so a
            // restart that comes back to Playing starts the network game again.
            Tavik_Network::s_bReadyForMessages = false;
            Tavik_Network::FlushBufferedMessages();
            if (!IsStoryGame() && IsServer()) {
                SetEveryScoreStatus(kScoreStatusLobby);
            }
            Tavik_Rumble_System::StopAllRumbling();
            break;
        default:
            break;
    }
}

void KX_Connection::EnterState(KX_GAMEFLOW_STATE state) {
    const char16_t* const logName = StateLogName(state);
    // Playing and Disconnecting are left out because their own entry methods log the same text,
    // which would otherwise appear twice.
    if (logName != nullptr && state != KX_GAMEFLOW_PLAYING && state != KX_GAMEFLOW_DISCONNECTING) {
        Log(kLogFlags, logName);
    }
    switch (state) {
        case KX_GAMEFLOW_IDLE:
            break;
        case KX_GAMEFLOW_INITIALISING:
            s_fTimeStamp_JoinTheGame = 0.0f;
            s_fTimeStamp_Terminated = 0.0f;
            s_fConnectionTimer = 0.0f;
            s_eConnectionState = CONNECTION_START;
            s_iTerminationReason = TERMINATION_NONE;
            s_fTimeToTimeout = 10.0f;
            s_bLevelLoaded = false;
            s_bJoinTheGameAccepted = false;
            Server_DropDeferredJoinRequests();
            KX_Core::InitialiseNetwork();
            break;
        case KX_GAMEFLOW_CONNECTING:
            if (Tavik_Network::s_bServer) {
                // A server has nobody to wait for, but it still passes through CONNECTION_DONE in
                // the next step, because that is where an internet game is published and the
                // following state is chosen.
                s_eConnectionState = CONNECTION_DONE;
            } else {
                s_eConnectionState = CONNECTION_START;
                if (KX_Core::s_eGameState != KX_Core::GAME_STATE_FRONTEND) {
                    KX_LoadingScreen::Initialise(2);
                }
            }
            // Scoring is initialised once per connection here, while NextRound runs at each entry
            // to Loading. Several levels played over one connection therefore count as rounds of
            // the same scoring session.
            KX_MP_Scoring::Initialise();
            break;
        case KX_GAMEFLOW_CONNECTED:
            Tavik_Network::s_bReadyForMessages = true;
            break;
        case KX_GAMEFLOW_LOADING:
            KX_LoadingScreen::Initialise(IsStoryGame() ? 1 : 2);
            KX_GameStats::Initialise();
            KX_MP_Scoring::NextRound();
            break;
        case KX_GAMEFLOW_JOINING:
            s_eConnectionState = CONNECTION_START;
            if (!KX_Game_Core::s_bIsInitialised) {
                KX_Game_Core::Initialise();
            }
            break;
        case KX_GAMEFLOW_PLAYING:
            EnterState_Playing();
            break;
        case KX_GAMEFLOW_RESTARTING:
            break;
        case KX_GAMEFLOW_ROTATING:
            Server_DropDeferredJoinRequests();
            // The game core is shut down on entry, and the level itself is unloaded afterwards in
            // ExecState_Rotating. Unloading keeps the same order, game first and level second, but
            // does both on entry.
            KX_Game_Core::Shutdown();
            break;
        case KX_GAMEFLOW_UNLOADING:
            Server_DropDeferredJoinRequests();
            Tavik_Network::s_bReadyForMessages = false;
            if (KX_Game_Core::s_bIsInitialised) {
                KX_Game_Core::Shutdown();
            }
            KX_Core::UnloadLevel();
            s_bLevelLoaded = false;
            s_fTimeStamp_JoinTheGame = 0.0f;
            break;
        case KX_GAMEFLOW_DISCONNECTING:
            EnterState_Disconnecting();
            break;
    }
}

// Reached after joining and again after every restart that succeeds, so the steps must stand being
// repeated. That is why the loading screen, the statistics log and the network start are each
// checked before they are touched.
void KX_Connection::EnterState_Playing() {
    Log(kLogFlags, u"EnterState_Playing");
    if (KX_Settings::s_bLoadGameAtLevelStart) {
        KX_LoadAndSave::QueueLoad(KX_LoadAndSave::QUEUED_LOAD_CHECKPOINT);
    }
    KX_LoadAndSave::QueueSave(KX_LoadAndSave::kLevelStartSaveMask);
    if (KX_LoadingScreen::IsActive()) {
        KX_LoadingScreen::Shutdown();
    }
    if (!KX_GameStats::IsLogging()) {
        KX_GameStats::StartLogging();
    }
    if (!IsStoryGame()) {
        KX_Upgradeable_Object::Initialise();
        // The server owns the scores and marks all its players as having entered play. A client
        // asks the server for an update instead of setting anything itself.
        if (!IsServer()) {
            KX_MP_Scoring::Client_RequestUpdate();
        } else {
            SetEveryScoreStatus(kScoreStatusEnteredPlay);
        }
    }
    KX_GameRules::s_eGameFailReason = 0;
    if (!Tavik_Network::s_bReadyForMessages) {
        Tavik_Network::StartGame();
    }
    Platform_EnterState_Playing();
}

void KX_Connection::EnterState_Disconnecting() {
    Log(kLogFlags, u"EnterState_Disconnecting");
    Server_DropDeferredJoinRequests();
    // The internet game is withdrawn before ShutdownNetwork, while the server handler and the
    // internet flag still describe the session being ended. Moving this below the shutdown would
    // make the test depend on what the shutdown leaves behind.
    if (IsServer() && Tavik_Network::s_bIsPlayingOnInternet) {
        Platform_UnpublishInternetGame();
    }
    KX_Core::ShutdownNetwork();
    KX_Settings::SetNumberOfLocalPlayers(1);
    KX_MP_Scoring::Shutdown();
    KX_Lobby* const lobby = KX_Lobby::Platform_GetLobby();
    if (lobby != nullptr) {
        lobby->Shutdown();
    }
    s_bLevelLoaded = false;
    KX_LobbyMenu::s_xFlags |= kLobbyMenuFlagLeftGame;
    Platform_EnterState_Disconnecting();
}

// ---- Each state's step ----------------------------------------------------------------------------------

void KX_Connection::UpdateCurrentState() {
    if (s_eGameFlowRequestedState != s_eGameflowState) {
        ChangeState(s_eGameFlowRequestedState);
    }
    switch (s_eGameflowState) {
        case KX_GAMEFLOW_IDLE:
            break;
        case KX_GAMEFLOW_INITIALISING:
            RequestState(KX_GAMEFLOW_CONNECTING, false);
            break;
        case KX_GAMEFLOW_CONNECTING:
            ExecState_Connecting();
            break;
        case KX_GAMEFLOW_CONNECTED:
            EndChecks();
            break;
        case KX_GAMEFLOW_LOADING:
            ExecState_Loading();
            break;
        case KX_GAMEFLOW_JOINING:
            ExecState_Joining();
            break;
        case KX_GAMEFLOW_PLAYING:
            KX_Game_Core::Update();
            KX_MP_Scoring::Update();
            if (KX_Game_Core::s_bRestartRequested) {
                // The change is immediate, so EndChecks below may already run with Restarting as
                // the current state. If the player has also asked to leave, Shutdown then requests
                // Unloading, and that replaces the restart on the next Update.
                RequestState(KX_GAMEFLOW_RESTARTING, false);
            }
            EndChecks();
            break;
        case KX_GAMEFLOW_RESTARTING:
            ExecState_Restarting();
            break;
        case KX_GAMEFLOW_ROTATING:
            ExecState_Rotating();
            break;
        case KX_GAMEFLOW_UNLOADING:
            // A finished story level rests in Connected, from where the next game goes straight to loading.
            if (IsStoryGame() && KX_Game_Core::s_eLevelStatus == 1) {
                RequestState(KX_GAMEFLOW_CONNECTED, false);
            } else {
                RequestState(KX_GAMEFLOW_DISCONNECTING, false);
            }
            break;
        case KX_GAMEFLOW_DISCONNECTING:
            RequestState(KX_GAMEFLOW_IDLE, false);
            break;
    }
    // After the frame's entity work the players removed in it are deleted, so their GUIDs are free again.
    if (IsServer() && s_eGameflowState != KX_GAMEFLOW_IDLE) {
        Server_ProcessDeferredJoinRequests();
    }
}

// Watches for the two ways a game ends from outside its own rules: the player asks to leave, or
// the network is gone or has recorded a reason for disconnecting. Shutdown only defers a request,
// so the caller's state does not change beneath it.
void KX_Connection::EndChecks() {
    if (KX_Game_Core::s_bIsInitialised && KX_Game_Core::s_bExitGameRequested) {
        s_iTerminationReason = TERMINATION_PLAYER_LEFT;
        Shutdown(s_iTerminationReason);
    }
    if (!NetworkExists() || Tavik_Network::s_eReasonForDisconnection != 0) {
        Shutdown(static_cast<int32_t>(Tavik_Network::s_eReasonForDisconnection));
    }
}

void KX_Connection::ExecState_Connecting() {
    Tavik_Network::Update();
    switch (s_eConnectionState) {
        case CONNECTION_START:
            s_eConnectionState = CONNECTION_WAITING;
            s_iTerminationReason = TERMINATION_NONE;
            s_fConnectionTimer = 0.0f;
            break;
        case CONNECTION_WAITING: {
            // A frame that took a second or more (a load, a stall) does not count towards the time-out.
            if (Tavik_Timers::s_fFrameTime < kLongestCountedFrame) {
                s_fConnectionTimer += Tavik_Timers::s_fFrameTime;
            }
            const bool waitingForGuid = Tavik_Network::IsWaitingForClientGuid() && !Tavik_Network::s_bServer;
            // The wait ends when the network has an answer. A failed connection ends it at once,
            // but a good one must also have its GUID if this machine is a client. With the
            // connection okay and the GUID still missing, the test is false and the time-out below
            // goes on counting, so a GUID that does not come ends the wait after s_fTimeToTimeout,
            // 10 seconds by default.
            if (!Tavik_Network::s_bWaitingForConnection && (!Tavik_Network::s_bConnectionOkay || !waitingForGuid)) {
                if (Tavik_Network::s_bConnectionOkay) {
                    Log(kLogFlags, u"Connection made");
                    s_eConnectionState = CONNECTION_DONE;
                } else {
                    s_iTerminationReason = static_cast<int32_t>(Tavik_Network::s_eReasonForDisconnection);
                    s_eConnectionState = CONNECTION_FAILED;
                }
            } else if (s_fConnectionTimer > s_fTimeToTimeout) {
                Log(kLogFlags, u"Connection timed out");
                s_iTerminationReason = TERMINATION_TIMED_OUT;
                s_eConnectionState = CONNECTION_FAILED;
            }
            break;
        }
        case CONNECTION_DONE:
            if (IsServer() && Tavik_Network::s_bExternalNetworkActive && Tavik_Network::s_bIsPlayingOnInternet) {
                Platform_PublishInternetGame();
            }
            if (!IsStoryGame() && !IsServer()) {
                KX_MP_Scoring::Client_RequestUpdate();
            }
            // With s_bWaitAfterConnecting set the game rests in Connected until Initialise is
            // called again, which then goes to Loading. Without it, loading follows directly.
            RequestState(s_bWaitAfterConnecting ? KX_GAMEFLOW_CONNECTED : KX_GAMEFLOW_LOADING, false);
            break;
        case CONNECTION_FAILED:
            Shutdown(s_iTerminationReason);
            break;
        default:
            s_eConnectionState = CONNECTION_START;
            break;
    }
    // Tested after the switch, so the waiting picture is drawn from the first step on, but not on
    // the frame where the wait succeeds or fails. In the front end nothing is drawn here.
    if (KX_Core::s_eGameState != KX_Core::GAME_STATE_FRONTEND && s_eConnectionState == CONNECTION_WAITING) {
        RenderLoadingFrame(true);
    }
    Tavik_Network::EndOfFrameUpdate();
}

void KX_Connection::RenderLoadingFrame(bool withConnectingText) {
    Tavik_Render::BeginFrame();
    KX_LoadingScreen::Render();
    if (withConnectingText) {
        // The menus' own font and scale: the loading screen may have left another font current.
        Tavik_Font_System::SetFont(KX_Menus::GetFontHandle(KX_FONT_MAIN));
        Tavik_Font_System::PrintLongString(Tavik_LocalisedText::GetString(kStringLoading), nullptr, 0.97f, 0.82f, 1.0f,
                                           KX_Menus::GetFontScale(), 0xFFFFFFFFu, 0x49u);
    }
    Tavik_Render::EndFrame();
}

// Moves through three phases: draw until the screen allows the load, load the level in one
// blocking call, then draw until the screen allows the start. The load and the start may fall in
// the same frame, as the second check follows directly.
void KX_Connection::ExecState_Loading() {
    if (!s_bLevelLoaded && !KX_LoadingScreen::IsReadyToLoadLevel()) {
        RenderLoadingFrame(false);
    } else {
        if (!s_bLevelLoaded) {
            if (KX_Core::LoadLevel()) {
                s_bLevelLoaded = true;
                KX_LoadingScreen::LoadCompleted();
            } else {
                // Not tried again every frame: the screen finishes at once and the game ends below.
                KX_LoadingScreen::LoadFailed();
            }
        }
        if (KX_LoadingScreen::IsReadyToStartLevel()) {
            // A level that did not load whole is never played: the game ends instead.
            if (s_bLevelLoaded) {
                RequestState(KX_GAMEFLOW_JOINING, false);
            } else {
                Shutdown(TERMINATION_LEVEL_LOAD_FAILED);
            }
        } else {
            RenderLoadingFrame(false);
        }
    }
    // Phonons are disabled just for this sound update, which keeps sound running while no game
    // update does. The flag is false afterwards whatever it was before.
    Tavik_Phonon_System::s_bDisablePhonons = true;
    Tavik_Sound_System::Update();
    Tavik_Phonon_System::s_bDisablePhonons = false;
}

void KX_Connection::ExecState_Joining() {
    Tavik_Network::Update();
    switch (s_eConnectionState) {
        case CONNECTION_START:
            s_fConnectionTimer = 0.0f;
            s_fJoinRetryTimer = 0.0f;
            s_eConnectionState = CONNECTION_WAITING;
            s_iTerminationReason = TERMINATION_NONE;
            // Cleared before the request goes out. Clearing it after the send could wipe out an
            // acceptance that had already been handled.
            s_bJoinTheGameAccepted = false;
            if (!Client_SendJoinRequest()) {
                s_iTerminationReason = TERMINATION_JOIN_NOT_SENT;
            }
            break;
        case CONNECTION_WAITING:
            // A frame that took a second or more (a load, a stall) counts neither towards the time-out nor
            // towards the next retry.
            if (Tavik_Timers::s_fFrameTime < kLongestCountedFrame) {
                s_fConnectionTimer += Tavik_Timers::s_fFrameTime;
                s_fJoinRetryTimer += Tavik_Timers::s_fFrameTime;
            }
            // Acceptance is checked before the time-out, so an answer that arrives on the last
            // frame still counts. The move to Playing comes one step later, through
            // CONNECTION_DONE.
            if (s_bJoinTheGameAccepted) {
                s_iTerminationReason = TERMINATION_NONE;
                s_eConnectionState = CONNECTION_DONE;
            } else if (s_fConnectionTimer > s_fTimeToTimeout) {
                // The whole wait is bounded, retries included: a request that can never be sent must not
                // keep the game waiting for ever.
                Log(kLogFlags, u"Join timed out");
                s_eConnectionState = CONNECTION_FAILED;
                s_iTerminationReason = TERMINATION_TIMED_OUT;
            } else if (s_iTerminationReason != TERMINATION_NONE) {
                // The request could not be sent: try again every two seconds.
                if (s_fJoinRetryTimer >= kJoinRetryInterval) {
                    s_fJoinRetryTimer = 0.0f;
                    s_iTerminationReason = TERMINATION_NONE;
                    if (!Client_SendJoinRequest()) {
                        s_iTerminationReason = TERMINATION_JOIN_NOT_SENT;
                    }
                }
            } else if (!IsStoryGame() && Tavik_Network::s_bExternalNetworkActive) {
                Tavik_Render::BeginFrame();
                RenderConnectingScreen(true);
                Tavik_Render::EndFrame();
            }
            break;
        case CONNECTION_DONE:
            RequestState(KX_GAMEFLOW_PLAYING, false);
            break;
        case CONNECTION_FAILED:
            Shutdown(s_iTerminationReason);
            break;
        default:
            s_eConnectionState = CONNECTION_START;
            break;
    }
    Tavik_Network::EndOfFrameUpdate();
}

// Tries three ways back into play, cheapest first. A successful entity file load resumes at once.
// Failing that, if the checkpoint is the level start, its load is queued and play resumes.
// Otherwise the menus are closed and the level is unloaded and loaded again through Rotating.
void KX_Connection::ExecState_Restarting() {
    KX_Game_Core::Restart();
    const bool reloaded = KX_LoadAndSave::Load(KX_LoadAndSave::QUEUED_LOAD_ENTITY_FILE);
    KX_Menus::SendMenuAction(kGameActionLeavePauseMenus);
    if (reloaded) {
        ResetPlayersForMultiplayer();
        RequestState(KX_GAMEFLOW_PLAYING, false);
    } else if (KX_LoadAndSave::s_bCheckPointIsLevelStart) {
        KX_LoadAndSave::QueueLoad(KX_LoadAndSave::QUEUED_LOAD_CHECKPOINT);
        KX_Menus::SendMenuAction(kGameActionLeavePauseMenus);
        ResetPlayersForMultiplayer();
        RequestState(KX_GAMEFLOW_PLAYING, false);
    } else {
        KX_Menus::SendMenuAction(TAVIK_MENUACTION_CLOSE_ALL);
        RequestState(KX_GAMEFLOW_ROTATING, false);
    }
}

// Drops the current level but keeps the connection, so the path back to play is Loading, Joining,
// Playing, without Connecting. Both time stamps are cleared so that messages of the next round are
// not judged by the last one's times.
void KX_Connection::ExecState_Rotating() {
    KX_Core::UnloadLevel();
    Tavik_Network::ResetPlayerStatus();
    s_bLevelLoaded = false;
    s_fTimeStamp_JoinTheGame = 0.0f;
    s_fTimeStamp_Terminated = 0.0f;
    KX_GameRules::Reset();
    RequestState(KX_GAMEFLOW_LOADING, false);
}

// ---- Ending a game ---------------------------------------------------------------------------------------

void KX_Connection::Shutdown(int32_t reason) {
    if (s_eGameflowState == KX_GAMEFLOW_UNLOADING || s_eGameflowState == KX_GAMEFLOW_DISCONNECTING ||
        s_eGameFlowRequestedState == KX_GAMEFLOW_DISCONNECTING) {
        return;
    }
    Log(kLogFlags, u"Shutting down");
    if (Tavik_Network::s_bServer && Tavik_Network::s_bExternalNetworkActive) {
        // Sent without the reliable flag, and before the state changes, while the network is still
        // up to carry it.
        SendTermination(Tavik_Network::ROUTE_REMOTE_CLIENTS, 0, TERMINATION_SERVER_SHUT_DOWN, false);
    }
    s_eConnectionState = CONNECTION_FAILED;
    s_iTerminationReason = reason;
    switch (s_eGameflowState) {
        // These states come before a level is loaded, so there is nothing to unload and they go
        // straight to Disconnecting. Later states pass through Unloading, which shuts down the
        // game core and the level first.
        case KX_GAMEFLOW_INITIALISING:
        case KX_GAMEFLOW_CONNECTING:
        case KX_GAMEFLOW_CONNECTED:
            RequestState(KX_GAMEFLOW_DISCONNECTING, true);
            break;
        default:
            RequestState(KX_GAMEFLOW_UNLOADING, true);
            break;
    }
}

// Returns true only when the requested level is the one last finished. That case needs no reload:
// the server fades out into a restart and tells its clients. A different level is stored and
// Rotating requested, and the result is false, just as it is for an index out of range, so false
// alone does not say whether a rotation will follow.
bool KX_Connection::RotateToLevel(uint32_t levelIndex) {
    // An index past the last level would name a file that is not on the disc.
    if (levelIndex >= LevelCount()) {
        return false;
    }
    if (levelIndex != KX_MP_Scoring::s_uLastFinishedLevel) {
        KX_Settings::s_uLevel = levelIndex;
        RequestState(KX_GAMEFLOW_ROTATING, true);
        return false;
    }
    if (Tavik_Network::s_bServer) {
        KX_Game_Core::StartFade(KX_FADE_OUT, KX_FADE_ACTION_RESTART);
        SendSameLevelRestart();
    }
    return true;
}

bool KX_Connection::IsRunning() {
    return s_eGameflowState != KX_GAMEFLOW_IDLE && s_eGameflowState != KX_GAMEFLOW_CONNECTED;
}

// True exactly in Connected. IsRunning is already false there, and it is the second half of the
// test that separates Connected from Idle.
bool KX_Connection::QuitToLobbyRequested() { return !IsRunning() && s_eGameflowState == KX_GAMEFLOW_CONNECTED; }

bool KX_Connection::ResetPlayersForMultiplayer() {
    if (!IsStoryGame()) {
        KX_PlayerActors::MakeAllPlayersDeadForMultiplayer(IsServer());
    }
    Tavik_Rumble_System::StopAllRumbling();
    return true;
}

// ---- Messages -----------------------------------------------------------------------------------------------

void KX_Connection::SendTermination(uint32_t destination, uint32_t source, int32_t reason, bool reliable) {
    Tavik_Message* const message =
        Tavik_Network::CreateMessage(MSG_TERMINATION, KX_Msg_Termination::kDataSize, 0, nullptr);
    if (message == nullptr) {
        return;
    }
    KX_Msg_Termination termination;
    termination.m_ucReason = static_cast<uint8_t>(reason);
    termination.m_ucLevel = static_cast<uint8_t>(KX_Settings::s_uLevel);
    Tavik_MessageData::Write(termination, *message);
    message->m_uDestination = destination;
    message->m_uSource = source;
    if (reliable) {
        message->m_uFlags |= Tavik_Message::kFlagReliable;
    }
    Log(kLogFlags, u"Sending termination message to %d from %d, reason %d", static_cast<int>(destination),
        static_cast<int>(source), static_cast<int>(reason));
    Tavik_Network::Send(message, true, true);
}

void KX_Connection::SendSameLevelRestart() {
    Tavik_Message* const message = Tavik_Network::CreateMessage(MSG_SAME_LEVEL_RESTART, 0, 0, nullptr);
    if (message == nullptr) {
        return;
    }
    message->m_uDestination = Tavik_Network::ROUTE_REMOTE_CLIENTS;
    message->m_uSource = 0;
    message->m_uFlags |= Tavik_Message::kFlagReliable;
    Tavik_Network::Send(message, true, true);
}

// Acts on a termination by ending the game, except for TERMINATION_WRONG_LEVEL, which keeps the
// connection and moves to the level named in the message. Returns false for a message it ignores,
// either because it is older than the last one or because disconnecting has already begun.
bool KX_Connection::Client_ProcessTermination(Tavik_Message* message) {
    // A message with the same time as the last one still passes; only a strictly older one is
    // dropped. The stamp is updated before the state check, so a message ignored while
    // disconnecting still counts as the newest.
    if (message->m_fTime < s_fTimeStamp_Terminated) {
        return false;
    }
    s_fTimeStamp_Terminated = message->m_fTime;
    if (s_eGameflowState == KX_GAMEFLOW_DISCONNECTING || s_eGameFlowRequestedState == KX_GAMEFLOW_DISCONNECTING) {
        return false;
    }
    // A message without its two bytes carries no reason at all.
    KX_Msg_Termination termination;
    const int32_t reason = Tavik_MessageData::Read(*message, termination)
                               ? static_cast<int32_t>(termination.m_ucReason)
                               : static_cast<int32_t>(TERMINATION_NONE);
    Log(kLogFlags, u"Received termination msg (reason %d)", static_cast<int>(reason));
    if (reason != TERMINATION_WRONG_LEVEL) {
        Shutdown(reason);
        return true;
    }
    const uint32_t serverLevel = termination.m_ucLevel;
    // The server's level is used only when it names a level this game has.
    if (serverLevel >= LevelCount()) {
        Log(kLogFlags, u"Termination names level %d, which does not exist", static_cast<int>(serverLevel));
        return true;
    }
    // A level other than the last finished one is loaded through Rotating. When it is the same
    // level, only a machine with the server handler acts, by fading into a restart; a plain client
    // changes nothing here.
    if (serverLevel != KX_MP_Scoring::s_uLastFinishedLevel) {
        KX_Settings::s_uLevel = serverLevel;
        RequestState(KX_GAMEFLOW_ROTATING, true);
    } else if (IsServer()) {
        KX_Game_Core::StartFade(KX_FADE_OUT, KX_FADE_ACTION_RESTART);
        SendSameLevelRestart();
    }
    return true;
}

// Returns true when the message belongs to this class and false when its ID is not known here. A
// removal message that cannot be read still counts as handled, since its ID has been recognised.
bool KX_Connection::HandleMessage(Tavik_Message* message) {
    if (message == nullptr) {
        return false;
    }
    switch (message->m_usID) {
        case kMessagePlayerConnected:
            Log(kLogFlags, u"Player connected");
            if (Tavik_Network::IsExternalNetworkActive()) {
                KX_Lobby* const lobby = KX_Lobby::Platform_GetLobby();
                if (lobby != nullptr) {
                    lobby->UpdateServerStatus();
                }
            }
            return true;
        case kMessagePlayerRemoved: {
            Tavik_Msg_PlayerRemoved removed;
            if (!Tavik_MessageData::Read(*message, removed)) {
                return true;
            }
            const uint32_t guid = removed.m_uGuid;
            const uint32_t reason = removed.m_uReason;
            Log(kLogFlags, u"Player disconnected: %d (reason: %d)", static_cast<int>(guid), static_cast<int>(reason));
            // The player's score entry is removed before the message to that GUID goes out. The
            // check lets a player without an entry, such as one who left before being added, skip
            // the scoring step.
            if (KX_MP_Scoring::GetPlayerInfo(guid) != nullptr) {
                KX_MP_Scoring::Server_RemovePlayer(guid);
            }
            Tavik_Message* const destroy = Tavik_Network::CreateMessage(2, 0, 0, nullptr);
            if (destroy != nullptr) {
                destroy->m_uDestination = guid;
                destroy->m_uSource = 0;
                Tavik_Network::Send(destroy, true, true);
            }
            return true;
        }
        case MSG_JOIN_REQUEST:
            return Server_ProcessJoinRequest(message);
        case MSG_JOIN_RESPONSE:
            return Client_ProcessJoinResponse(message);
        case MSG_TERMINATION:
            return Client_ProcessTermination(message);
        default:
            return false;
    }
}

// ---- The connecting screen ---------------------------------------------------------------------------------

const char16_t* KX_Connection::GetConnectingDots(float localTime) {
    static const char16_t* const kDots[4] = {u"   ", u".  ", u".. ", u"..."};
    // Rounds to the nearest whole second, and the double remainder keeps the index between 0 and 3
    // even for negative times. A time of 2.6 gives 3 and three dots, 4.2 gives 4 and so index 0,
    // and -1.0 gives -1, which becomes 3.
    const int64_t rounded = static_cast<int64_t>(std::floor(localTime + 0.5f));
    return kDots[static_cast<uint32_t>(((rounded % 4) + 4) % 4)];
}

// Draws inside a frame the caller has already begun and must end. Without animate only the black
// background is drawn.
void KX_Connection::RenderConnectingScreen(bool animate) {
    KX_Menus::RenderTile(nullptr, 0xFF000000u, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, false, false, nullptr);
    if (!animate) {
        return;
    }
    float opacity = 1.0f;
    // While joining, the text fades in over the first counted second. At 0.5 seconds the alpha is
    // 127.5, rounded to 128, which makes the colour 0x80CCCCCC.
    if (s_eGameflowState == KX_GAMEFLOW_JOINING && s_fConnectionTimer < 1.0f) {
        opacity = s_fConnectionTimer;
    }
    const uint32_t alpha = static_cast<uint32_t>(std::lround(opacity * 255.0f)) & 0xFFu;
    const uint32_t colour = (alpha << 24) | 0xCCCCCCu;
    const char16_t* const text = Tavik_LocalisedText::GetString(kStringConnecting);
    const float fontScale = KX_Menus::GetFontScale();
    Tavik_Font_System::SetFont(KX_Menus::GetFontHandle(KX_FONT_MAIN));
    Tavik_Font_System::PrintLongString(text, nullptr, 0.5f, 0.5f, 1.0f, fontScale, colour, 0x45u);
    const float width = text != nullptr ? Tavik_Font_System::GetWidthOfString(text, fontScale) : 0.0f;
    // Turns the pixel width into a fraction of the screen, with 1 standing in for an unset
    // viewport width to avoid dividing by zero. The dots are printed separately, half the text's
    // width right of the middle, so the text does not shift as they change: a text 200 wide on a
    // viewport of 1000 puts them at 0.6.
    const float viewportWidth = Tavik_Viewport::Width > 0 ? static_cast<float>(Tavik_Viewport::Width) : 1.0f;
    Tavik_Font_System::PrintLongString(GetConnectingDots(Tavik_Timers::s_fLocalUnscaledTime), nullptr,
                                       0.5f + 0.5f * width / viewportWidth, 0.5f, 1.0f, fontScale, colour, 0x43u);
}
