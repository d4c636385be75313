// One frame of the multiplayer player list as the scores and lobby pages run it: four players and four
// departed ones shown with the statistics layout (nine columns), every row's texts written again from
// the score table, the table sorted and the selection kept on its player. The reference is the same list
// box with eight rows of nine texts written once, updated alone: the difference is the rebuilding.
#include <benchmark/benchmark.h>

#include "engine/core/Tavik_Timers.h"
#include "engine/menu/Tavik_MenuLayer.h"
#include "engine/net/Tavik_Network.h"
#include "game/core/KX_MP_Scoring.h"
#include "game/core/KX_PlayerInfo.h"
#include "game/core/KX_Settings.h"
#include "game/menus/KX_MenuElement_ListBox.h"
#include "game/menus/KX_MenuElement_PlayerList.h"

namespace {

constexpr uint32_t kPlayers = 4;
constexpr uint32_t kDeparted = 4;
constexpr uint32_t kStatisticsLayout = 2;
constexpr uint32_t kColumns = 9;

KX_PlayerInfo* MakeRecord(uint32_t id, uint32_t points) {
    auto* record = new KX_PlayerInfo(id, id);
    record->SetPlayerName(u"Player");
    record->m_uPoints = points;
    record->m_uKills = points / 10;
    record->m_uDeaths = 3;
    return record;
}

// Four players of another console (so every row carries the select action) and four who left.
void FillTable() {
    KX_MP_Scoring::Shutdown();
    Tavik_Network::s_uInitialClientGuid = 1000;
    KX_Settings::s_uNumberOfLocalPlayers = 1;
    for (uint32_t player = 0; player < kPlayers; ++player) {
        KX_MP_Scoring::s_apxPlayerScores[player] = MakeRecord(2000 + player, 100 * (player + 1));
        KX_MP_Scoring::s_apxTotalScores[player] = MakeRecord(2000 + player, 200 * (player + 1));
    }
    KX_MP_Scoring::s_uNumberOfPlayers = kPlayers;
    KX_MP_Scoring::s_ppxDepartedPlayerScores = new KX_PlayerInfo*[kDeparted]();
    KX_MP_Scoring::s_ppxDepartedTotalScores = new KX_PlayerInfo*[kDeparted]();
    for (uint32_t player = 0; player < kDeparted; ++player) {
        KX_MP_Scoring::s_ppxDepartedPlayerScores[player] = MakeRecord(3000 + player, 50);
        KX_MP_Scoring::s_ppxDepartedTotalScores[player] = MakeRecord(3000 + player, 50);
    }
    KX_MP_Scoring::s_uNumberOfDepartedPlayers = kDeparted;
}

void NoChoice(uint32_t /*player*/, void* /*userData*/) {}

void BM_PlayerList_Update(benchmark::State& state) {
    FillTable();
    Tavik_MenuLayer layer;
    KX_MenuElement_PlayerList list(&layer);
    list.OnActivate();
    list.SetLayout(kStatisticsLayout);
    list.m_bSetUp = false;
    list.Setup();
    list.SetSelectCallback(&NoChoice, nullptr);
    list.Update();
    list.SetSelectedItem(5);
    for (auto _ : state) {
        // The table sorts at most once a millisecond: every measured frame is a new one.
        ++Tavik_Timers::s_uMilliSecondsSinceStart;
        list.Update();
        benchmark::DoNotOptimize(list.GetGuidForSelectedPlayer());
    }
    state.counters["rows"] = static_cast<double>(list.GetNumberOfItems());
    KX_MP_Scoring::Shutdown();
}
BENCHMARK(BM_PlayerList_Update);

void BM_PlayerList_Update_Floor(benchmark::State& state) {
    Tavik_MenuLayer layer;
    KX_MenuElement_ListBox list(&layer);
    float widths[kColumns];
    for (float& width : widths) {
        width = 1.0f;
    }
    list.SetColumns(kColumns, widths);
    for (uint32_t row = 0; row < kPlayers + kDeparted; ++row) {
        KX_List_Item* item = list.AddItem(true);
        for (uint32_t column = 0; column < kColumns; ++column) {
            item->SetColumnText(column, column == 0 ? u"Player" : u"10", true);
        }
    }
    list.SetSelectedItem(5);
    for (auto _ : state) {
        list.Update();
        benchmark::DoNotOptimize(list.GetSelectedItemIndex());
    }
    state.counters["rows"] = static_cast<double>(list.GetNumberOfItems());
}
BENCHMARK(BM_PlayerList_Update_Floor);

}  // namespace
