// Per-player set-up data of a level, from its player-setup chunks: which inventory items become
// available, how many batches of each the player starts with, and the starting maximum health. Applied
// to a local player's character when it is created or reset.
#pragma once

#include "engine/core/Tavik_Base.h"

class KX_ClientActor_Player;

class KX_PlayerSetupData {
public:
    static constexpr uint32_t kMaxRecords = 4;
    static constexpr uint32_t kNumItems = 40;
    static constexpr float kDefaultMaxHealth = 100.0f;
    // Every player of a multiplayer game has this maximum health.
    static constexpr float kMultiplayerMaxHealth = 125.0f;
    static constexpr int32_t kNoUnderslungType = 5;

    explicit KX_PlayerSetupData(uint32_t playerId);

    // Empty the four slots (Initialise at start-up; Reset before a level loads and Shutdown at the end
    // free the records they hold).
    static void Initialise();
    static void Reset();
    static void Shutdown();

    // The first record, in slot order, for the player; null when none.
    static KX_PlayerSetupData* FindDataForPlayer(uint32_t playerId);
    // Stores the record in the first empty slot. False when all four are taken: the caller keeps it.
    static bool AddDataForPlayer(KX_PlayerSetupData* data);
    // Applies the set-up (story game) or the chosen character (multiplayer) to a local player. Nothing
    // for no player.
    static void InitialiseFromSetupData(KX_ClientActor_Player* player);

    // The multiplayer character and underslung type of a player: from his score record; without one,
    // for a local player whose slot holds a profile, the profile's choice; otherwise 0 and 5 (none).
    static void GetMultiplayerCharacter(uint32_t playerGuid, int32_t& character, int32_t& underslungType);
    // The weapon id of an underslung type; 0 for none (5) and unknown types.
    static uint32_t GetUnderslungWeaponId(int32_t underslungType);

    float m_fMaxHealth = kDefaultMaxHealth;
    uint32_t m_uPlayerId;
    bool m_abItemFlags[kNumItems] = {};
    uint32_t m_auItemCounts[kNumItems] = {};

    static KX_PlayerSetupData* s_apxPlayerDataStorage[kMaxRecords];
};
