/*
 * Keeps the scores of a game in two arrays of owned records, one for the running round and one for
 * the totals, with an optional pair of arrays for departed players. Adding or removing a player
 * changes both arrays together, and records are matched by player id because sorting orders each
 * array by its own figures. On the server, changes are marked on a record and sent out later by
 * Update; on a client, the message handler checks and decodes each message, then applies it to the
 * local copy. Initialise has to run before players are added, since it deletes the records held so
 * far. At a round's end NextRound adds the round records to the totals and clears them, while
 * RestartRound clears them without adding.
 */
#include "game/core/KX_MP_Scoring.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "engine/core/Tavik_Timers.h"
#include "engine/entity/Tavik_Entity_Client.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/net/Tavik_Network.h"
#include "engine/text/Tavik_LocalisedText.h"
#include "game/actors/KX_ClientEntity_Actor.h"
#include "game/core/KX_Connection.h"
#include "game/core/KX_GameRules.h"
#include "game/core/KX_Lobby.h"
#include "game/core/KX_MessageSender.h"
#include "game/core/KX_Msg_Score.h"
#include "game/core/KX_PlayerInfo.h"
#include "game/core/KX_PlayerProfile.h"
#include "game/core/KX_Settings.h"
#include "game/menus/KX_Menus.h"
#include "game/player/KX_ClientActor_Player.h"

// Occupied slots run from 0 to s_uNumberOfPlayers - 1, with null behind them. The arrays own their
// records, so a pointer handed out by a query is good only until that player is removed or the
// table is emptied.
KX_PlayerInfo* KX_MP_Scoring::s_apxPlayerScores[kMaxPlayers] = {};
KX_PlayerInfo* KX_MP_Scoring::s_apxTotalScores[kMaxPlayers] = {};
uint32_t KX_MP_Scoring::s_uNumberOfPlayers = 0;
// Both departed arrays stay null when the console tracks no departed players, so readers have to
// test the pointer and not just the count.
KX_PlayerInfo** KX_MP_Scoring::s_ppxDepartedPlayerScores = nullptr;
KX_PlayerInfo** KX_MP_Scoring::s_ppxDepartedTotalScores = nullptr;
uint32_t KX_MP_Scoring::s_uNumberOfDepartedPlayers = 0;
// SortPlayers compares this together with the time below to decide whether the tables are already
// in the requested order.
KX_MP_SCORE_SORT KX_MP_Scoring::s_eLastSortType = KX_MP_SCORE_SORT_BY_SCORE;
// No sort yet: a time that no frame reaches, so the first sort always runs.
uint32_t KX_MP_Scoring::s_uTimeLastSorted = 0xFFFFFFFFu;
uint32_t KX_MP_Scoring::s_uRoundNumber = 0;
uint32_t KX_MP_Scoring::s_uLastFinishedLevel = 0;
bool KX_MP_Scoring::s_bDisplayingMPObjective = false;

namespace {

constexpr uint32_t kSourceServer = 0;
// Upper bound on what the console half may ask for: a request for 40 allocates 16 slots.
constexpr uint32_t kMaxDepartedPlayers = 16;

bool IsMultiplayerGame() { return KX_Settings::s_eGameType == 1; }
uint32_t Now() { return Tavik_Timers::s_uMilliSecondsSinceStart; }

// Linear search that returns the first slot holding the id, or -1. A null table counts as empty,
// which lets the departed queries call it without checking first, and null slots are skipped.
int32_t FindIndex(KX_PlayerInfo* const* table, uint32_t count, uint32_t id) {
    if (table == nullptr) {
        return -1;
    }
    for (uint32_t index = 0; index < count; ++index) {
        if (table[index] != nullptr && table[index]->m_uPlayerId == id) {
            return static_cast<int32_t>(index);
        }
    }
    return -1;
}

// Searches the totals on their own instead of reusing an index from the round table, because the
// two arrays may be ordered differently.
KX_PlayerInfo* FindTotals(uint32_t id) {
    const int32_t index = FindIndex(KX_MP_Scoring::s_apxTotalScores, KX_MP_Scoring::s_uNumberOfPlayers, id);
    return index < 0 ? nullptr : KX_MP_Scoring::s_apxTotalScores[index];
}

// Takes the entry out of the table, moving the last entry into its slot.
void RemoveEntry(KX_PlayerInfo** table, uint32_t count, int32_t index) {
    // With a count of 0 every index is refused here, so count - 1 below cannot wrap round.
    if (index < 0 || static_cast<uint32_t>(index) >= count) {
        return;
    }
    // With four entries and index 1, entry 3 moves to slot 1 and slot 3 becomes null. For the last
    // entry the first line changes nothing and the second clears it, so this order serves both
    // cases. The record itself is not deleted and the count is left to the caller.
    table[index] = table[count - 1];
    table[count - 1] = nullptr;
}

void DeleteAllRecords() {
    // Walks all slots rather than just the counted ones; deleting a null pointer does nothing, so
    // empty slots need no test.
    for (uint32_t index = 0; index < KX_MP_Scoring::kMaxPlayers; ++index) {
        delete KX_MP_Scoring::s_apxPlayerScores[index];
        delete KX_MP_Scoring::s_apxTotalScores[index];
        KX_MP_Scoring::s_apxPlayerScores[index] = nullptr;
        KX_MP_Scoring::s_apxTotalScores[index] = nullptr;
    }
    KX_MP_Scoring::s_uNumberOfPlayers = 0;
}

void DeleteDepartedRecords() {
    if (KX_MP_Scoring::s_ppxDepartedPlayerScores != nullptr) {
        for (uint32_t index = 0; index < KX_MP_Scoring::s_uNumberOfDepartedPlayers; ++index) {
            delete KX_MP_Scoring::s_ppxDepartedPlayerScores[index];
            delete KX_MP_Scoring::s_ppxDepartedTotalScores[index];
        }
    }
    // The records have to go first, as these lines free only the pointer arrays that lead to them.
    delete[] KX_MP_Scoring::s_ppxDepartedPlayerScores;
    delete[] KX_MP_Scoring::s_ppxDepartedTotalScores;
    KX_MP_Scoring::s_ppxDepartedPlayerScores = nullptr;
    KX_MP_Scoring::s_ppxDepartedTotalScores = nullptr;
    KX_MP_Scoring::s_uNumberOfDepartedPlayers = 0;
}

// Appends a new pair of records; null (nothing appended) when the table is full or memory runs out.
KX_PlayerInfo* AppendPlayer(uint32_t id, uint32_t joinTime, const char16_t* name) {
    if (KX_MP_Scoring::s_uNumberOfPlayers >= KX_MP_Scoring::kMaxPlayers) {
        return nullptr;
    }
    KX_PlayerInfo* const round = new (std::nothrow) KX_PlayerInfo(id, joinTime);
    KX_PlayerInfo* const totals = new (std::nothrow) KX_PlayerInfo(id, joinTime);
    // Both records must exist before the count or the tables change, so a player is never left
    // with a round record but no totals. Whichever allocation succeeded is freed again.
    if (round == nullptr || totals == nullptr) {
        delete round;
        delete totals;
        return nullptr;
    }
    round->SetPlayerName(name);
    totals->SetPlayerName(name);
    // A new pair starts at the same index in both arrays; that holds only until the next sort or
    // removal.
    const uint32_t slot = KX_MP_Scoring::s_uNumberOfPlayers++;
    KX_MP_Scoring::s_apxPlayerScores[slot] = round;
    KX_MP_Scoring::s_apxTotalScores[slot] = totals;
    return round;
}

// The joined or left notice on every local player's display.
void ShowPlayerNotice(int32_t stringId, const char16_t* name) {
    char16_t text[KX_MP_Scoring::kNoticeLength];
    // A language string that does not exist means no notice at all, rather than an empty line on
    // the display.
    if (!KX_MP_Scoring::FormatPlayerNotice(stringId, name, text, KX_MP_Scoring::kNoticeLength)) {
        return;
    }
    KX_ClientActor_Player::AddMessageToAllHUDs(text);
}

// Removes the player from both tables (the leaving notice, the flare, the records). False when the
// table does not know him.
bool RemovePlayer(uint32_t id) {
    // The old count is needed until the end: RemoveEntry uses it to find the last entry in each
    // array, so the shared counter is lowered only after both calls.
    const uint32_t count = KX_MP_Scoring::s_uNumberOfPlayers;
    const int32_t roundIndex = FindIndex(KX_MP_Scoring::s_apxPlayerScores, count, id);
    const int32_t totalIndex = FindIndex(KX_MP_Scoring::s_apxTotalScores, count, id);
    // Both positions are looked up before anything is changed, so an unknown id leaves the tables
    // untouched.
    if (roundIndex < 0 || totalIndex < 0) {
        return false;
    }
    KX_PlayerInfo* const round = KX_MP_Scoring::s_apxPlayerScores[roundIndex];
    KX_PlayerInfo* const totals = KX_MP_Scoring::s_apxTotalScores[totalIndex];
    // The notice reads the name from the round record, so it has to come before the record is
    // deleted. Players on this console get no notice about themselves.
    if (!KX_MP_Scoring::Client_PlayerIsLocalPlayer(id)) {
        ShowPlayerNotice(KX_MP_Scoring::kStringPlayerLeft, round->GetPlayerName());
    }
    round->StopRespawnFlare();
    round->SetPlayerStatus(KX_MP_PLAYER_STATUS_DEPARTED);
    // The console half sees the record with its departed status already set and its scores intact.
    // The record is deleted right afterwards, so the pointer is of no use beyond this call.
    KX_MP_Scoring::Platform_PlayerHasDeparted(round);
    delete round;
    delete totals;
    RemoveEntry(KX_MP_Scoring::s_apxPlayerScores, count, roundIndex);
    RemoveEntry(KX_MP_Scoring::s_apxTotalScores, count, totalIndex);
    KX_MP_Scoring::s_uNumberOfPlayers = count - 1;
    return true;
}

// Builds the message from the record as it stands now and returns the sender's result, which
// Update needs to decide whether the change is still pending.
bool SendScoreUpdate(const KX_PlayerInfo& info, uint32_t destination, uint32_t source) {
    KX_Msg_Score_Update update;
    update.FillFrom(info);
    return KX_MessageSender::Send(update, destination, source, false);
}

bool SendAddPlayer(const KX_PlayerInfo& info, uint32_t destination, uint32_t source) {
    KX_Msg_Score_AddPlayer add;
    add.FillFrom(info);
    return KX_MessageSender::Send(add, destination, source, false);
}

// Turns a latency into four bands: below 50 ms is 0, below 100 is 1, below 200 is 2, the rest is
// 3. The limits belong to the higher band, so exactly 50 gives 1 and 120 gives 2.
uint32_t RateLatency(uint32_t milliseconds) {
    if (milliseconds < 50) {
        return 0;
    }
    if (milliseconds < 100) {
        return 1;
    }
    return milliseconds < 200 ? 2 : 3;
}

// The player's id doubles as the entity's guid in this lookup. The cast turns away an entity that
// has the id but is not an actor.
bool HasLiveClientActor(uint32_t guid) {
    Tavik_Entity_Client* const entity = Tavik_Entity_Client::s_xList.FindObject(guid, false);
    return entity != nullptr && dynamic_cast<KX_ClientEntity_Actor*>(entity) != nullptr;
}

// Strict comparison as std::sort requires: it returns false for two equal records. With scores 300
// for id 2, 300 for id 1 and 500 for id 3, the order is 3, 1, 2. Equal status times have no
// tie-break, so their relative order is not fixed.
bool ComesFirst(const KX_PlayerInfo* left, const KX_PlayerInfo* right, KX_MP_SCORE_SORT order) {
    switch (order) {
        case KX_MP_SCORE_SORT_BY_SCORE: {
            const int32_t leftScore = left->GetPlayerScore();
            const int32_t rightScore = right->GetPlayerScore();
            if (leftScore != rightScore) {
                return leftScore > rightScore;
            }
            return left->m_uPlayerId < right->m_uPlayerId;
        }
        case KX_MP_SCORE_SORT_BY_STATUS:
            return left->m_uStatusTime < right->m_uStatusTime;
        case KX_MP_SCORE_SORT_BY_ID:
        default:
            return left->m_uPlayerId < right->m_uPlayerId;
    }
}

void SortTable(KX_PlayerInfo** table, uint32_t count, KX_MP_SCORE_SORT order) {
    if (table == nullptr || count < 2) {
        return;
    }
    std::sort(table, table + count,
              [order](const KX_PlayerInfo* left, const KX_PlayerInfo* right) { return ComesFirst(left, right, order); });
}

// Shared by NextRound and RestartRound; outside multiplayer the flag keeps its value.
void ArmObjectiveDisplay() {
    if (IsMultiplayerGame()) {
        KX_MP_Scoring::s_bDisplayingMPObjective = true;
    }
}

}  // namespace

// ---- Server ---------------------------------------------------------------------------------------------

void KX_MP_Scoring::Initialise() {
    // The old records are freed before the departed pointers are overwritten below, otherwise they
    // would leak.
    DeleteAllRecords();
    DeleteDepartedRecords();
    s_eLastSortType = KX_MP_SCORE_SORT_BY_SCORE;
    s_uTimeLastSorted = 0xFFFFFFFFu;
    const uint32_t tracked = std::min(Platform_GetNumberOfDepartedPlayersToTrack(), kMaxDepartedPlayers);
    if (tracked > 0) {
        // The trailing parentheses set every slot to null, which FindIndex relies on to skip
        // unused ones.
        s_ppxDepartedPlayerScores = new (std::nothrow) KX_PlayerInfo*[tracked]();
        s_ppxDepartedTotalScores = new (std::nothrow) KX_PlayerInfo*[tracked]();
    }
    if (KX_Settings::s_bIsServer) {
        // Clients add nobody here; their copy is filled by the messages from the server.
        const uint32_t localPlayers = std::min(KX_Settings::s_uNumberOfLocalPlayers, KX_Settings::kMaxLocalPlayers);
        for (uint32_t slot = 0; slot < localPlayers; ++slot) {
            KX_PlayerProfile* const profile = KX_Settings::GetPlayerProfile(slot);
            // A slot without a profile is skipped but keeps its id: if slot 0 has none, slot 1
            // still becomes the client id plus 1.
            if (profile == nullptr) {
                continue;
            }
            char16_t name[KX_PlayerInfo::kNameLength] = {};
            const bool named = KX_Connection::Platform_SetPlayerName(slot, name, KX_PlayerInfo::kNameLength);
            // The terminator is forced in case the platform call filled the whole buffer. An empty
            // or refused name falls back to the one in the profile.
            name[KX_PlayerInfo::kNameLength - 1] = 0;
            const char16_t* const chosen = (named && name[0] != 0) ? name : profile->GetName();
            KX_PlayerInfo* const info = Server_AddPlayer(Tavik_Network::GetClientID() + slot, chosen, nullptr);
            // No record comes back when the id is already in the table or no slot is left, so the
            // profile's character has nothing to go on.
            if (info != nullptr) {
                info->SetCharacter(profile->m_eMPCharacter, profile->m_eMPUnderslungType);
            }
        }
    }
    s_bDisplayingMPObjective = IsMultiplayerGame();
}

void KX_MP_Scoring::Shutdown() {
    DeleteAllRecords();
    DeleteDepartedRecords();
}

KX_PlayerInfo* KX_MP_Scoring::Server_AddPlayer(uint32_t id, const char16_t* name, const void* extraData) {
    // A duplicate id also gives null, just like a full table; the existing record is neither
    // returned nor changed.
    if (s_uNumberOfPlayers >= kMaxPlayers || GetPlayerInfo(id) != nullptr) {
        return nullptr;
    }
    KX_PlayerInfo* const info = AppendPlayer(id, Now(), name);
    if (info == nullptr) {
        return nullptr;
    }
    if (extraData != nullptr) {
        info->MarkChanged();
    }
    // Runs before the add message is built, so whatever it changes in the record can still travel
    // with that message.
    Platform_Server_AddPlayer(info, extraData);
    SendAddPlayer(*info, Tavik_Network::ROUTE_REMOTE_CLIENTS, kSourceServer);
    // The add message carries the score block too, so the pending mark is dropped and Update waits
    // a full interval before sending this record again.
    info->m_bChanged = false;
    info->m_uLastUpdateTime = Now();
    if (!Client_PlayerIsLocalPlayer(id)) {
        ShowPlayerNotice(kStringPlayerJoined, info->GetPlayerName());
    }
    return info;
}

void KX_MP_Scoring::Server_RemovePlayer(uint32_t id) {
    // Clients are told only about a player who was really in the table, so a repeated call sends
    // nothing.
    if (!RemovePlayer(id)) {
        return;
    }
    KX_Msg_Score_RemovePlayer removal;
    removal.m_uPlayerId = id;
    KX_MessageSender::Send(removal, Tavik_Network::ROUTE_REMOTE_CLIENTS, kSourceServer, false);
}

void KX_MP_Scoring::Server_SendScoreUpdate(uint32_t id, uint32_t destination, uint32_t source) {
    for (uint32_t index = 0; index < s_uNumberOfPlayers; ++index) {
        const KX_PlayerInfo* const info = s_apxPlayerScores[index];
        // kNoPlayer acts as a wildcard that matches every record.
        if (info != nullptr && (id == kNoPlayer || info->m_uPlayerId == id)) {
            SendScoreUpdate(*info, destination, source);
        }
    }
}

void KX_MP_Scoring::Server_SendAllScores(uint32_t destination, uint32_t source) {
    // Sends add messages instead of score updates, because a client that does not know a player
    // cannot apply an update and would answer it with a request.
    for (uint32_t index = 0; index < s_uNumberOfPlayers; ++index) {
        if (s_apxPlayerScores[index] != nullptr) {
            SendAddPlayer(*s_apxPlayerScores[index], destination, source);
        }
    }
    KX_Lobby* const lobby = KX_Lobby::Platform_GetLobby();
    if (lobby != nullptr) {
        lobby->UpdateServerStatus();
    }
}

void KX_MP_Scoring::Server_UpdateCharacterData(const KX_Msg_Score_Character& character) {
    KX_PlayerInfo* const info = GetPlayerInfo(character.m_uPlayerId);
    if (info == nullptr) {
        // Passing on a choice for a player the table does not know would only spread a stray id.
        return;
    }
    info->m_eCharacter = character.m_ucCharacter;
    info->m_eUnderslungType = character.m_ucUnderslungType;
    // Goes to the other clients with the player's id as source. The owner is left out, as the
    // choice came from there.
    KX_MessageSender::Send(character, Tavik_Network::ROUTE_CLIENTS_BUT_OWNER, character.m_uPlayerId, false);
}

void KX_MP_Scoring::Update() {
    // The server message handler being set is the test for running the server; without it the
    // records are neither rated nor sent from here.
    if (Tavik_Network::s_pfnProject_ServerMessageHandler != nullptr) {
        for (uint32_t index = 0; index < s_uNumberOfPlayers; ++index) {
            KX_PlayerInfo* const info = s_apxPlayerScores[index];
            if (info == nullptr) {
                continue;
            }
            const uint32_t rating = RateLatency(Tavik_Network::GetLatencyForPlayer(info->m_uPlayerId));
            // Only a change of band marks the record. Moving from 60 to 90 ms stays at 1 and
            // causes no traffic; moving on to 110 gives 2 and does.
            if (rating != info->m_uLatencyRating) {
                info->m_uLatencyRating = rating;
                info->MarkChanged();
            }
            // Unsigned difference: correct across the millisecond counter's wrap.
            if (info->m_bChanged && Now() - info->m_uLastUpdateTime > kUpdateInterval &&
                SendScoreUpdate(*info, Tavik_Network::ROUTE_REMOTE_CLIENTS, kSourceServer)) {
                // Reached only after a successful send. A refused one keeps the mark and the old
                // time, so the next Update tries again.
                info->m_bChanged = false;
                info->m_uLastUpdateTime = Now();
            }
        }
    }
    // While the objective is on screen the first local player to newly press the dismiss key of his key
    // configuration clears it.
    if (!s_bDisplayingMPObjective) {
        return;
    }
    Tavik_Hashed_List_It<KX_ClientActor_Player> iterator(KX_ClientActor_Player::s_xList, false);
    for (; !iterator.Done(); iterator.Next(false)) {
        const KX_ClientActor_Player* const player = iterator.GetCurrent();
        if (player != nullptr && player->IsDismissKeyPressed()) {
            KX_Menus::PlayMenuSound(kObjectiveDismissSound);
            s_bDisplayingMPObjective = false;
            // Leaves at the first player found, so the sound plays once even if several press the
            // key in the same frame.
            return;
        }
    }
}

// ---- Client ---------------------------------------------------------------------------------------------

KX_PlayerInfo* KX_MP_Scoring::Client_CreatePlayer(uint32_t id) {
    // Makes sure a record exists before its add message arrives. A new one has join time 0 and no
    // name, both of which Client_AddPlayer fills in later.
    KX_PlayerInfo* const existing = GetPlayerInfo(id);
    if (existing != nullptr) {
        return existing;
    }
    return AppendPlayer(id, 0, nullptr);
}

void KX_MP_Scoring::Client_AddPlayer(const KX_Msg_Score_AddPlayer& message) {
    const uint32_t id = message.m_uPlayerId;
    KX_PlayerInfo* round = GetPlayerInfo(id);
    KX_PlayerInfo* const totals = FindTotals(id);
    // An add message for a known player refreshes name and join time in place, so receiving it
    // twice does not create a second pair.
    if (round != nullptr && totals != nullptr) {
        round->SetPlayerName(message.m_awcName);
        totals->SetPlayerName(message.m_awcName);
        round->m_uJoinTime = message.m_uJoinTime;
        totals->m_uJoinTime = message.m_uJoinTime;
    } else {
        // The mirror holds at most four players, as the server's table does.
        round = AppendPlayer(id, message.m_uJoinTime, message.m_awcName);
        // With no slot left the whole message is ignored, including its score and character
        // blocks.
        if (round == nullptr) {
            return;
        }
    }
    // The embedded blocks describe the same player; blocks naming another are not this message's to set.
    if (message.m_xScore.m_uPlayerId == id) {
        Client_UpdateScore(message.m_xScore);
    }
    const KX_Msg_Score_Character& character = message.m_xCharacter;
    // The character of a player on this console is left alone, since the choice is made here and
    // the server's copy may be older.
    if (character.m_uPlayerId == id && !Client_PlayerIsLocalPlayer(id)) {
        round->m_eCharacter = character.m_ucCharacter;
        round->m_eUnderslungType = character.m_ucUnderslungType;
    }
    if (!Client_PlayerIsLocalPlayer(id)) {
        ShowPlayerNotice(kStringPlayerJoined, round->GetPlayerName());
    }
}

// An id that is not in the table is ignored; nothing is sent on from here.
void KX_MP_Scoring::Client_RemovePlayer(const KX_Msg_Score_RemovePlayer& message) { RemovePlayer(message.m_uPlayerId); }

void KX_MP_Scoring::Client_UpdateScore(const KX_Msg_Score_Update& message) {
    KX_PlayerInfo* const info = GetPlayerInfo(message.m_uPlayerId);
    if (info == nullptr) {
        // An update has no name or join time to build a record from, so the client asks the server
        // instead and drops these figures.
        Client_RequestUpdate();
        return;
    }
    // The figures are assigned, not added, so the same update received twice changes no count, and
    // a later update makes up for a lost one.
    info->m_uTeamKills = message.m_ucTeamKills;
    info->m_uKills = message.m_usKills;
    info->m_uDamageDealt = message.m_uDamageDealt;
    info->m_uSuicides = message.m_ucSuicides;
    info->m_uDeaths = message.m_ucDeaths;
    info->m_uGrenadesThrown = message.m_ucGrenadesThrown;
    info->m_uMinesLaid = message.m_ucMinesLaid;
    info->m_uWeapon4Kills = message.m_ucWeapon4Kills;
    info->m_uKillMoves = message.m_ucKillMoves;
    info->m_uLatencyRating = message.m_ucLatencyRating;
    info->m_uPoints = message.m_usPoints;
    info->m_uBonusPoints = message.m_usBonusPoints;
    info->SetPlayerStatus(message.m_ucStatus);
    info->MarkChanged();
}

void KX_MP_Scoring::Client_UpdateCharacterData(const KX_Msg_Score_Character& message) {
    // A local player's choice is not overwritten by a copy of it coming back through the server.
    if (Client_PlayerIsLocalPlayer(message.m_uPlayerId)) {
        return;
    }
    KX_PlayerInfo* const info = GetPlayerInfo(message.m_uPlayerId);
    if (info == nullptr) {
        Client_RequestUpdate();
        return;
    }
    info->m_eCharacter = message.m_ucCharacter;
    info->m_eUnderslungType = message.m_ucUnderslungType;
}

void KX_MP_Scoring::Client_RequestUpdate() {
    KX_MessageSender::SendEmpty(MSG_SCORE_REQUEST, Tavik_Network::ROUTE_SERVER, Tavik_Network::GetClientID(), false);
}

void KX_MP_Scoring::Client_SendCharacterDataToServer(uint32_t id) {
    const KX_PlayerInfo* const info = GetPlayerInfo(id);
    if (info == nullptr) {
        return;
    }
    KX_Msg_Score_Character character;
    character.FillFrom(*info);
    // The source is the player's id and not the machine's client id, because Server_HandleMessage
    // refuses a choice whose source differs from the player named in it.
    KX_MessageSender::Send(character, Tavik_Network::ROUTE_SERVER, id, true);
}

bool KX_MP_Scoring::Client_PlayerIsLocalPlayer(uint32_t id) {
    const uint32_t first = Tavik_Network::GetClientID();
    // Local players hold consecutive ids from the client id on: with client id 4 and two local
    // players, 4 and 5 are local and 6 is not. The first test keeps the subtraction from wrapping
    // for smaller ids.
    return id >= first && id - first < KX_Settings::s_uNumberOfLocalPlayers;
}

// ---- Messages -------------------------------------------------------------------------------------------

bool KX_MP_Scoring::IsPlayerOfSendingMachine(const Tavik_Message& message, uint32_t playerId) {
    // A negative machine number means the router does not know the player, which rules out every
    // origin, this console included.
    const int32_t playerMachine = Tavik_Network::GetMachineForPlayer(playerId, false);
    if (playerMachine < 0) {
        return false;
    }
    switch (message.m_uOrigin) {
        case Tavik_Message::ORIGIN_LOCAL:
            // This console's own code runs the server: it speaks for every player the router knows (as
            // when it passes on the choice of a player who has just joined).
            return true;
        case Tavik_Message::ORIGIN_CLIENT_MACHINE:
            // The transport says only that a client machine sent it; its source names which one.
            return playerMachine > 0 && playerMachine == Tavik_Network::GetMachineForPlayer(message.m_uSource, false);
        default:
            return false;
    }
}

bool KX_MP_Scoring::Client_HandleMessage(const Tavik_Message& message) {
    // Worked out once for all cases: the first three refuse such messages outright, while a
    // character choice is allowed under conditions.
    const bool fromClientMachine = message.m_uOrigin == Tavik_Message::ORIGIN_CLIENT_MACHINE;
    switch (message.m_usID) {
        case KX_Msg_Score_AddPlayer::kMessageID: {
            KX_Msg_Score_AddPlayer add;
            // The table is the server's: another client cannot add, remove or score players in it.
            if (fromClientMachine || !Tavik_MessageData::Read(message, add)) {
                return false;
            }
            Client_AddPlayer(add);
            return true;
        }
        case KX_Msg_Score_RemovePlayer::kMessageID: {
            KX_Msg_Score_RemovePlayer removal;
            if (fromClientMachine || !Tavik_MessageData::Read(message, removal)) {
                return false;
            }
            Client_RemovePlayer(removal);
            return true;
        }
        case KX_Msg_Score_Update::kMessageID: {
            KX_Msg_Score_Update update;
            if (fromClientMachine || !Tavik_MessageData::Read(message, update)) {
                return false;
            }
            Client_UpdateScore(update);
            return true;
        }
        case KX_Msg_Score_Character::kMessageID: {
            KX_Msg_Score_Character character;
            if (!Tavik_MessageData::Read(message, character)) {
                return false;
            }
            // A choice passed on by the server names its player as the source; one that comes straight
            // from a client machine must be about that machine's own player.
            if (fromClientMachine &&
                (character.m_uPlayerId != message.m_uSource || !IsPlayerOfSendingMachine(message, character.m_uPlayerId))) {
                return false;
            }
            Client_UpdateCharacterData(character);
            return true;
        }
        default:
            // False covers both an id that is not handled here and a score message that was
            // dropped, so the caller cannot tell the two apart.
            return false;
    }
}

bool KX_MP_Scoring::Server_HandleMessage(const Tavik_Message& message) {
    // The character choice is the one message that clients may use to change the server's table;
    // scores and membership are not accepted here.
    if (message.m_usID != KX_Msg_Score_Character::kMessageID) {
        return false;
    }
    KX_Msg_Score_Character character;
    if (!Tavik_MessageData::Read(message, character)) {
        return false;
    }
    // A machine chooses only for its own players: the id in the data must be the sender's player.
    if (character.m_uPlayerId != message.m_uSource || !IsPlayerOfSendingMachine(message, character.m_uPlayerId)) {
        return false;
    }
    // Stores the choice and passes it on to the other clients; an id missing from the table is
    // dropped in there, though this still returns true.
    Server_UpdateCharacterData(character);
    return true;
}

bool KX_MP_Scoring::FormatPlayerNotice(int32_t stringId, const char16_t* name, char16_t* text, uint32_t capacity) {
    if (text == nullptr || capacity == 0) {
        return false;
    }
    // Emptied first, so a missing language string leaves the caller with an empty text rather than
    // old contents.
    text[0] = 0;
    const char16_t* const pattern = Tavik_LocalisedText::GetString(stringId);
    if (pattern == nullptr) {
        return false;
    }
    uint32_t length = 0;
    auto append = [&](char16_t character) {
        // One place is kept for the terminator: with a capacity of 65 the length stops at 64.
        // Further characters are dropped without an error, so a long notice is cut short and still
        // returns true.
        if (length + 1 < capacity) {
            text[length++] = character;
        }
    };
    auto appendName = [&]() {
        // Names are at most 15 characters; one from outside may not end, so it is cut there.
        for (uint32_t index = 0; name != nullptr && index + 1 < KX_PlayerInfo::kNameLength && name[index] != 0; ++index) {
            append(name[index]);
        }
    };
    // The language text is text, not a format: only its name placeholder is replaced, and "%%" reads as
    // the single percent sign it would have printed.
    bool named = false;
    // With the name "Ann", the pattern "%s joined 100%%" becomes "Ann joined 100%". Once the name
    // is in, a second "%s" is copied as plain text. The third character is read only after an "l"
    // in second place, so the scan does not run past the end.
    for (const char16_t* cursor = pattern; *cursor != 0; ++cursor) {
        if (cursor[0] == u'%' && !named) {
            if (cursor[1] == u's') {
                appendName();
                named = true;
                ++cursor;
                continue;
            }
            if (cursor[1] == u'l' && cursor[2] == u's') {
                appendName();
                named = true;
                // Two steps here and one from the loop skip all three characters of "%ls".
                cursor += 2;
                continue;
            }
        }
        if (cursor[0] == u'%' && cursor[1] == u'%') {
            append(u'%');
            ++cursor;
            continue;
        }
        // Everything else is copied unchanged, including a single percent sign that starts no
        // known pair.
        append(*cursor);
    }
    if (!named) {
        // A pattern without a placeholder gets the name at its end: "Joined:" becomes "Joined:
        // Ann".
        append(u' ');
        appendName();
    }
    text[length] = 0;
    return true;
}

// ---- Queries --------------------------------------------------------------------------------------------

KX_PlayerInfo* KX_MP_Scoring::GetPlayerInfo(uint32_t id) {
    const int32_t index = FindIndex(s_apxPlayerScores, s_uNumberOfPlayers, id);
    return index < 0 ? nullptr : s_apxPlayerScores[index];
}

KX_PlayerInfo* KX_MP_Scoring::GetPlayerInfoByIndex(uint32_t index) {
    return index < s_uNumberOfPlayers ? s_apxPlayerScores[index] : nullptr;
}

KX_PlayerInfo* KX_MP_Scoring::GetPlayerTotalsByIndex(uint32_t index) {
    // The same index may belong to another player in the round table, since each table is sorted
    // by its own scores. Match the two by id.
    return index < s_uNumberOfPlayers ? s_apxTotalScores[index] : nullptr;
}

KX_PlayerInfo* KX_MP_Scoring::GetDepartedPlayerInfo(uint32_t id) {
    const int32_t index = FindIndex(s_ppxDepartedPlayerScores, s_uNumberOfDepartedPlayers, id);
    return index < 0 ? nullptr : s_ppxDepartedPlayerScores[index];
}

KX_PlayerInfo* KX_MP_Scoring::GetDepartedPlayerInfoByIndex(uint32_t index) {
    // The pointer test covers a console that tracks nobody, where the array was not allocated.
    return (s_ppxDepartedPlayerScores != nullptr && index < s_uNumberOfDepartedPlayers) ? s_ppxDepartedPlayerScores[index]
                                                                                       : nullptr;
}

uint32_t KX_MP_Scoring::GetNextPlayer(uint32_t id, bool wrap) {
    if (s_uNumberOfPlayers == 0) {
        return kNoPlayer;
    }
    const int32_t index = FindIndex(s_apxPlayerScores, s_uNumberOfPlayers, id);
    // "Next" means the following slot in the current order, so a sort changes the answer. An
    // unknown id is treated like the last player.
    if (index >= 0 && static_cast<uint32_t>(index) + 1 < s_uNumberOfPlayers) {
        const uint32_t next = s_apxPlayerScores[index + 1]->m_uPlayerId;
        if (HasLiveClientActor(next)) {
            return next;
        }
    }
    // With ids 0, 1 and 2 in order, the player after 2 is 0 when wrapping. If the following player
    // has no live actor, the search does not go on to later ones but ends here too, and the first
    // player is returned without an actor test.
    return wrap ? s_apxPlayerScores[0]->m_uPlayerId : kNoPlayer;
}

void KX_MP_Scoring::SortPlayers(KX_MP_SCORE_SORT order) {
    // Repeated calls for the same order within one timer value cost nothing. Scores changed in
    // between do not show in the order until the timer moves on.
    if (order == s_eLastSortType && Now() == s_uTimeLastSorted) {
        return;
    }
    s_eLastSortType = order;
    s_uTimeLastSorted = Now();
    // Each table is ordered by its own records, so a player can lead the round and still be second
    // in the totals.
    SortTable(s_apxPlayerScores, s_uNumberOfPlayers, order);
    SortTable(s_apxTotalScores, s_uNumberOfPlayers, order);
    SortTable(s_ppxDepartedPlayerScores, s_uNumberOfDepartedPlayers, order);
    SortTable(s_ppxDepartedTotalScores, s_uNumberOfDepartedPlayers, order);
}

// ---- Rounds ---------------------------------------------------------------------------------------------

void KX_MP_Scoring::EndRound() {
    for (uint32_t index = 0; index < s_uNumberOfPlayers; ++index) {
        // Changes only the status; the scores stay readable until NextRound or RestartRound clears
        // them.
        s_apxPlayerScores[index]->SetPlayerStatus(KX_MP_PLAYER_STATUS_NOT_READY);
    }
}

void KX_MP_Scoring::NextRound() {
    for (uint32_t index = 0; index < s_uNumberOfPlayers; ++index) {
        KX_PlayerInfo* const round = s_apxPlayerScores[index];
        // The totals may be in another order after sorting: found by id.
        KX_PlayerInfo* const totals = FindTotals(round->m_uPlayerId);
        if (totals != nullptr) {
            *totals += *round;
        }
        // Has to follow the addition to the totals, or the round's figures would be lost.
        round->Reset();
    }
    ++s_uRoundNumber;
    ArmObjectiveDisplay();
}

void KX_MP_Scoring::RestartRound() {
    for (uint32_t index = 0; index < s_uNumberOfPlayers; ++index) {
        // The figures are dropped without reaching the totals, and the round number stays the same
        // because the same round is played again.
        s_apxPlayerScores[index]->Reset();
    }
    ArmObjectiveDisplay();
}

void KX_MP_Scoring::ApplyEndOfRoundBonuses() {
    // A clock that has run below zero counts as zero; a negative value would become a huge number
    // in the unsigned conversion below.
    const float secondsLeft = std::max(KX_GameRules::GetCurrentMapTimeRemaining(), 0.0f);
    // With 42.5 seconds and 3 lives left, this gives 425 + 300 = 725 points.
    const uint32_t bonus = static_cast<uint32_t>(std::lround(secondsLeft * 10.0f)) + 100u * KX_GameRules::GetLivesRemaining();
    for (uint32_t index = 0; index < s_uNumberOfPlayers; ++index) {
        // The bonus goes on the round record, so it has to be applied before NextRound; afterwards
        // it would count towards the following round.
        s_apxPlayerScores[index]->m_uBonusPoints += bonus;
        // Marks the record so that Update sends the new points to the clients.
        s_apxPlayerScores[index]->MarkChanged();
    }
}
