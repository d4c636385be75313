#include "game/core/KX_Lobby.h"

namespace {
KX_Lobby g_xLobby;
}  // namespace

KX_Lobby* KX_Lobby::Platform_GetLobby() { return &g_xLobby; }

void KX_Lobby::Update() {}
void KX_Lobby::Shutdown() { m_eState = 0; }
bool KX_Lobby::HandleMessage(const Tavik_Message* /*message*/) { return false; }
void KX_Lobby::UpdateServerStatus() {}
