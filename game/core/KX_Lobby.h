// The multiplayer lobby: whether this machine hosts or joins, whether the players wait, count down or
// play, and each player's ready flag. The server sends its status (level, rules, lobby state) to the
// clients; clients answer with their ready flag. The game flow updates the lobby every frame while it is
// active, and the message handlers pass it the lobby messages.
#pragma once

#include "engine/core/Tavik_Base.h"

struct Tavik_Message;

class KX_Lobby {
public:
    enum KX_LOBBY_STATE : uint32_t {
        LOBBY_STATE_NONE = 0,
        LOBBY_STATE_HOSTING = 1,    // initialised on the server
        LOBBY_STATE_ENTERING = 2,   // waiting until the network has given this client its GUID
        LOBBY_STATE_JOINED = 3,     // joined as a client, waiting for the server's status
        LOBBY_STATE_IN_LOBBY = 4,
        LOBBY_STATE_STARTING = 5,   // the server counts down before the game starts
        LOBBY_STATE_STARTED = 6,
        LOBBY_STATE_ROUND_OVER = 7, // back in the lobby after a game
        LOBBY_STATE_LEFT = 8,
    };

    static constexpr uint16_t kMsgLobbyStatus = 0x8087;
    static constexpr uint16_t kMsgLobbyReady = 0x8088;
    static constexpr float kStatusInterval = 5.0f;
    static constexpr float kStartDelay = 1.0f;
    static constexpr int32_t kPageLobby = 37;
    static constexpr int32_t kGameActionStartFrontEnd = 100;
    static constexpr int32_t kGameActionStartInGame = 113;

    // The lobby object of this console (there is one).
    static KX_Lobby* Platform_GetLobby();

    virtual ~KX_Lobby() = default;
    virtual bool Initialise();
    virtual void EnterLobby();
    virtual void LeaveLobby(int32_t terminationReason);
    virtual void UpdateServerStatus();
    virtual void SetReady(bool ready);
    virtual bool GetReady();
    // True while the state is not 0.
    virtual bool Update();
    virtual void StartGame();
    virtual void StopGame();
    virtual void Shutdown();
    virtual void ValidateState() {}

    // The lobby messages 0x8087 (on a client) and 0x8088 (on the server); false for other ids.
    bool HandleMessage(const Tavik_Message* message);

    int32_t GetState() const { return static_cast<int32_t>(m_eState); }

    uint32_t m_eState = LOBBY_STATE_NONE;
    float m_fStartTimer = 0.0f;
    float m_fStatusTimer = kStatusInterval;

private:
    bool HandleStatus(const Tavik_Message* message);
    bool HandleReady(const Tavik_Message* message);
    // Sends the menus the start request: 113 while the in-game core runs, else 100.
    static void SendStartAction();
};
