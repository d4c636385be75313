/*
 * Sorts messages addressed to the server by ID and either acts on them, forwards them to players
 * or clients, or hands them to the connection, music, scoring or lobby code. Messages that end a
 * level, take a checkpoint or show something to every player must first pass
 * IsFromServerAuthority. Level results also depend on the game type and on whether a client
 * message handler is installed in the same process: without one, the handler sets the result in
 * KX_Game_Core itself before forwarding.
 */
#include "game/core/KX_Server.h"

#include "engine/cutscene/Tavik_Cutscene_System.h"
#include "engine/cutscene/Tavik_Msg_CutsceneController.h"
#include "engine/entity/Tavik_Entity_Server.h"
#include "engine/entity/Tavik_Hashed_List.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/net/Tavik_Network.h"
#include "engine/sound/Tavik_MetaMusic_System.h"
#include "game/core/KX_Connection.h"
#include "game/core/KX_GameRules.h"
#include "game/core/KX_Game_Core.h"
#include "game/core/KX_LoadAndSave.h"
#include "game/core/KX_Lobby.h"
#include "game/core/KX_MP_Scoring.h"
#include "game/core/KX_Msg_LevelFailed.h"
#include "game/core/KX_Settings.h"
#include "game/player/KX_ServerActor_Player.h"

namespace {

constexpr uint32_t kGuidNone = Tavik_Message::kGuidNone;
// The source word the server's own code puts on the messages it sends.
constexpr uint32_t kSourceServer = 0;
constexpr int32_t kDefaultFailReason = 3;

bool IsStoryGame() { return KX_Settings::s_eGameType == 0; }
// An installed client message handler is the sign that this process runs a client half beside the
// server.
bool HasClientHalf() { return Tavik_Network::s_pfnProject_ClientMessageHandler != nullptr; }

// Stops at the first player who is not destroyed and has health above zero; an empty player list
// gives false.
bool AnyServerPlayerAlive() {
    Tavik_Hashed_List_It<KX_ServerActor_Player> iterator(KX_ServerActor_Player::GetList(), false);
    for (; !iterator.Done(); iterator.Next(false)) {
        const KX_ServerActor_Player* const player = iterator.GetCurrent();
        if (player != nullptr && !player->IsDestroyed() && player->GetHealth() > 0.0f) {
            return true;
        }
    }
    return false;
}

void ForwardToEveryServerPlayer(const Tavik_Message* message) {
    Tavik_Hashed_List_It<KX_ServerActor_Player> iterator(KX_ServerActor_Player::GetList(), false);
    for (; !iterator.Done(); iterator.Next(false)) {
        const KX_ServerActor_Player* const player = iterator.GetCurrent();
        if (player != nullptr && !player->IsDestroyed()) {
            // The message is addressed to each player's own GUID, so it goes out once per player
            // rather than once per machine.
            Tavik_Network::Forward(message, player->GetGuid(), kGuidNone, false);
        }
    }
}

}  // namespace

// Two tests must both pass: the message originated on this machine, and its source is the server's
// own word, no GUID at all, or an entity in the server's list. The origin comes first because a
// source number alone does not tell which machine wrote it.
bool KX_Server::IsFromServerAuthority(const Tavik_Message* message) {
    if (message == nullptr || message->m_uOrigin != Tavik_Message::ORIGIN_LOCAL) {
        return false;
    }
    const uint32_t source = message->m_uSource;
    if (source == kSourceServer || source == kGuidNone) {
        return true;
    }
    // The false argument leaves out entities flagged destroyed, so one of those no longer counts
    // as an authority.
    return Tavik_Entity_Server::s_xList.FindObject(source, false) != nullptr;
}

int32_t KX_Server::GetFailReason(const Tavik_Message* message) {
    KX_Msg_LevelFailed failed;
    if (message == nullptr || !Tavik_MessageData::Read(*message, failed)) {
        return kDefaultFailReason;
    }
    const uint8_t reason = failed.m_ucReason;
    // Reasons 1, 2 and 4 pass through and anything else becomes 3: a 4 stays 4, while 0 or 9 gives
    // 3. A 3 sent on purpose arrives at the same value through the default.
    return (reason == 1 || reason == 2 || reason == 4) ? reason : kDefaultFailReason;
}

// Returns true for a message that was dealt with, even when it led to no action, and false for
// null, an unknown ID or a refused source. Connection, character score and lobby messages return
// their own handler's answer.
bool KX_Server::MessageHandler(Tavik_Message* message) {
    if (message == nullptr) {
        return false;
    }
    switch (message->m_usID) {
        case KX_Connection::kMessagePlayerConnected:
        case KX_Connection::kMessagePlayerRemoved:
        case KX_Connection::MSG_JOIN_REQUEST:
            return KX_Connection::HandleMessage(message);
        case MSG_CUTSCENE_PROFILE_REQUEST: {
            // A short request names no cutscene and does nothing.
            Tavik_Msg_CutsceneProfileRequest request;
            if (Tavik_MessageData::Read(*message, request)) {
                Tavik_Cutscene_System::s_xHandler.CutsceneProfileRequestedByClient(request.m_uCutsceneHash);
            }
            return true;
        }
        case MSG_PASS_TO_PLAYERS_A:
        case MSG_PASS_TO_PLAYERS_B:
        case MSG_PASS_TO_PLAYERS_C:
            // HUD texts and player notices come from the server's own code and entities: a client machine
            // or a stray source cannot put them on every player's screen.
            if (!IsFromServerAuthority(message)) {
                return false;
            }
            ForwardToEveryServerPlayer(message);
            return true;
        case MSG_LEVEL_COMPLETE:
            // Only the server's code or its own entities end a level; a client machine or a stray source
            // cannot finish the level for everyone.
            if (!IsFromServerAuthority(message)) {
                return false;
            }
            // In a story game a completion that arrives when no player is alive is dropped, yet
            // still counts as handled. Other game types skip the player walk and always complete.
            if (!IsStoryGame() || AnyServerPlayerAlive()) {
                if (!HasClientHalf()) {
                    KX_Game_Core::SetLevelComplete();
                }
                // Forwarded with or without a client half, since the clients on other machines
                // need the result too.
                Tavik_Network::Forward(message, Tavik_Network::ROUTE_ALL_CLIENTS, kGuidNone, true);
            }
            return true;
        case MSG_CHECKPOINT_REACHED:
            if (!IsFromServerAuthority(message)) {
                return false;
            }
            KX_LoadAndSave::Save(KX_LoadAndSave::kCheckpointSaveBit);
            return true;
        case MSG_LEVEL_FAILED:
            if (!IsFromServerAuthority(message)) {
                return false;
            }
            if (!HasClientHalf()) {
                KX_Game_Core::SetLevelFailed();
                // The fail reason is kept for games other than the story; a story failure leaves
                // s_eGameFailReason as it was.
                if (!IsStoryGame()) {
                    KX_GameRules::s_eGameFailReason = GetFailReason(message);
                }
            }
            Tavik_Network::Forward(message, Tavik_Network::ROUTE_ALL_CLIENTS, kGuidNone, true);
            return true;
        case MSG_ADAPTIVE_MUSIC_A:
        case MSG_ADAPTIVE_MUSIC_B:
            // The game's music zones are switched where the music plays.
            Tavik_MetaMusic_System::HandleMessage(message);
            return true;
        case MSG_SCORE_REQUEST:
            // The scores go back to whoever asked: the request's source is passed on as the
            // recipient.
            KX_MP_Scoring::Server_SendAllScores(Tavik_Network::ROUTE_OWNER_ONLY, message->m_uSource);
            return true;
        case MSG_SCORE_CHARACTER:
            // Acts only for a player of the machine that sent it.
            return KX_MP_Scoring::Server_HandleMessage(*message);
        case MSG_LOBBY_STATUS:
        case MSG_LOBBY_READY: {
            KX_Lobby* const lobby = KX_Lobby::Platform_GetLobby();
            // Without a lobby the message is reported as unhandled.
            return lobby != nullptr && lobby->HandleMessage(message);
        }
        default:
            return false;
    }
}
