// Joining a game: the client's join request, the server's handling of it (which brings the requesting
// machine's players into the level) and the client's handling of the server's answer.
#include "game/core/KX_Connection.h"

#include "engine/core/Tavik_Timers.h"
#include "engine/entity/Tavik_Entity_Server.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/net/Tavik_Network.h"
#include "game/core/KX_GameRules.h"
#include "game/core/KX_Lobby.h"
#include "game/core/KX_MP_Scoring.h"
#include "game/core/KX_Msg_JoinRequest.h"
#include "game/core/KX_Msg_JoinResponse.h"
#include "game/core/KX_PlayerActors.h"
#include "game/core/KX_PlayerInfo.h"
#include "game/core/KX_PlayerProfile.h"
#include "game/core/KX_Settings.h"
#include "game/player/KX_ServerActor_Player.h"

namespace {

constexpr uint32_t kLogFlags = 2;
constexpr uint32_t kGuidNone = Tavik_Message::kGuidNone;
// The multiplayer choice a join record carries when neither the score table nor a profile knows one.
constexpr uint8_t kDefaultCharacter = 0;
constexpr uint8_t kDefaultUnderslungType = 3;

bool IsStoryGame() { return KX_Settings::s_eGameType == 0; }
bool IsServer() { return Tavik_Network::s_pfnProject_ServerMessageHandler != nullptr; }

// A join request that names a player whose earlier server player is marked destroyed but not yet deleted
// waits here until the entity system has deleted it. Creating the new player at once would put a second
// server entity under the same GUID into every registry, and deleting the first one later would leave
// the client-update lists pointing at freed memory.
struct DeferredJoin {
    bool m_bUsed = false;
    uint32_t m_uRequester = kGuidNone;
    uint8_t m_ucOrigin = Tavik_Message::ORIGIN_LOCAL;
    KX_Msg_JoinRequest m_xRequest;
};
// One waiting request per machine that can join.
constexpr uint32_t kMaxDeferredJoins = 8;
DeferredJoin g_axDeferredJoins[kMaxDeferredJoins];

bool IsGuidHeldByDestroyedEntity(uint32_t guid) {
    const Tavik_Entity_Server* const holder = Tavik_Entity_Server::s_xList.FindObject(guid, true);
    return holder != nullptr && holder->IsDestroyed();
}

bool MustWait(const KX_Msg_JoinRequest& request) {
    for (uint32_t index = 0; index < request.m_uPlayerCount; ++index) {
        if (IsGuidHeldByDestroyedEntity(request.m_axPlayers[index].m_uGuid)) {
            return true;
        }
    }
    return false;
}

// Keeps the request until its players' GUIDs are free; a newer request from the same machine takes the
// place of the older one. False when every place is taken.
bool Defer(const KX_Msg_JoinRequest& request, uint32_t requester, uint8_t origin) {
    DeferredJoin* place = nullptr;
    for (DeferredJoin& waiting : g_axDeferredJoins) {
        if (waiting.m_bUsed && waiting.m_uRequester == requester && waiting.m_ucOrigin == origin) {
            place = &waiting;
            break;
        }
        if (!waiting.m_bUsed && place == nullptr) {
            place = &waiting;
        }
    }
    if (place == nullptr) {
        return false;
    }
    place->m_bUsed = true;
    place->m_uRequester = requester;
    place->m_ucOrigin = origin;
    place->m_xRequest = request;
    return true;
}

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
            // The score table's choice, else the one stored with the first local player's profile.
            const KX_PlayerInfo* const info = KX_MP_Scoring::GetPlayerInfo(guid);
            const KX_PlayerProfile* const profile = KX_Settings::GetPlayerProfile(0);
            if (info != nullptr) {
                player.m_ucCharacter = static_cast<uint8_t>(info->m_eCharacter);
                player.m_ucUnderslungType = static_cast<uint8_t>(info->m_eUnderslungType);
            } else if (profile != nullptr) {
                player.m_ucCharacter = static_cast<uint8_t>(profile->m_eMPCharacter);
                player.m_ucUnderslungType = static_cast<uint8_t>(profile->m_eMPUnderslungType);
            }
        }
        player.m_fHealth = health;
    }
    Tavik_MessageData::Write(request, *message);
    message->m_uSource = firstGuid;
    message->m_uDestination = Tavik_Network::ROUTE_SERVER;
    message->m_uFlags |= Tavik_Message::kFlagReliable;
    Tavik_Network::Send(message, true, true);
    return true;
}

bool KX_Connection::Server_ProcessJoinRequest(Tavik_Message* message) {
    const uint32_t requester = message->m_uSource;
    KX_Msg_JoinRequest request;
    if (!Tavik_MessageData::Read(*message, request)) {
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
    if (MustWait(request)) {
        if (Defer(request, requester, message->m_uOrigin)) {
            Log(kLogFlags, u"Join request from %d waits for its removed player to go", static_cast<int>(requester));
        } else {
            // The client's join times out and the game ends as when no answer comes.
            Log(kLogFlags, u"Join request from %d dropped: too many waiting", static_cast<int>(requester));
        }
        return true;
    }
    return Server_JoinPlayers(request, requester, message->m_uOrigin);
}

void KX_Connection::Server_ProcessDeferredJoinRequests() {
    for (DeferredJoin& waiting : g_axDeferredJoins) {
        if (!waiting.m_bUsed || MustWait(waiting.m_xRequest)) {
            continue;
        }
        waiting.m_bUsed = false;
        Server_JoinPlayers(waiting.m_xRequest, waiting.m_uRequester, waiting.m_ucOrigin);
    }
}

void KX_Connection::Server_DropDeferredJoinRequests() {
    for (DeferredJoin& waiting : g_axDeferredJoins) {
        waiting.m_bUsed = false;
    }
}

bool KX_Connection::Server_JoinPlayers(const KX_Msg_JoinRequest& request, uint32_t requester, uint8_t origin) {
    // The machine that sent the request: its own code when the message never left this console.
    const int32_t requestingMachine = Tavik_Network::GetMachineForPlayer(requester, false);
    const bool requestIsLocal = origin == Tavik_Message::ORIGIN_LOCAL;
    for (uint32_t index = 0; index < request.m_uPlayerCount; ++index) {
        const KX_Msg_JoinRequest::Player& player = request.m_axPlayers[index];
        const uint32_t guid = player.m_uGuid;
        Log(kLogFlags, u"Join request from %s (%d)", player.m_acName, static_cast<int>(guid));
        // A machine may only bring its own players: a GUID of another machine (or of none) would hand the
        // sender someone else's player.
        const int32_t playerMachine = Tavik_Network::GetMachineForPlayer(guid, false);
        if (guid == kGuidNone || playerMachine < 0 || playerMachine != requestingMachine ||
            (requestIsLocal && playerMachine != 0) ||
            (origin == Tavik_Message::ORIGIN_CLIENT_MACHINE && playerMachine == 0)) {
            Log(kLogFlags, u"Join request for player %d refused: not a player of the sending machine",
                static_cast<int>(guid));
            continue;
        }
        // A GUID that another kind of server entity holds cannot become a player as well.
        if (KX_ServerActor_Player::FindLive(guid) == nullptr &&
            Tavik_Entity_Server::s_xList.FindObject(guid) != nullptr) {
            Log(kLogFlags, u"Join request for player %d refused: the GUID is in use", static_cast<int>(guid));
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
    // A story game's response carries no data.
    Tavik_Message* const response = Tavik_Network::CreateMessage(
        MSG_JOIN_RESPONSE, IsStoryGame() ? 0u : KX_Msg_JoinResponse::kDataSize, 0, nullptr);
    if (response == nullptr) {
        return false;
    }
    if (!IsStoryGame()) {
        KX_Msg_JoinResponse data;
        data.m_ucMirroredWorld = KX_GameRules::s_bMPMirrorWorld ? 1 : 0;
        Tavik_MessageData::Write(data, *response);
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
    KX_Msg_JoinResponse data;
    if (!IsStoryGame() && Tavik_MessageData::Read(*message, data)) {
        if (data.m_ucMirroredWorld == 1) {
            KX_GameRules::s_bMPMirrorWorld = true;
        } else if (data.m_ucMirroredWorld == 0) {
            KX_GameRules::s_bMPMirrorWorld = false;
        }
    }
    s_bJoinTheGameAccepted = true;
    return true;
}
