// The game's hooks into the message router: which messages a client machine is sent while the lobby
// waits, which a pure client handles while it sits in the front end, and its bots (the game has none).
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_Network.h"
#include "game/core/KX_Core.h"
#include "game/core/KX_Lobby.h"
#include "game/core/KX_Settings.h"

namespace {

// Lobby states in which the players wait for the game to begin.
constexpr int32_t kLobbyWaitingA = 4;
constexpr int32_t kLobbyWaitingB = 7;

bool IsLobbyMessage(uint16_t id) {
    switch (id) {
        case 0x80:
        case 0x8071:
        case 0x8072:
        case 0x8076:
        case 0x8077:
        case 0x8078:
        case 0x807A:
        case 0x8084:
        case 0x8085:
        case 0x8086:
        case 0x8087:
            return true;
        default:
            return false;
    }
}

}  // namespace

bool Tavik_Network::Project_ShouldMessageBeHandledOnClient(const Tavik_Message* message) {
    if (message == nullptr) {
        return false;
    }
    const bool pureClient = s_pfnProject_ServerMessageHandler == nullptr;
    if (!pureClient || KX_Settings::s_eGameType == 0 || !IsExternalNetworkActive() ||
        KX_Core::s_eGameState != KX_Core::GAME_STATE_FRONTEND) {
        return true;
    }
    switch (message->m_usID) {
        case 86:
        case 88:
        case 90:
        case 92:
        case 93:
            return true;
        default:
            return IsLobbyMessage(message->m_usID);
    }
}

bool Tavik_Network::Project_ShouldMessageBeSentToClient(const Tavik_Message* message, uint32_t /*playerGuid*/) {
    if (message == nullptr) {
        return false;
    }
    const KX_Lobby* const lobby = KX_Lobby::Platform_GetLobby();
    const int32_t lobbyState = lobby != nullptr ? lobby->GetState() : 0;
    if (KX_Settings::s_eGameType == 0 || (lobbyState != kLobbyWaitingA && lobbyState != kLobbyWaitingB)) {
        return true;
    }
    return message->m_usID == 88 || message->m_usID == 90 || IsLobbyMessage(message->m_usID);
}

bool Tavik_Network::Project_IsBotConnected(uint32_t /*botGuid*/) { return false; }

bool Tavik_Network::Project_RemoveBot(uint32_t /*botGuid*/) { return false; }
