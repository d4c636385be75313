// The score table of a game: one KX_PlayerInfo per player for the current round and one for the totals
// of all rounds, at most four players. The server owns the table: it adds and removes players, rates
// their latency and sends every change to the clients, which keep a mirror built from those messages.
// Every game has the table; a story game's one record holds the level statistics.
#pragma once

#include "engine/core/Tavik_Base.h"

struct Tavik_Message;
class KX_PlayerInfo;
struct KX_Msg_Score_AddPlayer;
struct KX_Msg_Score_Character;
struct KX_Msg_Score_RemovePlayer;
struct KX_Msg_Score_Update;

enum KX_MP_SCORE_SORT : int32_t {
    KX_MP_SCORE_SORT_BY_SCORE = 0,   // highest first, equal scores by ascending id
    KX_MP_SCORE_SORT_BY_ID = 1,      // ascending player id
    KX_MP_SCORE_SORT_BY_STATUS = 2,  // ascending status time stamp
};

class KX_MP_Scoring {
public:
    static constexpr uint32_t kMaxPlayers = 4;
    static constexpr uint32_t kNoPlayer = 999;
    static constexpr uint16_t MSG_SCORE_REQUEST = 0x8079;
    static constexpr int32_t kStringPlayerJoined = 959;
    static constexpr int32_t kStringPlayerLeft = 960;
    // The joined and left notices are at most 64 characters.
    static constexpr uint32_t kNoticeLength = 65;
    // Changes of one record reach the clients at most once per this many milliseconds.
    static constexpr uint32_t kUpdateInterval = 2000;
    static constexpr int32_t kObjectiveDismissSound = 1701;

    // ---- Server -----------------------------------------------------------------------------------
    // Empties the table and, on the server, adds this console's players that hold a profile.
    static void Initialise();
    static void Shutdown();
    // Null when the table is full (four players) or memory runs out.
    static KX_PlayerInfo* Server_AddPlayer(uint32_t id, const char16_t* name, const void* extraData);
    static void Server_RemovePlayer(uint32_t id);
    // Id 999: every player in table order.
    static void Server_SendScoreUpdate(uint32_t id, uint32_t destination, uint32_t source);
    static void Server_SendAllScores(uint32_t destination, uint32_t source);
    static void Server_UpdateCharacterData(const KX_Msg_Score_Character& character);
    // Rates latencies and sends changed records (server), and waits for the objective's dismiss key.
    static void Update();

    // ---- Client -----------------------------------------------------------------------------------
    // The existing round record, or a new pair appended; null when the mirror is full.
    static KX_PlayerInfo* Client_CreatePlayer(uint32_t id);
    static void Client_AddPlayer(const KX_Msg_Score_AddPlayer& message);
    static void Client_RemovePlayer(const KX_Msg_Score_RemovePlayer& message);
    static void Client_UpdateScore(const KX_Msg_Score_Update& message);
    static void Client_UpdateCharacterData(const KX_Msg_Score_Character& message);
    static void Client_RequestUpdate();
    static void Client_SendCharacterDataToServer(uint32_t id);
    static bool Client_PlayerIsLocalPlayer(uint32_t id);

    // ---- Messages ---------------------------------------------------------------------------------
    // The client handler's score messages (0x8076 to 0x8078 and 0x807A): decoded here; a short payload,
    // or a score message that a client machine sent rather than the server, is dropped. True when the
    // id is one of them.
    static bool Client_HandleMessage(const Tavik_Message& message);
    // The server handler's character message (0x807A): acts only when the player named in the data is
    // the sender's and belongs to the machine that sent it.
    static bool Server_HandleMessage(const Tavik_Message& message);
    // Whether the machine that sent the message may act for the player: a client machine only for its
    // own players (it must also be the machine of the message's source); this console's own code, which
    // runs the server, for every player the router knows. False for players the router does not know.
    static bool IsPlayerOfSendingMachine(const Tavik_Message& message, uint32_t playerId);

    // The joined or left notice: the language string with the name put in place of its "%s" or "%ls"
    // (after the text when it has none); nothing else in the string is interpreted. At most capacity - 1
    // characters and a NUL; false when the string does not exist.
    static bool FormatPlayerNotice(int32_t stringId, const char16_t* name, char16_t* text, uint32_t capacity);

    // ---- Queries ----------------------------------------------------------------------------------
    static uint32_t GetNumberOfPlayers() { return s_uNumberOfPlayers; }
    static KX_PlayerInfo* GetPlayerInfo(uint32_t id);
    static KX_PlayerInfo* GetPlayerInfoByIndex(uint32_t index);
    static KX_PlayerInfo* GetPlayerTotalsByIndex(uint32_t index);
    static KX_PlayerInfo* GetDepartedPlayerInfo(uint32_t id);
    static KX_PlayerInfo* GetDepartedPlayerInfoByIndex(uint32_t index);
    // The player after the given one when he has a live client actor; otherwise, with wrap, the first
    // player; 999 without wrap or for an empty table.
    static uint32_t GetNextPlayer(uint32_t id, bool wrap);
    static void SortPlayers(KX_MP_SCORE_SORT order);

    // ---- Rounds -----------------------------------------------------------------------------------
    static void EndRound();
    static void NextRound();
    static void RestartRound();
    // 10 points per second left on the clock and 100 per life left, to every player alike.
    static void ApplyEndOfRoundBonuses();

    // ---- Console half -----------------------------------------------------------------------------
    static uint32_t Platform_GetNumberOfDepartedPlayersToTrack();
    static void Platform_PlayerHasDeparted(KX_PlayerInfo* info);
    static void Platform_Server_AddPlayer(KX_PlayerInfo* info, const void* extraData);

    static KX_PlayerInfo* s_apxPlayerScores[kMaxPlayers];
    static KX_PlayerInfo* s_apxTotalScores[kMaxPlayers];
    static uint32_t s_uNumberOfPlayers;
    static KX_PlayerInfo** s_ppxDepartedPlayerScores;
    static KX_PlayerInfo** s_ppxDepartedTotalScores;
    static uint32_t s_uNumberOfDepartedPlayers;
    static KX_MP_SCORE_SORT s_eLastSortType;
    static uint32_t s_uTimeLastSorted;
    static uint32_t s_uRoundNumber;
    static uint32_t s_uLastFinishedLevel;
    static bool s_bDisplayingMPObjective;
};
