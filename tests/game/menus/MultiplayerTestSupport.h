// The score table of the multiplayer page tests, filled directly: players with points, and departed
// players moved to the departed tables the way a console that tracks them would. This console's own
// players start at 1000.
#pragma once

#include <new>

#include "engine/core/Tavik_Timers.h"
#include "engine/net/Tavik_Network.h"
#include "game/core/KX_MP_Scoring.h"
#include "game/core/KX_PlayerInfo.h"

namespace mp_test {

constexpr uint32_t kFirstLocalPlayer = 1000;
constexpr uint32_t kDepartedCapacity = 8;

// Empties the table and makes this console's first player id 1000.
inline void ResetTable() {
    KX_MP_Scoring::Shutdown();
    Tavik_Network::s_uInitialClientGuid = kFirstLocalPlayer;
    Tavik_Network::s_bDedicatedServer = false;
}

// A round record and its totals; points make the score (the default character counts them once).
inline KX_PlayerInfo* AddPlayer(uint32_t id, const char16_t* name, uint32_t points) {
    const uint32_t slot = KX_MP_Scoring::s_uNumberOfPlayers;
    if (slot >= KX_MP_Scoring::kMaxPlayers) {
        return nullptr;
    }
    auto* round = new KX_PlayerInfo(id, slot);
    auto* totals = new KX_PlayerInfo(id, slot);
    round->SetPlayerName(name);
    totals->SetPlayerName(name);
    round->m_uPoints = points;
    totals->m_uPoints = points * 2;
    KX_MP_Scoring::s_apxPlayerScores[slot] = round;
    KX_MP_Scoring::s_apxTotalScores[slot] = totals;
    KX_MP_Scoring::s_uNumberOfPlayers = slot + 1;
    return round;
}

// Moves the player's records to the end of the departed tables.
inline bool Depart(uint32_t id) {
    if (KX_MP_Scoring::s_ppxDepartedPlayerScores == nullptr) {
        KX_MP_Scoring::s_ppxDepartedPlayerScores = new KX_PlayerInfo*[kDepartedCapacity]();
        KX_MP_Scoring::s_ppxDepartedTotalScores = new KX_PlayerInfo*[kDepartedCapacity]();
    }
    const uint32_t count = KX_MP_Scoring::s_uNumberOfPlayers;
    for (uint32_t index = 0; index < count; ++index) {
        if (KX_MP_Scoring::s_apxPlayerScores[index]->GetPlayerId() != id) {
            continue;
        }
        KX_PlayerInfo* totals = nullptr;
        for (uint32_t t = 0; t < count; ++t) {
            if (KX_MP_Scoring::s_apxTotalScores[t]->GetPlayerId() == id) {
                totals = KX_MP_Scoring::s_apxTotalScores[t];
                KX_MP_Scoring::s_apxTotalScores[t] = KX_MP_Scoring::s_apxTotalScores[count - 1];
            }
        }
        const uint32_t departed = KX_MP_Scoring::s_uNumberOfDepartedPlayers++;
        KX_MP_Scoring::s_ppxDepartedPlayerScores[departed] = KX_MP_Scoring::s_apxPlayerScores[index];
        KX_MP_Scoring::s_ppxDepartedTotalScores[departed] = totals;
        KX_MP_Scoring::s_apxPlayerScores[index] = KX_MP_Scoring::s_apxPlayerScores[count - 1];
        KX_MP_Scoring::s_apxPlayerScores[count - 1] = nullptr;
        KX_MP_Scoring::s_apxTotalScores[count - 1] = nullptr;
        KX_MP_Scoring::s_uNumberOfPlayers = count - 1;
        return true;
    }
    return false;
}

// Lets the next sort run (the table sorts at most once per millisecond and order).
inline void NextMillisecond() { ++Tavik_Timers::s_uMilliSecondsSinceStart; }

}  // namespace mp_test
