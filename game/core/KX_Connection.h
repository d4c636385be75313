// The game-flow state machine: every game, a story level on one console or a multiplayer match, creates
// its network, connects, may wait in the lobby, loads the level, joins the server with its local players,
// plays, restarts, rotates to another level, unloads and disconnects through it. It also carries the join
// and termination messages, the reasons a game ends with, the connecting screen and the game's log.
#pragma once

#include "engine/core/Tavik_Base.h"

struct Tavik_Message;
struct Tavik_MessageRefusal;
class KX_Msg_JoinRequest;

enum KX_GAMEFLOW_STATE : int32_t {
    KX_GAMEFLOW_IDLE = 0,
    KX_GAMEFLOW_INITIALISING = 1,
    KX_GAMEFLOW_CONNECTING = 2,
    KX_GAMEFLOW_CONNECTED = 3,
    KX_GAMEFLOW_LOADING = 4,
    KX_GAMEFLOW_JOINING = 5,
    KX_GAMEFLOW_PLAYING = 6,
    KX_GAMEFLOW_RESTARTING = 7,
    KX_GAMEFLOW_ROTATING = 8,
    KX_GAMEFLOW_UNLOADING = 9,
    KX_GAMEFLOW_DISCONNECTING = 10,
};

class KX_Connection {
public:
    // The step within Connecting and Joining.
    enum CONNECTION_STATE : int32_t {
        CONNECTION_START = 0,
        CONNECTION_DONE = 1,
        CONNECTION_WAITING = 2,
        CONNECTION_FAILED = 3,
    };

    // Why a game ends. Codes below 100 are the network's reasons for a disconnection, passed on as they are.
    enum TERMINATION_REASON : int32_t {
        TERMINATION_SERVER_SHUT_DOWN = 2,
        TERMINATION_TIMED_OUT = 11,
        TERMINATION_NONE = 101,
        TERMINATION_LEVEL_LOAD_FAILED = 102,
        TERMINATION_JOIN_NOT_SENT = 103,
        TERMINATION_JOIN_WITHOUT_DATA = 105,
        TERMINATION_WRONG_LEVEL = 106,
        TERMINATION_PLAYER_LEFT = 107,
        TERMINATION_START = 110,
        TERMINATION_ATTRACT_VIDEO = 113,
    };

    // The game-flow messages.
    enum MESSAGE_ID : uint16_t {
        MSG_JOIN_REQUEST = 0x8070,
        MSG_JOIN_RESPONSE = 0x8071,
        MSG_TERMINATION = 0x8072,
        MSG_SAME_LEVEL_RESTART = 0x808D,
    };

    // Engine messages the game flow acts on.
    static constexpr uint16_t kMessagePlayerConnected = 89;
    static constexpr uint16_t kMessagePlayerRemoved = 90;

    // The longest line of the log, in characters.
    static constexpr uint32_t kLogLength = 256;
    // Log flags: a line is made only with one of the three output flags (the game passes 0x2); 0x4 asks
    // for the log file, 0x8 puts the calendar date and time in front of the line.
    static constexpr uint32_t kLogOutputFlags = 0x7;
    static constexpr uint32_t kLogFlagFile = 0x4;
    static constexpr uint32_t kLogFlagTimeStamp = 0x8;
    // Level indices a message may name (story levels and multiplayer maps are numbered from file 01).
    static constexpr uint32_t kNumberOfLevels = 13;

    static void Initialise(bool waitAfterConnecting);
    static bool Update();
    static bool RequestState(KX_GAMEFLOW_STATE state, bool deferred);
    static void UpdateCurrentState();
    static void Shutdown(int32_t reason);
    static bool RotateToLevel(uint32_t levelIndex);
    static bool HandleMessage(Tavik_Message* message);
    static bool IsRunning();
    static bool QuitToLobbyRequested();
    static void RenderConnectingScreen(bool animate);
    static bool ResetPlayersForMultiplayer();

    // The dots that follow the connecting text at a local time in seconds: one more each second, four
    // patterns round.
    static const char16_t* GetConnectingDots(float localTime);

    // The game's log: a UTF-16 format and its arguments. Texts read from files are passed as arguments,
    // never as the format.
    static void Log(uint32_t flags, const char16_t* format, ...);
    // One line for a message (or update entry, or header) the reading layer refused for a number that is
    // not finite; KX_Core installs it when it makes the network.
    static void LogRefusedMessage(const Tavik_MessageRefusal& refusal);
    static void Platform_OutputLog(const char16_t* line);
    // Set by the first line logged with the file flag: the log file has been started afresh.
    static bool s_bLogfileCleared;

    // Console half.
    static bool Platform_SetPlayerName(uint32_t playerIndex, char16_t* buffer, uint32_t capacity);
    static bool Platform_PublishInternetGame();
    static void Platform_UnpublishInternetGame();
    static void Platform_EnterState_Playing();
    static void Platform_EnterState_Disconnecting();

    static KX_GAMEFLOW_STATE s_eGameflowState;
    static KX_GAMEFLOW_STATE s_eGameFlowRequestedState;
    static int32_t s_eConnectionState;
    static int32_t s_iTerminationReason;
    static float s_fConnectionTimer;
    // Seconds since the join request was last tried, while it cannot be sent.
    static float s_fJoinRetryTimer;
    static float s_fTimeToTimeout;
    static bool s_bWaitAfterConnecting;
    static bool s_bLevelLoaded;
    static bool s_bJoinTheGameAccepted;
    static float s_fTimeStamp_JoinTheGame;
    static float s_fTimeStamp_Terminated;

private:
    static void ChangeState(KX_GAMEFLOW_STATE state);
    static void ExitState(KX_GAMEFLOW_STATE state);
    static void EnterState(KX_GAMEFLOW_STATE state);
    static void EnterState_Playing();
    static void EnterState_Disconnecting();
    static void ExecState_Connecting();
    static void ExecState_Loading();
    static void ExecState_Joining();
    static void ExecState_Restarting();
    static void ExecState_Rotating();
    static void EndChecks();
    static void RenderLoadingFrame(bool withConnectingText);

    static bool Client_SendJoinRequest();
    static bool Server_ProcessJoinRequest(Tavik_Message* message);
    // Brings a checked request's players into the level and answers it.
    static bool Server_JoinPlayers(const KX_Msg_JoinRequest& request, uint32_t requester, uint8_t origin);
    // Requests that waited for a removed player's server entity to be deleted: answered once it is gone
    // (every pass of the flow, after the frame's entity work); dropped when the level goes.
    static void Server_ProcessDeferredJoinRequests();
    static void Server_DropDeferredJoinRequests();
    static bool Client_ProcessJoinResponse(Tavik_Message* message);
    static bool Client_ProcessTermination(Tavik_Message* message);
    static void SendTermination(uint32_t destination, uint32_t source, int32_t reason, bool reliable);
    static void SendSameLevelRestart();
};
