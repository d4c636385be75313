// Joining a game: the client's join request, the server's handling of it (which brings the requesting
// machine's players into the level) and the client's handling of the server's answer.
#include "game/core/KX_Connection.h"

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_Network.h"
#include "game/core/KX_GameRules.h"
#include "game/core/KX_Lobby.h"
#include "game/core/KX_MP_Scoring.h"
#include "game/core/KX_Msg_JoinRequest.h"
#include "game/core/KX_PlayerActors.h"
#include "game/core/KX_PlayerInfo.h"
#include "game/core/KX_Settings.h"

namespace {

constexpr uint32_t kLogFlags = 2;
constexpr uint32_t kGuidNone = Tavik_Message::kGuidNone;
// The multiplayer choice a join record carries when neither the score table nor a profile knows one.
constexpr uint8_t kDefaultCharacter = 0;
constexpr uint8_t kDefaultUnderslungType = 3;

bool IsStoryGame() { return KX_Settings::s_eGameType == 0; }
bool IsServer() { return Tavik_Network::s_pfnProject_ServerMessageHandler != nullptr; }

}  // namespace

bool KX_Connection::Client_SendJoinRequest() {
    KX_Msg_JoinRequest request;
    request.m_uPlayerCount = KX_Settings::s_uNumberOfLocalPlayers;
    if (request.m_uPlayerCount > KX_Settings::kMaxLocalPlayers) {
        request.m_uPlayerCount = KX_Settings::kMaxLocalPlayers;
    }
    request.m_ucLevel = static_cast<uint8_t>(KX_Settings::s_uLevel);
    Tavik_Message* const message = Tavik_Network::CreateMessage(MSG_JOIN_REQUEST, request.GetSize(), 0, nullptr);
    if (message == nullptr) {
        return false;
    }
    s_bJoinTheGameAccepted = false;
    Log(kLogFlags, u"Sending join request");
    uint32_t firstGuid = kGuidNone;
    for (uint32_t index = 0; index < request.m_uPlayerCount; ++index) {
        KX_Msg_JoinRequest::Player& player = request.m_axPlayers[index];
        uint32_t guid = kGuidNone;
        float health = 0.0f;
        KX_PlayerActors::GetLocalPlayer(index, guid, health);
        if (index == 0) {
            firstGuid = guid;
        }
        // A player without an actor sends its GUID and zeros.
        player.m_uGuid = guid;
        if (guid == kGuidNone) {
            continue;
        }
        Platform_SetPlayerName(index, player.m_acName, KX_Msg_JoinRequest::kNameLength);
        player.m_acName[KX_Msg_JoinRequest::kNameLength - 1] = 0;
        player.m_ucCharacter = kDefaultCharacter;
        player.m_ucUnderslungType = kDefaultUnderslungType;
        if (!IsStoryGame()) {
            const KX_PlayerInfo* const info = KX_MP_Scoring::GetPlayerInfo(guid);
            if (info != nullptr) {
                player.m_ucCharacter = static_cast<uint8_t>(info->m_eCharacter);
                player.m_ucUnderslungType = static_cast<uint8_t>(info->m_eUnderslungType);
            }
        }
        player.m_fHealth = health;
    }
    Tavik_DataWriter writer(message->m_pData, message->m_uSize);
    request.Write(writer);
    message->m_uSource = firstGuid;
    message->m_uDestination = Tavik_Network::ROUTE_SERVER;
    message->m_uFlags |= Tavik_Message::kFlagReliable;
    Tavik_Network::Send(message, true, true);
    return true;
}

bool KX_Connection::Server_ProcessJoinRequest(Tavik_Message* message) {
    const uint32_t requester = message->m_uSource;
    KX_Msg_JoinRequest request;
    Tavik_DataReader reader(message->m_pData, message->m_uSize);
    if (!request.Read(reader)) {
        Log(kLogFlags, u"Join request of %d bytes is malformed", static_cast<int>(message->m_uSize));
        SendTermination(Tavik_Network::ROUTE_OWNER_ONLY, requester, TERMINATION_JOIN_WITHOUT_DATA, true);
        return true;
    }
    if (request.m_ucLevel != KX_Settings::s_uLevel) {
        Log(kLogFlags, u"Client loaded level %d but server is running level %d", static_cast<int>(request.m_ucLevel),
            static_cast<int>(KX_Settings::s_uLevel));
        SendTermination(Tavik_Network::ROUTE_OWNER_ONLY, requester, TERMINATION_WRONG_LEVEL, true);
        return true;
    }
    // The machine that sent the request: its own code when the message never left this console.
    const int32_t requestingMachine = Tavik_Network::GetMachineForPlayer(requester, false);
    const bool requestIsLocal = message->m_uOrigin == Tavik_Message::ORIGIN_LOCAL;
    for (uint32_t index = 0; index < request.m_uPlayerCount; ++index) {
        const KX_Msg_JoinRequest::Player& player = request.m_axPlayers[index];
        const uint32_t guid = player.m_uGuid;
        Log(kLogFlags, u"Join request from %s (%d)", player.m_acName, static_cast<int>(guid));
        // A machine may only bring its own players: a GUID of another machine (or of none) would hand the
        // sender someone else's player.
        const int32_t playerMachine = Tavik_Network::GetMachineForPlayer(guid, false);
        if (guid == kGuidNone || playerMachine < 0 || playerMachine != requestingMachine ||
            (requestIsLocal && playerMachine != 0) ||
            (message->m_uOrigin == Tavik_Message::ORIGIN_CLIENT_MACHINE && playerMachine == 0)) {
            Log(kLogFlags, u"Join request for player %d refused: not a player of the sending machine",
                static_cast<int>(guid));
            continue;
        }
        const float maximumHealth = KX_PlayerActors::GetMaximumHealth();
        float health = player.m_fHealth;
        // Health the server never gave is clamped into what a player can have.
        if (!(health <= maximumHealth)) {
            health = maximumHealth;
        } else if (health < 0.0f) {
            health = 0.0f;
        }
        const int32_t mpCharacter = player.m_ucCharacter;
        const int32_t underslungType = player.m_ucUnderslungType;
        KX_PlayerActors::JoinServerPlayer(guid, health, mpCharacter, !IsStoryGame());
        if (!IsStoryGame()) {
            KX_PlayerInfo* info = KX_MP_Scoring::GetPlayerInfo(guid);
            if (info == nullptr) {
                KX_MP_Scoring::Server_AddPlayer(guid, player.m_acName, nullptr);
                info = KX_MP_Scoring::GetPlayerInfo(guid);
            } else {
                info->SetPlayerName(player.m_acName);
            }
            if (info != nullptr) {
                info->SetCharacter(mpCharacter, underslungType);
            }
            KX_Lobby* const lobby = KX_Lobby::Platform_GetLobby();
            if (lobby != nullptr && lobby->GetState() != 0) {
                lobby->UpdateServerStatus();
            }
        }
    }
    Tavik_Message* const response =
        Tavik_Network::CreateMessage(MSG_JOIN_RESPONSE, IsStoryGame() ? 0u : 1u, 0, nullptr);
    if (response == nullptr) {
        return false;
    }
    if (!IsStoryGame()) {
        response->m_pData[0] = KX_GameRules::s_bMPMirrorWorld ? 1 : 0;
    }
    response->m_uDestination = Tavik_Network::ROUTE_OWNER_ONLY;
    response->m_uSource = requester;
    response->m_uFlags |= Tavik_Message::kFlagReliable;
    Log(kLogFlags, u"Sending join response");
    Tavik_Network::Send(response, true, true);
    return true;
}

bool KX_Connection::Client_ProcessJoinResponse(Tavik_Message* message) {
    Log(kLogFlags, u"Received join response");
    if (message->m_fTime < s_fTimeStamp_JoinTheGame) {
        return false;
    }
    s_fTimeStamp_JoinTheGame = message->m_fTime;
    if (!IsServer()) {
        Tavik_Timers::UpdateServerAbsoluteTime(message->m_fTime, 0.0f, true);
        Tavik_Timers::NeedToResyncServerAbsoluteTime();
    }
    if (!IsStoryGame() && message->HasData(1)) {
        if (message->m_pData[0] == 1) {
            KX_GameRules::s_bMPMirrorWorld = true;
        } else if (message->m_pData[0] == 0) {
            KX_GameRules::s_bMPMirrorWorld = false;
        }
    }
    s_bJoinTheGameAccepted = true;
    return true;
}
