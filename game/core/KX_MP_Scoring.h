// The multiplayer score table: one record per player in the game, rounds and the last finished level.
// Not built yet: a shell with its real name, so the game flow, the message handlers and the in-game
// frame run; it knows no players yet.
#pragma once

#include "engine/core/Tavik_Base.h"

class KX_PlayerInfo;

class KX_MP_Scoring {
public:
    static void Initialise();
    static void Shutdown();
    static void Update();
    static void NextRound();
    static void RestartRound();
    static void Client_RequestUpdate();
    static uint32_t GetNumberOfPlayers();
    static KX_PlayerInfo* GetPlayerInfoByIndex(uint32_t index);
    static KX_PlayerInfo* GetPlayerInfo(uint32_t guid);
    static bool Server_AddPlayer(uint32_t guid, const char16_t* name, const void* setup);
    static void Server_RemovePlayer(uint32_t guid);
    static void Server_SendAllScores(uint32_t destination, uint32_t guid);
    static void Server_UpdateCharacterData(const uint8_t* data, uint32_t size);
    static void Client_AddPlayer(const uint8_t* data, uint32_t size);
    static void Client_RemovePlayer(const uint8_t* data, uint32_t size);
    static void Client_UpdateScore(const uint8_t* data, uint32_t size);
    static void Client_UpdateCharacterData(const uint8_t* data, uint32_t size);

    static uint32_t s_uLastFinishedLevel;
};
