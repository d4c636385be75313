// The multiplayer lobby: the server's status, the players' ready flags, the countdown to the game.
// Not built yet: a shell with its real name, so the game flow and the message handlers run.
#pragma once

#include "engine/core/Tavik_Base.h"

struct Tavik_Message;

class KX_Lobby {
public:
    // The lobby object of this console (there is one).
    static KX_Lobby* Platform_GetLobby();

    void Update();
    void Shutdown();
    bool HandleMessage(const Tavik_Message* message);
    void UpdateServerStatus();
    int32_t GetState() const { return m_eState; }

    int32_t m_eState = 0;
};
