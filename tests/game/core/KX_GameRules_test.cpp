// The rules of a game: respawn codes and requests, respawn waves with the clearing of start points, the
// lives and time notices, the ends of a multiplayer level, the restart countdown, the character table,
// the difficulty modifiers and relationships. Observed as the messages the rules send on a console that
// runs both halves, and as the calls they make on a described server world.
#include "game/core/KX_GameRules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Tavik_GetHashID.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/entity/Tavik_Entity_Player.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/net/Tavik_Network.h"
#include "game/core/KX_GameStats.h"
#include "game/core/KX_Game_Core.h"
#include "game/core/KX_MP_Scoring.h"
#include "game/core/KX_Msg_LevelFailed.h"
#include "game/core/KX_Msg_RespawnAnswer.h"
#include "game/core/KX_Msg_RulesNotice.h"
#include "game/core/KX_PlayerInfo.h"
#include "game/core/KX_PlayerProfile.h"
#include "game/core/KX_Settings.h"
#include "tests/engine/entity/Tavik_EntityTestSupport.h"
#include "tests/game/core/ServerWorldTestSupport.h"

namespace {
namespace KX_GameRules_test_scope {

constexpr uint32_t kNoGuid = 999;

// What the rules sent, in order, as short lines: "notice <kind> <value>", "failed <reason>", "won",
// "answer <player> <code> <seconds x 10>".
std::vector<std::string>& Sent() {
    // A function-local static is built on first use and outlives each test, so both message
    // handlers and the player entity append to one list in true sending order. SetUp empties it,
    // and tests that check several steps clear it between them.
    static std::vector<std::string> sent;
    return sent;
}

// Stands in for the project's server handler, reached through a function pointer that SetUp
// installs. A failed level carries a payload with the reason, while for a won level the message ID
// alone is recorded. Other IDs leave no line, so an empty list proves only that none of the
// recorded kinds was sent.
bool CaptureServerMessage(Tavik_Message* message) {
    if (message->m_usID == KX_Msg_LevelFailed::kMessageID) {
        KX_Msg_LevelFailed failed;
        EXPECT_TRUE(Tavik_MessageData::Read(*message, failed));
        Sent().push_back("failed " + std::to_string(failed.m_ucReason));
    } else if (message->m_usID == KX_GameRules::kMessageLevelWon) {
        Sent().push_back("won");
    }
    return true;
}

// The client half of the same console: notices the rules address to clients come back here.
// Respawn answers do not pass through this function; they reach the player entity's HandleMessage.
bool CaptureClientMessage(Tavik_Message* message) {
    if (message->m_usID == KX_Msg_RulesNotice::kMessageID) {
        KX_Msg_RulesNotice notice;
        EXPECT_TRUE(Tavik_MessageData::Read(*message, notice));
        Sent().push_back("notice " + std::to_string(notice.m_uKind) + " " + std::to_string(notice.m_uValue));
    }
    return true;
}

// A local player entity: where the answer to this machine's respawn requests arrives.
class AnsweredPlayer : public Tavik_Entity_Player {
public:
    bool HandleMessage(const Tavik_Message* message) override {
        if (message->m_usID == KX_Msg_RespawnAnswer::kMessageID) {
            KX_Msg_RespawnAnswer answer;
            EXPECT_TRUE(Tavik_MessageData::Read(*message, answer));
            // The wait is recorded in whole tenths, with 0.5 added before the cast so that it
            // rounds instead of truncating. A wait of 4.0 seconds becomes 40.5 and then 40, which
            // keeps the expected lines free of float formatting.
            Sent().push_back("answer " + std::to_string(GetGuid()) + " " + std::to_string(answer.m_uCode) + " " +
                             std::to_string(static_cast<int>(answer.m_fSecondsUntilWave * 10.0f + 0.5f)));
        }
        return true;
    }
    void Render() override {}
    void SetCamera() override {}
    void MakeCommandMessageForServer() override {}
};

// The server of a multiplayer game on a progressive map, with the score table empty and the rules reset.
class RulesTest : public entity_test::EntityWorld {
protected:
    // The base world is set up first and torn down last. Nearly everything after that is static
    // state shared by the whole test program, so each value a case depends on is set here,
    // whatever an earlier test left behind.
    void SetUp() override {
        EntityWorld::SetUp();
        Tavik_Network::s_pfnProject_ServerMessageHandler = CaptureServerMessage;
        Tavik_Network::s_pfnProject_ClientMessageHandler = CaptureClientMessage;
        Sent().clear();
        KX_Settings::s_bIsServer = true;
        KX_Settings::s_eGameType = 1;
        KX_Settings::s_uLevel = 0;
        KX_Settings::s_uNumberOfLocalPlayers = 1;
        KX_Game_Core::s_eLevelStatus = KX_Game_Core::kLevelPlaying;
        KX_GameStats::s_fTimeTaken = 0.0f;
        Tavik_Timers::s_fGameTime = 0.0f;
        // The millisecond clock belongs to the process, so its value is kept and put back in
        // TearDown. Tests run from a fixed 100000 and move it only through Frame.
        m_uSavedMilliseconds = Tavik_Timers::s_uMilliSecondsSinceStart;
        Tavik_Timers::s_uMilliSecondsSinceStart = 100000;
        KX_MP_Scoring::Shutdown();
        KX_GameRules::s_uTotalLives = 5;
        KX_GameRules::s_uProgressiveTimeLimit = 0;
        KX_GameRules::s_uStrongholdTimeLimit = 0;
        KX_GameRules::s_fTimeBetweenRespawns = 15.0f;
        KX_GameRules::Reset();
        // These two hold what the previous update saw, and notices are sent on a difference from
        // them. They are set after Reset so that the first frame starts from a known base: no
        // lives used means no lives notice.
        KX_GameRules::s_uLastUpdate_LivesUsed = 0;
        KX_GameRules::s_fLastUpdate_TimeRemaining = 0.0f;
    }
    // Undoes the statics that cases change directly. The fade needs it as well, because the
    // restart countdown test ends with a fade-out under way that would otherwise reach the next
    // test.
    void TearDown() override {
        KX_MP_Scoring::Shutdown();
        KX_Settings::DeleteAllPlayerProfiles();
        KX_Settings::s_eGameType = 0;
        KX_Settings::s_uLevel = 0;
        // Cases played on a client machine: the next test finds this console the server, as at start.
        KX_Settings::s_bIsServer = true;
        KX_Game_Core::s_eLevelStatus = KX_Game_Core::kLevelPlaying;
        KX_Game_Core::s_eCurrentFadeType = KX_FADE_NONE;
        KX_Game_Core::s_eCurrentFadeAction = KX_FADE_ACTION_NONE;
        KX_GameStats::s_fTimeTaken = 0.0f;
        Tavik_Timers::s_fGameTime = 0.0f;
        Tavik_Timers::s_uMilliSecondsSinceStart = m_uSavedMilliseconds;
        KX_GameRules::s_eFriendlyFire = 2;
        KX_GameRules::s_uTotalLives = 0;
        KX_GameRules::Reset();
        EntityWorld::TearDown();
    }

    // A player in the score table with a live server actor, in the given status.
    KX_PlayerInfo* Player(uint32_t id, int32_t status) {
        KX_PlayerInfo* const info = KX_MP_Scoring::Server_AddPlayer(id, u"player", nullptr);
        // An ASSERT cannot be used in a function that returns a value, so a refused player is only
        // reported and the code runs on. That is why the pointer is tested again before use, and
        // why callers could receive null.
        EXPECT_NE(info, nullptr);
        if (info != nullptr) {
            info->SetPlayerStatus(status);
        }
        // The score table and the described world are separate. Without this entry the player
        // would have a score line but no actor in the world.
        m_xWorld.m_xPlayers.insert(id);
        return info;
    }

    // Plays one update with two independent clocks. The seconds are assigned as this frame's
    // length and drive the wave and restart timers; the milliseconds are added to a running total
    // and drive the steps of a respawn already begun. Frame(0.0f, 3500) therefore moves a respawn
    // forward by 3.5 seconds while the wave timer stands still.
    static void Frame(float seconds, uint32_t milliseconds = 0) {
        Tavik_Timers::s_fGameTime = seconds;
        Tavik_Timers::s_uMilliSecondsSinceStart += milliseconds;
        KX_GameRules::Update();
    }

    world_test::FakeServerWorld m_xWorld;
    uint32_t m_uSavedMilliseconds = 0;
};

// ---- Respawn codes ----

struct RespawnCase {
    const char* name;
    bool server;
    int32_t gameType;
    uint32_t localPlayers;
    uint32_t totalLives;
    uint32_t livesUsed;
    int32_t levelStatus;
    // Statuses of further players, who get the GUIDs from 1101 up. Statuses 4 and 5 count as a
    // life already promised; 3 and 0 do not.
    std::vector<int32_t> otherStatuses;
    // The code returned: 0 lets the player back at once, 1 means no life is left for him, 2 means
    // he must wait for the wave, and 3 means respawning does not apply.
    uint32_t expected;
};

// GoogleTest finds this overload through the argument's type and prints the row's name in a
// failure instead of the bytes of the struct.
void PrintTo(const RespawnCase& row, std::ostream* out) { *out << row.name; }

// The parameter comes in through WithParamInterface because RulesTest already is a test fixture;
// TestWithParam would bring in a second testing::Test base.
class RespawnCodes : public RulesTest, public testing::WithParamInterface<RespawnCase> {};

TEST_P(RespawnCodes, CanPlayerRespawn) {
    const RespawnCase& row = GetParam();
    const uint32_t asker = 1100;
    Player(asker, KX_MP_PLAYER_STATUS_PLAYING);
    uint32_t other = 1101;
    for (const int32_t status : row.otherStatuses) {
        Player(other++, status);
    }
    // The row's settings replace those of SetUp only once all the players are in the table, so the
    // table is filled under the same conditions for each row.
    KX_Settings::s_bIsServer = row.server;
    KX_Settings::s_eGameType = row.gameType;
    KX_Settings::s_uNumberOfLocalPlayers = row.localPlayers;
    KX_GameRules::s_uTotalLives = row.totalLives;
    KX_GameRules::s_uLivesUsed = row.livesUsed;
    KX_Game_Core::s_eLevelStatus = row.levelStatus;
    EXPECT_EQ(KX_GameRules::CanPlayerRespawn(asker), row.expected);
}

// A wave respawn needs lives used plus lives promised to stay below the total. WaitForTheWave has
// 1 + 1 = 2, below 3, and gets code 2; AllLivesUsed has 3 + 0, not below 3, and gets code 1.
// StoryTogether gets code 0 with a total of 0, so lives are not counted in story mode. A level
// already won or lost gives 3 even with lives to spare.
INSTANTIATE_TEST_SUITE_P(
    Codes, RespawnCodes,
    testing::Values(
        RespawnCase{"NotTheServer", false, 1, 1, 5, 0, 0, {}, 3},
        RespawnCase{"StoryAlone", true, 0, 1, 0, 0, 0, {}, 3},
        RespawnCase{"StoryTogether", true, 0, 2, 0, 0, 0, {}, 0},
        RespawnCase{"AllLivesUsed", true, 1, 1, 3, 3, 0, {}, 1},
        RespawnCase{"LevelWon", true, 1, 1, 3, 0, 1, {}, 3},
        RespawnCase{"LevelLost", true, 1, 1, 3, 0, -1, {}, 3},
        RespawnCase{"WaitForTheWave", true, 1, 1, 3, 1, 0, {4}, 2},
        // One life used and two players already promised one each: 1 + 2 is not below 3.
        RespawnCase{"LivesPromisedToOthers", true, 1, 1, 3, 1, 0, {4, 5}, 1},
        RespawnCase{"PlayingOthersPromiseNothing", true, 1, 1, 3, 1, 0, {3, 3, 0}, 2}),
    [](const testing::TestParamInfo<RespawnCase>& info) { return std::string(info.param.name); });

TEST_F(RulesTest, ARequestWithLivesLeftReservesAStartPointAndWaitsForTheWave) {
    // The local player entity takes the first player GUID, so its machine is this one.
    AnsweredPlayer* const local = new AnsweredPlayer();
    const uint32_t id = local->GetGuid();
    KX_PlayerInfo* const info = Player(id, KX_MP_PLAYER_STATUS_PLAYING);
    m_xWorld.m_xStartPoints[7000] = {3.0f, 0.0f, 0.0f};
    KX_GameRules::s_fTimeUntilRespawnWave = 4.0f;

    KX_GameRules::RequestRespawn(id);
    EXPECT_EQ(info->GetPlayerStatus(), KX_MP_PLAYER_STATUS_WAITING_RESPAWN);
    EXPECT_EQ(m_xWorld.GetStartPointReservedByPlayer(id), 7000u);
    EXPECT_EQ(m_xWorld.m_astrCalls, std::vector<std::string>{"flare " + std::to_string(id) + " x 30"});
    // The answer is here without any Frame call, so on this console a message to the local player
    // is delivered inside the request. It holds code 2 and the 4.0 seconds left until the wave, as
    // 40 tenths.
    EXPECT_EQ(Sent(), std::vector<std::string>{"answer " + std::to_string(id) + " 2 40"});

    // A second request while waiting changes nothing.
    KX_GameRules::RequestRespawn(id);
    EXPECT_EQ(Sent().size(), 1u);
    // Counts the messages still held by the network: the answer's message must have been given
    // back by the time the request returns, or repeated requests would use up the supply.
    EXPECT_EQ(Tavik_Network::GetMessagesInUse(), 0u);
}

TEST_F(RulesTest, RequestsThatCannotRespawnAreAnsweredOrDropped) {
    AnsweredPlayer* const local = new AnsweredPlayer();
    const uint32_t id = local->GetGuid();
    KX_PlayerInfo* const info = Player(id, KX_MP_PLAYER_STATUS_PLAYING);

    // A wave respawn with no start point free: nothing is promised and nothing is said.
    KX_GameRules::RequestRespawn(id);
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(info->GetPlayerStatus(), KX_MP_PLAYER_STATUS_PLAYING);

    // No lives left: the player is told so and keeps his status.
    KX_GameRules::s_uLivesUsed = KX_GameRules::s_uTotalLives;
    KX_GameRules::s_fTimeUntilRespawnWave = 1.0f;
    KX_GameRules::RequestRespawn(id);
    // There is still no start point in the world, yet an answer is sent. The refusal for lack of
    // lives does not depend on finding a place; only a wave respawn does.
    EXPECT_EQ(Sent(), std::vector<std::string>{"answer " + std::to_string(id) + " 1 10"});
    EXPECT_EQ(info->GetPlayerStatus(), KX_MP_PLAYER_STATUS_PLAYING);

    // A player the score table does not know is ignored.
    Sent().clear();
    KX_GameRules::RequestRespawn(4242);
    EXPECT_TRUE(Sent().empty());
}

// Code 0 is carried out inside the request itself: the player goes straight to a free start point,
// his status never passes through waiting, and no life is charged.
TEST_F(RulesTest, StoryPartnersRespawnAtOnceWithoutAMessage) {
    KX_Settings::s_eGameType = 0;
    KX_Settings::s_uNumberOfLocalPlayers = 2;
    KX_PlayerInfo* const info = Player(1100, KX_MP_PLAYER_STATUS_PLAYING);
    m_xWorld.m_xStartPoints[7000] = {};
    KX_GameRules::RequestRespawn(1100);
    EXPECT_EQ(m_xWorld.m_astrCalls, std::vector<std::string>{"respawn 1100 at 7000"});
    EXPECT_EQ(info->GetPlayerStatus(), KX_MP_PLAYER_STATUS_PLAYING);
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(KX_GameRules::s_uLivesUsed, 0u);
}

// ---- Respawn waves ----

TEST_F(RulesTest, AWaveRespawnsWaitingPlayersApartAndClearsTheirStartPoints) {
    // Two players wait and one plays, to show that a wave takes only those who are waiting. The
    // start points are 50 m apart, so an object near one cannot be cleared on account of the
    // other.
    KX_PlayerInfo* const first = Player(1100, KX_MP_PLAYER_STATUS_WAITING_RESPAWN);
    KX_PlayerInfo* const second = Player(1101, KX_MP_PLAYER_STATUS_WAITING_RESPAWN);
    KX_PlayerInfo* const playing = Player(1102, KX_MP_PLAYER_STATUS_PLAYING);
    m_xWorld.m_xStartPoints[7000] = {0.0f, 0.0f, 0.0f};
    m_xWorld.m_xStartPoints[7001] = {50.0f, 0.0f, 0.0f};
    m_xWorld.SetStartPointReservingPlayer(7000, 1100);
    m_xWorld.SetStartPointReservingPlayer(7001, 1101);
    // The place where a player will appear can differ from his start point, here by 1 m in height,
    // and the clearing looks around both with different radii.
    m_xWorld.m_xRespawnPositions[1100] = {0.0f, -1.0f, 0.0f};
    m_xWorld.m_xRespawnPositions[1101] = {50.0f, -1.0f, 0.0f};
    // Builds one object for the clearing to judge. All of them lie at z = 0, so distances come
    // from x and y alone.
    auto object = [](uint32_t guid, float x, float y, bool hasHealth, float health) {
        KX_ServerWorld::PhysicalObject physical;
        physical.m_uGuid = guid;
        physical.m_xPosition = {x, y, 0.0f};
        physical.m_bHasHealth = hasHealth;
        physical.m_fHealth = health;
        return physical;
    };
    m_xWorld.m_axPhysicalObjects = {
        object(1, 1.9f, 0.0f, true, 10.0f),     // within 2 m of the start point
        object(2, 2.1f, 0.0f, true, 10.0f),     // just beyond
        object(3, 1.0f, 0.0f, false, 0.0f),     // no health: cannot be killed
        object(4, 1.0f, 0.0f, true, 0.0f),      // already dead
        object(5, 50.3f, -1.0f, true, 10.0f),   // within 0.5 m of the second player's respawn position
        object(6, 50.0f, -3.1f, true, 10.0f),   // 3.1 m off both of the second player's points
    };
    KX_GameRules::s_fTimeUntilRespawnWave = 1.0f;

    // Before the wave is due nobody moves.
    Frame(0.5f, 500);
    EXPECT_TRUE(m_xWorld.m_astrCalls.empty());

    // The second half second brings the timer from 0.5 to exactly 0, and that already counts as
    // due.
    Frame(0.5f, 500);
    // Players of one wave are begun with growing delays, 0 for the first and 2 for the second. The
    // delay is handed to the begin call only; further down both return to play in the same frame.
    const std::vector<std::string> begun = {"begin 1100 at 7000 delay 0", "begin 1101 at 7001 delay 2"};
    EXPECT_EQ(m_xWorld.m_astrCalls, begun);
    EXPECT_EQ(first->GetPlayerStatus(), KX_MP_PLAYER_STATUS_RESPAWNING);
    EXPECT_EQ(second->GetPlayerStatus(), KX_MP_PLAYER_STATUS_RESPAWNING);
    EXPECT_EQ(playing->GetPlayerStatus(), KX_MP_PLAYER_STATUS_PLAYING);
    EXPECT_EQ(KX_GameRules::s_fTimeUntilRespawnWave, 15.0f);

    // 3.5 seconds in: whatever stands where they will appear is killed.
    Frame(0.0f, 3500);
    EXPECT_EQ(m_xWorld.m_xKilled, (std::set<uint32_t>{1, 5}));

    // At 7.3 seconds they are not yet back; the first frame after it brings them back and counts the lives.
    Frame(0.0f, 7300 - 3500);
    // Exactly 7300 milliseconds is not enough, since the comparison is strict; the extra
    // millisecond below tips it. No new call has been added to the two begin calls.
    EXPECT_EQ(m_xWorld.m_astrCalls.size(), 2u);
    // A life is charged when the player is back in play, not when his respawn begins. Until then
    // the promise is visible only in his status.
    EXPECT_EQ(KX_GameRules::s_uLivesUsed, 0u);
    Frame(0.0f, 1);
    const std::vector<std::string> respawned = {"begin 1100 at 7000 delay 0", "begin 1101 at 7001 delay 2",
                                                "respawn 1100 at 7000", "respawn 1101 at 7001"};
    EXPECT_EQ(m_xWorld.m_astrCalls, respawned);
    EXPECT_EQ(first->GetPlayerStatus(), KX_MP_PLAYER_STATUS_PLAYING);
    EXPECT_EQ(second->GetPlayerStatus(), KX_MP_PLAYER_STATUS_PLAYING);
    EXPECT_EQ(KX_GameRules::s_uLivesUsed, 2u);
    // The start points must be released once used, or later waves would find them still taken.
    EXPECT_TRUE(m_xWorld.m_xReservations.empty());
    // The clients hear of the lives once, in the frame they were used.
    EXPECT_EQ(Sent(), std::vector<std::string>{"notice 0 3"});
}

TEST_F(RulesTest, AWaitingPlayerWithoutAReservedStartPointWaitsOn) {
    KX_PlayerInfo* const info = Player(1100, KX_MP_PLAYER_STATUS_WAITING_RESPAWN);
    KX_GameRules::s_fTimeUntilRespawnWave = 0.1f;
    // The frame overshoots the due time by 0.1 seconds. The timer is then set to the full 15.0,
    // not 14.9, so the excess is not carried into the next wave.
    Frame(0.2f);
    EXPECT_EQ(info->GetPlayerStatus(), KX_MP_PLAYER_STATUS_WAITING_RESPAWN);
    EXPECT_TRUE(m_xWorld.m_astrCalls.empty());
    // The wave timer starts over all the same.
    EXPECT_EQ(KX_GameRules::s_fTimeUntilRespawnWave, 15.0f);
}

// ---- Notices and the ends of a level ----

TEST_F(RulesTest, TimeNoticesAndTheProgressiveTimeLimit) {
    KX_GameRules::s_uProgressiveTimeLimit = 2;  // ten minutes
    // Matches the limit of 2 units of 300 seconds, so the first step sees no change. Notices
    // depend on the remaining time crossing a threshold between two updates, which makes this
    // starting value part of the case.
    KX_GameRules::s_fLastUpdate_TimeRemaining = 600.0f;
    // The steps build on each other, as each frame leaves its remaining time for the next. At 300
    // taken, 300 remain and the five-minute notice goes out; at 301 the threshold was already
    // crossed, so nothing follows. At 540, 60 remain and the one-minute notice is sent.
    const struct {
        float timeTaken;
        std::vector<std::string> sent;
    } steps[] = {
        {0.0f, {}},
        {250.0f, {}},
        {300.0f, {"notice 1 5"}},
        {301.0f, {}},
        {539.0f, {}},
        {540.0f, {"notice 1 1"}},
        {599.0f, {}},
        {600.0f, {"failed 1"}},
        // Sent again each frame until the level status changes.
        {601.0f, {"failed 1"}},
    };
    for (const auto& step : steps) {
        Sent().clear();
        KX_GameStats::s_fTimeTaken = step.timeTaken;
        Frame(0.0f);
        EXPECT_EQ(Sent(), step.sent) << "time taken " << step.timeTaken;
    }
    // The level status is what stops the repeated failure message. Even at 700 seconds, well past
    // the limit, an ended level sends nothing.
    KX_Game_Core::s_eLevelStatus = KX_Game_Core::kLevelFailed;
    Sent().clear();
    KX_GameStats::s_fTimeTaken = 700.0f;
    Frame(0.0f);
    EXPECT_TRUE(Sent().empty());
}

TEST_F(RulesTest, TheLargestThresholdCrossedInOneFrameIsTheOneAnnounced) {
    KX_GameRules::s_uProgressiveTimeLimit = 5;  // 25 minutes
    KX_GameRules::s_fLastUpdate_TimeRemaining = 1500.0f;
    // One long frame from 1500 down to 250 remaining: the first threshold tried that was crossed is 300.
    KX_GameStats::s_fTimeTaken = 1250.0f;
    Frame(0.0f);
    // The value is the threshold in minutes, 5, and not the 250 seconds actually left. The
    // one-minute threshold is not reached, so there is a single notice.
    EXPECT_EQ(Sent(), std::vector<std::string>{"notice 1 5"});
}

// SetUp leaves both limits at 0, which means no limit rather than a limit of no time. The second
// frame checks that the state left by the first does not set anything off either.
TEST_F(RulesTest, WithoutATimeLimitTimeNeverEndsTheLevel) {
    KX_GameStats::s_fTimeTaken = 100000.0f;
    Frame(0.0f);
    Frame(0.0f);
    EXPECT_TRUE(Sent().empty());
}

TEST_F(RulesTest, AStrongholdIsWonWhenItsTimeRunsOut) {
    KX_Settings::s_uLevel = 3;
    KX_GameRules::s_uStrongholdTimeLimit = 1;
    // Starting from 30 seconds, below both the five-minute and the one-minute thresholds, the
    // frame crosses only zero. The win then stands alone in the list, with no notice before it.
    KX_GameRules::s_fLastUpdate_TimeRemaining = 30.0f;
    KX_GameStats::s_fTimeTaken = 300.0f;
    Frame(0.0f);
    EXPECT_EQ(Sent(), std::vector<std::string>{"won"});
    // The progressive limit does not apply on a stronghold map.
    EXPECT_EQ(KX_GameRules::GetCurrentMapTimeLimit(), 1);
}

TEST_F(RulesTest, UsingTheLastLifeLosesTheLevelOnceNobodyIsAlive) {
    KX_GameRules::s_uLivesUsed = 5;
    // Set equal to the lives used so that no lives notice is sent and only the question of defeat
    // is left.
    KX_GameRules::s_uLastUpdate_LivesUsed = 5;
    m_xWorld.m_bAnyPlayerWithHealth = true;
    Frame(0.0f);
    EXPECT_TRUE(Sent().empty());
    m_xWorld.m_bAnyPlayerWithHealth = false;
    Frame(0.0f);
    // Reason 2 is defeat by lives, as against reason 1 for time. It needs both conditions: no
    // lives remaining and no player with health, so those still alive may play on after the last
    // life is spent.
    EXPECT_EQ(Sent(), std::vector<std::string>{"failed 2"});
}

TEST_F(RulesTest, LivesRemainingNeverWrapsBelowZero) {
    KX_GameRules::s_uTotalLives = 2;
    KX_GameRules::s_uLivesUsed = 3;
    // The counts are unsigned, so a plain 2 - 3 would give 4294967295 lives. The total can end up
    // below the lives used, and the result must then stop at 0.
    EXPECT_EQ(KX_GameRules::GetLivesRemaining(), 0u);
    m_xWorld.m_bAnyPlayerWithHealth = true;
    KX_GameRules::s_uLastUpdate_LivesUsed = 3;
    Frame(0.0f);
    EXPECT_TRUE(Sent().empty());
}

TEST_F(RulesTest, RestartCountdownAnnouncesThenFadesOutAfterThreeSeconds) {
    KX_GameRules::RequestGameRestartCountdown();
    // The notice is sent by the request itself, before any frame, and its value is the length of
    // the countdown in seconds.
    EXPECT_EQ(Sent(), std::vector<std::string>{"notice 2 3"});
    Frame(2.9f);
    EXPECT_EQ(KX_Game_Core::s_eCurrentFadeType, KX_FADE_NONE);
    // Takes the timer from about 0.1 to about -0.1. Crossing zero starts the fade-out, and the
    // restart is attached to it as the action of the fade.
    Frame(0.2f);
    EXPECT_EQ(KX_Game_Core::s_eCurrentFadeType, KX_FADE_OUT);
    EXPECT_EQ(KX_Game_Core::s_eCurrentFadeAction, KX_FADE_ACTION_RESTART);
    EXPECT_LT(KX_GameRules::s_fGameRestartTimer, 0.0f);
    EXPECT_EQ(Tavik_Network::GetMessagesInUse(), 0u);
}

TEST_F(RulesTest, ClientsOnlyCountDownTheWave) {
    KX_Settings::s_bIsServer = false;
    // This player has all that a wave needs, waiting status and a reserved start point, so the
    // absence of calls below can only be due to the console not being the server.
    Player(1100, KX_MP_PLAYER_STATUS_WAITING_RESPAWN);
    m_xWorld.m_xStartPoints[7000] = {};
    m_xWorld.SetStartPointReservingPlayer(7000, 1100);
    KX_GameRules::s_fTimeUntilRespawnWave = 1.0f;
    KX_GameRules::s_fGameRestartTimer = 0.5f;
    Frame(2.0f);
    // The wave timer runs on to 1 - 2 = -1 and is not set back to 15 as the server would do. The
    // restart timer is not touched at all, even though the frame is longer than the 0.5 seconds it
    // holds.
    EXPECT_EQ(KX_GameRules::s_fTimeUntilRespawnWave, -1.0f);
    EXPECT_EQ(KX_GameRules::s_fGameRestartTimer, 0.5f);
    EXPECT_TRUE(m_xWorld.m_astrCalls.empty());
}

// ---- Profiles ----

TEST_F(RulesTest, ProfileSettingsLoadAndSaveOnlyMarkChanges) {
    KX_PlayerProfile profile(0, false);
    profile.m_ucProgressiveTimeLimit = 2;
    profile.m_ucStrongholdTimeLimit = 4;
    profile.m_uMPTotalLives = 9;
    profile.m_eMPFriendlyFire = 1;
    // Clears the flag after the fields are filled, so that the checks below see only what
    // SaveToProfile marks.
    profile.SetIsChanged(false);
    // A nonzero count, to show that loading a profile also starts the lives afresh, with the
    // client's remaining count set to the new total.
    KX_GameRules::s_uLivesUsed = 3;
    KX_GameRules::LoadFromProfile(&profile);
    EXPECT_EQ(KX_GameRules::s_uProgressiveTimeLimit, 2);
    EXPECT_EQ(KX_GameRules::s_uStrongholdTimeLimit, 4);
    EXPECT_EQ(KX_GameRules::s_uTotalLives, 9u);
    EXPECT_EQ(KX_GameRules::s_eFriendlyFire, 1);
    EXPECT_EQ(KX_GameRules::s_uLivesUsed, 0u);
    EXPECT_EQ(KX_GameRules::s_uLivesRemaining_Client, 9u);

    KX_GameRules::SaveToProfile(&profile);
    // The values just loaded are equal to those in the profile, so saving them must not mark it as
    // changed. Only the stronghold limit going from 4 to 6 does so below.
    EXPECT_FALSE(profile.m_bChanged);
    KX_GameRules::SetTimeLimit(KX_MP_MAP_STRONGHOLD, 6);
    KX_GameRules::SaveToProfile(&profile);
    EXPECT_EQ(profile.m_ucStrongholdTimeLimit, 6);
    EXPECT_TRUE(profile.m_bChanged);
}

// ---- Tables ----

TEST(GameRulesTables, CharactersAndTheirDefaults) {
    EXPECT_EQ(KX_GameRules::GetCharacterSkin(0), Tavik_GetHashID("tolvo_skirmer"));
    EXPECT_EQ(KX_GameRules::GetCharacterSkin(3), Tavik_GetHashID("GI_Dazidi"));
    EXPECT_EQ(KX_GameRules::GetCharacterName(2), 436);
    EXPECT_EQ(KX_GameRules::GetCharacterSpecialAbility(1), 2);
    EXPECT_EQ(KX_GameRules::GetCharacterScoreMultiplier(0), 1.0f);
    EXPECT_EQ(KX_GameRules::GetCharacterScoreMultiplier(1), 1.25f);
    // Valid characters are 0 to 3. The values tried are the first one past the end, a negative one
    // and one far outside; each getter must answer with its own neutral value instead of reading
    // beyond the table.
    for (const int32_t outside : {4, -1, 1000}) {
        EXPECT_EQ(KX_GameRules::GetCharacterName(outside), -1) << outside;
        EXPECT_EQ(KX_GameRules::GetCharacterSkin(outside), 0u) << outside;
        EXPECT_EQ(KX_GameRules::GetCharacterScoreMultiplier(outside), 0.0f) << outside;
        EXPECT_EQ(KX_GameRules::GetCharacterRadarLevel(outside), 0) << outside;
    }
    // Levels 3 and 4 are strongholds and 5 is already progressive, which pins the upper edge of
    // the range.
    EXPECT_EQ(KX_GameRules::GetMapType(3), KX_MP_MAP_STRONGHOLD);
    EXPECT_EQ(KX_GameRules::GetMapType(4), KX_MP_MAP_STRONGHOLD);
    EXPECT_EQ(KX_GameRules::GetMapType(5), KX_MP_MAP_PROGRESSIVE);
}

struct DifficultyCase {
    const char* name;
    bool hasProfile;
    int32_t difficulty;
    float accuracy;
    float regeneration;
    float costItem11;
    float costOther;
    // The three weapons scale in different ways as the difficulty rises: weapon 5 grows from 1 to
    // 2 to 4, weapon 10 changes only at the highest level, and weapon 41 drops to no damage above
    // the lowest.
    float aiWeapon5;
    float aiWeapon10;
    float aiWeapon41;
};

void PrintTo(const DifficultyCase& row, std::ostream* out) { *out << row.name; }

class DifficultyModifiers : public testing::TestWithParam<DifficultyCase> {
protected:
    void TearDown() override { KX_Settings::DeleteAllPlayerProfiles(); }
};

TEST_P(DifficultyModifiers, FollowTheMainProfile) {
    const DifficultyCase& row = GetParam();
    KX_Settings::s_eGameType = 0;
    // Removes profiles left by earlier tests, because the NoProfile row depends on there being
    // none.
    KX_Settings::DeleteAllPlayerProfiles();
    if (row.hasProfile) {
        KX_PlayerProfile* const profile = new KX_PlayerProfile(0, false);
        profile->m_iDifficulty = row.difficulty;
        // The settings keep the profile from here on, and TearDown removes it through
        // DeleteAllPlayerProfiles, so the test must not delete it.
        KX_Settings::SetPlayerProfile(profile, 0);
    }
    EXPECT_EQ(KX_GameRules::GetWeaponAccuracyModifier(), row.accuracy);
    EXPECT_EQ(KX_GameRules::GetHealthRegenRateModifier(), row.regeneration);
    EXPECT_EQ(KX_GameRules::GetManufactureItemCostModifier(11), row.costItem11);
    EXPECT_EQ(KX_GameRules::GetManufactureItemCostModifier(3), row.costOther);
    EXPECT_EQ(KX_GameRules::GetAIDamageModifier(5), row.aiWeapon5);
    EXPECT_EQ(KX_GameRules::GetAIDamageModifier(10), row.aiWeapon10);
    EXPECT_EQ(KX_GameRules::GetAIDamageModifier(41), row.aiWeapon41);
    // Weapon 0 and identifiers beyond the table never scale.
    EXPECT_EQ(KX_GameRules::GetAIDamageModifier(0), 1.0f);
    EXPECT_EQ(KX_GameRules::GetAIDamageModifier(kWeaponIdCount), 1.0f);
    // This value is negative when read as a signed number, so a signed comparison with the table
    // size would let it through.
    EXPECT_EQ(KX_GameRules::GetAIDamageModifier(0x80000000u), 1.0f);
}

// Normal and NoProfile both carry difficulty 0 but differ in result: without a profile nothing is
// scaled, while a profile at level 0 makes the game easier. Hard leaves accuracy, regeneration and
// costs at 1 and changes only the damage done by the AI.
INSTANTIATE_TEST_SUITE_P(
    Levels, DifficultyModifiers,
    testing::Values(DifficultyCase{"NoProfile", false, 0, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f},
                    DifficultyCase{"Normal", true, 0, 0.75f, 1.25f, 0.5f, 0.85f, 1.0f, 1.0f, 1.0f},
                    DifficultyCase{"Hard", true, 1, 1.0f, 1.0f, 1.0f, 1.0f, 2.0f, 1.0f, 0.0f},
                    DifficultyCase{"Developer", true, 2, 5.0f, 1.0f, 2.0f, 1.25f, 4.0f, 0.5f, 0.0f},
                    // A level outside 0 to 2 scales nothing rather than picking a table.
                    DifficultyCase{"OutOfRange", true, 7, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f}),
    [](const testing::TestParamInfo<DifficultyCase>& info) { return std::string(info.param.name); });

// ---- Relationships ----

struct RelationshipCase {
    const char* name;
    bool server;
    uint32_t a;
    uint32_t b;
    // The answers are 0 for friends, 1 for neutral, 2 for enemies and 3 for an entity compared
    // with itself.
    int32_t expected;
};

void PrintTo(const RelationshipCase& row, std::ostream* out) { *out << row.name; }

class Relationships : public RulesTest, public testing::WithParamInterface<RelationshipCase> {};

TEST_P(Relationships, BetweenTwoEntities) {
    const RelationshipCase& row = GetParam();
    // The first number of each NPC is also a key of m_xAllegianceGroups: 3000 leads to 20, and 20
    // to group 0. The two tables have to be kept in step when an NPC is added.
    m_xWorld.m_xPlayers = {1000, 1001};
    m_xWorld.m_xNPCs[3000] = {20, 0};  // an enemy soldier
    m_xWorld.m_xNPCs[3001] = {21, 1};  // an ally
    m_xWorld.m_xNPCs[3002] = {22, 3};  // a neutral creature
    m_xWorld.m_xAllegianceGroups = {{20, 0}, {21, 2}, {22, 3}};
    m_xWorld.AddHittable(4000, {}, 0x8024);  // a dropship
    m_xWorld.AddHittable(4001, {}, 0x8006);  // a door
    KX_Settings::s_bIsServer = row.server;
    EXPECT_EQ(KX_GameRules::GetEntityRelationship(row.a, row.b), row.expected);
}

// Hostility is judged between a player and something else, in either order; two NPCs are neutral
// even when one is an enemy and the other an ally. An unknown GUID such as 5555 is neutral too. On
// a client the answer is 1 throughout, even for an entity and itself, so the server check comes
// before the comparison of the two GUIDs.
INSTANTIATE_TEST_SUITE_P(
    Pairs, Relationships,
    testing::Values(RelationshipCase{"TwoPlayers", true, 1000, 1001, 0},
                    RelationshipCase{"Self", true, 3000, 3000, 3},
                    RelationshipCase{"PlayerAndEnemyNPC", true, 1000, 3000, 2},
                    RelationshipCase{"EnemyNPCAndPlayer", true, 3000, 1000, 2},
                    RelationshipCase{"PlayerAndAlly", true, 1000, 3001, 0},
                    RelationshipCase{"PlayerAndNeutralNPC", true, 1000, 3002, 1},
                    RelationshipCase{"PlayerAndDropship", true, 1000, 4000, 2},
                    RelationshipCase{"PlayerAndDoor", true, 1000, 4001, 1},
                    RelationshipCase{"PlayerAndNothing", true, 1000, 5555, 1},
                    RelationshipCase{"TwoNPCs", true, 3000, 3001, 1},
                    RelationshipCase{"OnAClient", false, 1000, 3000, 1},
                    RelationshipCase{"SelfOnAClient", false, 1000, 1000, 1}),
    [](const testing::TestParamInfo<RelationshipCase>& info) { return std::string(info.param.name); });

}  // namespace KX_GameRules_test_scope
}  // namespace
