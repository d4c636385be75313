// Per-player set-up data of a level: what a player starts the level with, keyed by player id.
// Not built yet beyond the store the level file fills: the records are kept, the player they set up
// comes later.
#pragma once

#include "engine/core/Tavik_Base.h"

class KX_ClientActor_Player;

class KX_PlayerSetupData {
public:
    static constexpr uint32_t kMaxRecords = 4;
    static constexpr uint32_t kNumItems = 40;

    explicit KX_PlayerSetupData(uint32_t playerId);

    static void Initialise();
    static void Shutdown();
    static void Reset();

    static KX_PlayerSetupData* FindDataForPlayer(uint32_t playerId);
    // False when all slots are taken: the caller keeps ownership.
    static bool AddDataForPlayer(KX_PlayerSetupData* data);
    static void InitialiseFromSetupData(KX_ClientActor_Player* player);

    uint32_t m_uPlayerId;
    float m_fFirstField = 100.0f;
    bool m_abItemFlags[kNumItems] = {};
    uint32_t m_auItemCounts[kNumItems] = {};

    static KX_PlayerSetupData* s_apxRecords[kMaxRecords];
};
