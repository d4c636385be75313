// Multiplayer players come into play through the rules' respawn wave and the server world: a dead player's
// request fires the flare at a reserved start point, the wave begins the drop pod's respawn there (0x8082,
// the players of one wave 0.2 s apart), and 7.3 s later the respawn itself restores the player and frees
// the start point. Observed as the messages the server players send.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/animation/Tavik_Animation_System.h"
#include "engine/core/Tavik_Timers.h"
#include "game/actors/KX_Msg_ActorEvents.h"
#include "game/core/KX_GameRules.h"
#include "game/core/KX_Msg_RespawnAnswer.h"
#include "game/core/KX_GameStats.h"
#include "game/core/KX_Game_Core.h"
#include "game/core/KX_MP_Scoring.h"
#include "game/core/KX_PlayerInfo.h"
#include "game/core/KX_ServerWorld.h"
#include "game/core/KX_Settings.h"
#include "game/entities/KX_ServerEntity_StartPoint.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/player/KX_Msg_PlayerEvents.h"
#include "game/player/KX_Msg_RespawnFlare.h"
#include "tests/game/player/ServerPlayerSupport.h"
#include "tools/lib/LevelLogicRecordWriter.h"

namespace {
namespace KX_ServerActor_Player_RespawnWave_test_scope {

using namespace server_player_test;
using Player = KX_ServerActor_Player;

// The server of a two-player multiplayer game on a map with two start points, each with its camera place.
class RespawnWave : public ServerPlayerWorld {
protected:
    void SetUp() override {
        ServerPlayerWorld::SetUp();
        KX_Settings::s_bIsServer = true;
        KX_Settings::s_eGameType = 1;
        KX_Settings::s_uLevel = 0;
        KX_Game_Core::s_eLevelStatus = KX_Game_Core::kLevelPlaying;
        KX_GameStats::s_fTimeTaken = 0.0f;
        m_uSavedMilliseconds = Tavik_Timers::s_uMilliSecondsSinceStart;
        Tavik_Timers::s_uMilliSecondsSinceStart = 100000;
        KX_MP_Scoring::Shutdown();
        KX_GameRules::s_uTotalLives = 5;
        KX_GameRules::s_uProgressiveTimeLimit = 0;
        KX_GameRules::s_uStrongholdTimeLimit = 0;
        KX_GameRules::Reset();
        m_apxStarts[0] = Load<KX_ServerEntity_StartPoint>(
            5000, 41, tools::LevelLogicRecordWriter::StartPoint({.position = {-1.5f, -0.2f, 0.0f}, .secondPoint = {-1.5f, -3, -5}}));
        m_apxStarts[1] = Load<KX_ServerEntity_StartPoint>(
            5001, 41, tools::LevelLogicRecordWriter::StartPoint({.position = {1.5f, -0.2f, 0.0f}, .secondPoint = {1.5f, -3, -5}}));
        ASSERT_NE(m_apxStarts[0], nullptr);
        ASSERT_NE(m_apxStarts[1], nullptr);
    }
    void TearDown() override {
        KX_MP_Scoring::Shutdown();
        KX_Settings::s_eGameType = 0;
        KX_Settings::s_bIsServer = true;
        KX_GameRules::s_uTotalLives = 0;
        KX_GameRules::Reset();
        Tavik_Timers::s_uMilliSecondsSinceStart = m_uSavedMilliseconds;
        ServerPlayerWorld::TearDown();
    }

    // A player who joined: in the score table and made far from the start points (so they are free).
    Player* Join(uint32_t guid) {
        EXPECT_NE(KX_MP_Scoring::Server_AddPlayer(guid, u"player", nullptr), nullptr);
        Player* const player = MakeServerPlayer(guid, {20.0f + static_cast<float>(guid - 1000) * 5.0f, 0.0f, 20.0f});
        return player;
    }
    static int32_t StatusOf(uint32_t guid) { return KX_MP_Scoring::GetPlayerInfo(guid)->GetPlayerStatus(); }
    // One frame of the rules, after the given game time and milliseconds.
    static void RulesFrame(float seconds, uint32_t milliseconds) {
        const float saved = Tavik_Timers::s_fGameTime;
        Tavik_Timers::s_fGameTime = seconds;
        Tavik_Timers::s_uMilliSecondsSinceStart += milliseconds;
        KX_GameRules::Update();
        Tavik_Timers::s_fGameTime = saved;
    }

    KX_ServerEntity_StartPoint* m_apxStarts[2] = {};
    uint32_t m_uSavedMilliseconds = 0;
};

TEST_F(RespawnWave, PlayersWhoJoinDeadComeDownAtTheirOwnStartPointsAndArriveWithTheWave) {
    Player* const players[2] = {Join(1000), Join(1001)};
    ASSERT_NE(players[0], nullptr);
    ASSERT_NE(players[1], nullptr);
    EXPECT_TRUE(players[0]->IsDead()) << "a multiplayer player joins dead";

    // Their first updates ask for a respawn: each fires its flare at a start point it reserves.
    Step(*players[0], 0.0f);
    Step(*players[1], 0.0f);
    std::set<uint32_t> reserved;
    for (const Player* const player : players) {
        EXPECT_EQ(StatusOf(player->GetGuid()), KX_MP_PLAYER_STATUS_WAITING_RESPAWN);
        const KX_ServerEntity_StartPoint* const start = KX_ServerEntity_StartPoint::GetStartPointReservedByPlayer(player->GetGuid());
        ASSERT_NE(start, nullptr);
        reserved.insert(start->GetGuid());
    }
    EXPECT_EQ(reserved.size(), 2u) << "two players, two start points";
    const std::vector<Sent> flares = SentOf(KX_Msg_RespawnFlare::kMessageID, Route::CLIENT);
    ASSERT_EQ(flares.size(), 2u);
    EXPECT_EQ(flares[0].source, 1000u);
    EXPECT_EQ(flares[0].As<KX_Msg_RespawnFlare>().m_xPosition,
              KX_ServerEntity_StartPoint::GetStartPointReservedByPlayer(1000)->GetPosition());
    // Asking again while waiting changes nothing.
    Step(*players[0], 0.0f);
    EXPECT_EQ(SentOf(KX_Msg_RespawnFlare::kMessageID).size(), 2u);

    // Before the wave nobody comes down.
    RulesFrame(4.9f, 4900);
    EXPECT_TRUE(SentOf(KX_Msg_BeginRespawn::kMessageID).empty());
    // The wave: both drop pods begin, 0.2 s apart, each player moved onto his start point.
    RulesFrame(0.2f, 200);
    const std::vector<Sent> begun = SentOf(KX_Msg_BeginRespawn::kMessageID, Route::CLIENT_ENTITY);
    ASSERT_EQ(begun.size(), 2u);
    for (uint32_t index = 0; index < 2; ++index) {
        const Player& player = *players[index];
        const KX_ServerEntity_StartPoint* const start = KX_ServerEntity_StartPoint::GetStartPointReservedByPlayer(player.GetGuid());
        ASSERT_NE(start, nullptr);
        EXPECT_EQ(begun[index].source, player.GetGuid());
        EXPECT_TRUE(begun[index].reliable);
        const auto begin = begun[index].As<KX_Msg_BeginRespawn>();
        EXPECT_EQ(begin.m_xStartPosition, start->GetPosition());
        EXPECT_EQ(begin.m_xFocus, start->GetSecondPoint());
        EXPECT_FLOAT_EQ(begin.m_fStartTime, 0.2f * static_cast<float>(index));
        EXPECT_EQ(player.GetPosition(), begin.m_xPosition);
        EXPECT_EQ(StatusOf(player.GetGuid()), KX_MP_PLAYER_STATUS_RESPAWNING);
        EXPECT_TRUE(player.IsDead()) << "still in the pod";
        // The rules clear around the place the server world gives for the arrival.
        Tavik_Vector_3 arrival;
        EXPECT_TRUE(KX_ServerWorld::Get().GetPlayerRespawnPosition(player.GetGuid(), arrival));
        EXPECT_EQ(arrival, begin.m_xPosition);
    }

    // Still coming down at 7.3 s; just after, both arrive with full health and free their start points.
    RulesFrame(0.0f, 7300);
    EXPECT_TRUE(SentOf(KX_Msg_Actor_Respawn::kMessageID).empty());
    RulesFrame(0.0f, 1);
    const std::vector<Sent> arrived = SentOf(KX_Msg_Actor_Respawn::kMessageID, Route::CLIENT_ENTITY);
    ASSERT_EQ(arrived.size(), 2u);
    for (uint32_t index = 0; index < 2; ++index) {
        const Player& player = *players[index];
        EXPECT_EQ(arrived[index].source, player.GetGuid());
        EXPECT_FLOAT_EQ(arrived[index].As<KX_Msg_Actor_Respawn>().m_fHealth, player.GetMaxHealth());
        EXPECT_EQ(arrived[index].As<KX_Msg_Actor_Respawn>().m_xPosition, player.GetPosition());
        EXPECT_FALSE(player.IsDead());
        EXPECT_EQ(StatusOf(player.GetGuid()), KX_MP_PLAYER_STATUS_PLAYING);
        EXPECT_EQ(KX_ServerEntity_StartPoint::GetStartPointReservedByPlayer(player.GetGuid()), nullptr);
    }
    EXPECT_EQ(KX_GameRules::s_uLivesUsed, 2u);
    // Once in play a player asks for nothing more.
    Step(*players[0], 0.1f);
    EXPECT_EQ(SentOf(KX_Msg_RespawnFlare::kMessageID).size(), 2u);
}

// A dead player's update asks the rules for a respawn; their answer reaches his own client through the
// network, which then tells him the countdown to his wave, that the team has no lives left, or nothing
// once the level is over.
struct AnswerRow {
    const char* name;
    uint32_t livesUsed;
    int32_t levelStatus;
    int32_t text;
};

class RespawnAnswer : public RespawnWave, public ::testing::WithParamInterface<AnswerRow> {
protected:
    void SetUp() override {
        RespawnWave::SetUp();
        Tavik_Animation_System::Initialise();
    }
    void TearDown() override {
        KX_ClientActor_Player::DeleteAll();
        KX_Game_Core::s_eLevelStatus = KX_Game_Core::kLevelPlaying;
        RespawnWave::TearDown();
        Tavik_Animation_System::Reset();
    }
};

TEST_P(RespawnAnswer, TheDeadPlayerIsToldWhatTheRulesAnswerToHisRequest) {
    const AnswerRow& row = GetParam();
    KX_GameRules::s_uLivesUsed = row.livesUsed;
    KX_GameRules::s_fTimeUntilRespawnWave = 4.0f;
    KX_Game_Core::s_eLevelStatus = row.levelStatus;
    KX_ClientActor_Player* const client = KX_ClientActor_Player::Create(0, 0);
    ASSERT_NE(client, nullptr);
    Player* const server = Join(client->GetGUID());
    ASSERT_NE(server, nullptr);
    EXPECT_EQ(client->GetRespawnTextID(), -1) << "nothing before the answer";

    Step(*server, 0.0f);
    EXPECT_EQ(SentOf(KX_Msg_RespawnAnswer::kMessageID, Route::PLAYER_MACHINE).size(), 1u);
    EXPECT_EQ(client->GetRespawnTextID(), row.text);
}

INSTANTIATE_TEST_SUITE_P(
    Table, RespawnAnswer,
    ::testing::Values(AnswerRow{"NextWave", 0, KX_Game_Core::kLevelPlaying, KX_ClientActor_Player::kTextRespawnCountdown},
                      AnswerRow{"NoLivesLeft", 5, KX_Game_Core::kLevelPlaying, KX_ClientActor_Player::kTextNoLivesLeft},
                      AnswerRow{"LevelOver", 0, KX_Game_Core::kLevelComplete, -1}),
    [](const ::testing::TestParamInfo<AnswerRow>& info) { return std::string(info.param.name); });

TEST_F(RespawnWave, TheServerWorldRespawnsThroughThePlayerAndRefusesWhatIsMissing) {
    KX_ServerWorld& world = KX_ServerWorld::Get();
    Player* const player = Join(1000);
    ASSERT_NE(player, nullptr);

    // Nothing without a live player; a begun respawn needs its start point.
    EXPECT_FALSE(world.RespawnPlayer(1005, 5000));
    EXPECT_FALSE(world.BeginPlayerRespawn(1005, 5000, 0.0f));
    EXPECT_FALSE(world.StartPlayerFlare(1005, {}));
    EXPECT_FALSE(world.BeginPlayerRespawn(1000, 999, 0.0f));
    EXPECT_FALSE(world.BeginPlayerRespawn(1000, 4242, 0.0f));
    EXPECT_TRUE(Outbox().empty());

    // A respawn at once stands the player on the start point and tells his twins.
    EXPECT_TRUE(world.RespawnPlayer(1000, 5001));
    EXPECT_EQ(player->GetPosition(), m_apxStarts[1]->GetPosition());
    EXPECT_FLOAT_EQ(player->GetHealth(), player->GetMaxHealth());
    EXPECT_EQ(SentOf(KX_Msg_Actor_Respawn::kMessageID, Route::CLIENT_ENTITY).size(), 1u);

    // Without a start point named, a valid one is taken.
    player->MakeDead();
    EXPECT_TRUE(world.RespawnPlayer(1000, 999));
    EXPECT_FALSE(player->IsDead());
    EXPECT_EQ(SentOf(KX_Msg_Actor_Respawn::kMessageID).size(), 2u);

    // A player with no reserved start point arrives where he stands.
    Tavik_Vector_3 arrival;
    EXPECT_TRUE(world.GetPlayerRespawnPosition(1000, arrival));
    EXPECT_EQ(arrival, player->GetPosition());
    EXPECT_FALSE(world.GetPlayerRespawnPosition(1005, arrival));
}

}  // namespace KX_ServerActor_Player_RespawnWave_test_scope
}  // namespace
