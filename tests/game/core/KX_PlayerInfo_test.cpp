/*
 * Checks the record kept for one player of a game: how its counters become a score, how a status
 * change is stamped with the time, what a reset clears, and how a round's counters are added to
 * the totals. The tests set the record's public fields directly, call one method and read the
 * fields back. Two pieces of global state matter, the millisecond clock and the game type, and the
 * fixture holds the first at a known value and puts both back afterwards.
 */
#include "game/core/KX_PlayerInfo.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/Tavik_Timers.h"
#include "game/core/KX_Settings.h"

namespace {
namespace KX_PlayerInfo_test_scope {

class PlayerInfoTest : public testing::Test {
protected:
    // The clock is held at 5000 so that a stamped time can be compared exactly. A test that needs
    // time to pass sets it forward by hand.
    void SetUp() override {
        savedMilliseconds_ = Tavik_Timers::s_uMilliSecondsSinceStart;
        Tavik_Timers::s_uMilliSecondsSinceStart = 5000;
    }
    void TearDown() override {
        Tavik_Timers::s_uMilliSecondsSinceStart = savedMilliseconds_;
        KX_Settings::s_eGameType = 0;
    }
    uint32_t savedMilliseconds_ = 0;
};

// One row of counters and the score they must give. The sum is damage dealt plus points plus bonus
// points, less 150 for a death, and the character's multiplier is applied to that sum.
struct ScoreCase {
    const char* name;
    int32_t character;
    int32_t status;
    uint32_t damageDealt;
    uint32_t points;
    uint32_t bonusPoints;
    uint32_t deaths;
    int32_t score;
};

TEST_F(PlayerInfoTest, TheScoreTakesTheMultiplierOfTheCharacterThatCounts) {
    const ScoreCase cases[] = {
        // (900 - 300) x 1.25
        {"PlayingCharacter1", 1, KX_MP_PLAYER_STATUS_PLAYING, 500, 300, 100, 2, 750},
        // -7 x 1.25 = -8.75: half away from zero
        {"NegativeRoundsAwayFromZero", 1, KX_MP_PLAYER_STATUS_PLAYING, 143, 0, 0, 1, -9},
        // Before play (and after a round) the score character counts: character 0, multiplier 1.0.
        {"AfterTheRound", 1, KX_MP_PLAYER_STATUS_NOT_READY, 500, 300, 100, 2, 600},
        {"ReadyInTheLobby", 1, KX_MP_PLAYER_STATUS_READY, 500, 300, 100, 2, 600},
        {"EnteredPlay", 1, KX_MP_PLAYER_STATUS_ENTERED_PLAY, 500, 300, 100, 2, 750},
        {"Zero", 1, KX_MP_PLAYER_STATUS_PLAYING, 0, 0, 0, 0, 0},
        // Counters from the server's messages that the multiplier takes past the 32-bit range saturate.
        {"PastTheLargestScore", 1, KX_MP_PLAYER_STATUS_PLAYING, 2000000000u, 0, 0, 0, INT32_MAX},
        {"PastTheSmallestScore", 1, KX_MP_PLAYER_STATUS_PLAYING, 0x80000000u, 0, 0, 0, INT32_MIN},
    };
    for (const ScoreCase& entry : cases) {
        KX_PlayerInfo info(1000, 0);
        info.m_eCharacter = entry.character;
        info.m_eStatus = entry.status;
        info.m_uDamageDealt = entry.damageDealt;
        info.m_uPoints = entry.points;
        info.m_uBonusPoints = entry.bonusPoints;
        info.m_uDeaths = entry.deaths;
        EXPECT_EQ(info.GetPlayerScore(), entry.score) << entry.name;
    }
}

TEST_F(PlayerInfoTest, AStatusChangeIsStampedOnceAndMarksTheRecord) {
    KX_PlayerInfo info(1000, 0);
    info.SetIsReady(true);
    EXPECT_TRUE(info.GetIsReady());
    EXPECT_TRUE(info.m_bChanged);
    EXPECT_EQ(info.m_uStatusTime, 5000u);
    // Cleared by hand so that a second mark would show. With the clock moved to 7000, setting the
    // status it already has must change neither the flag nor the stamp; only the real change to
    // not ready takes the new time.
    info.m_bChanged = false;
    Tavik_Timers::s_uMilliSecondsSinceStart = 7000;
    info.SetIsReady(true);
    EXPECT_EQ(info.m_uStatusTime, 5000u);
    EXPECT_FALSE(info.m_bChanged);
    info.SetIsReady(false);
    EXPECT_EQ(info.GetPlayerStatus(), KX_MP_PLAYER_STATUS_NOT_READY);
    EXPECT_EQ(info.m_uStatusTime, 7000u);
    info.SetPlayerStatus(KX_MP_PLAYER_STATUS_RESPAWNING);
    EXPECT_FALSE(info.GetIsReady());
}

// Runs the same reset once as a story game (type 0) and once as multiplayer (type 1). Only the
// deaths differ, 4 against 0; the other fields checked must come out the same in both.
TEST_F(PlayerInfoTest, AStoryPlayersDeathsSurviveAResetButAMultiplayerRoundStartsAfresh) {
    for (int32_t gameType : {0, 1}) {
        KX_Settings::s_eGameType = gameType;
        KX_PlayerInfo info(1000, 0);
        info.m_uDeaths = 4;
        info.m_uKills = 3;
        info.m_uDamageTaken = 8;
        // Moved away from the worst rating, which is what Reset must bring back.
        info.m_uLatencyRating = 0;
        info.m_uFlareHandle = 12;
        // This change marks the record, so the false m_bChanged checked below comes from Reset and
        // not from a record that was never marked.
        info.SetPlayerStatus(KX_MP_PLAYER_STATUS_PLAYING);
        info.Reset();
        EXPECT_EQ(info.m_uDeaths, gameType == 0 ? 4u : 0u) << gameType;
        EXPECT_EQ(info.m_uKills + info.m_uDamageTaken, 0u) << gameType;
        EXPECT_EQ(info.m_uLatencyRating, KX_PlayerInfo::kWorstLatencyRating) << gameType;
        EXPECT_EQ(info.GetPlayerStatus(), KX_MP_PLAYER_STATUS_NOT_READY) << gameType;
        EXPECT_FALSE(info.m_bChanged) << gameType;
        EXPECT_EQ(info.m_uFlareHandle, 0u) << gameType;
    }
}

TEST_F(PlayerInfoTest, ARoundAddsEveryCounterButDamageTaken) {
    KX_PlayerInfo totals(1000, 0);
    KX_PlayerInfo round(1000, 0);
    // Pointers to members let the same two loops fill and check the counters that operator+= must
    // add. A counter that joins the sum belongs in this list.
    uint32_t KX_PlayerInfo::*const added[] = {
        &KX_PlayerInfo::m_uKills,          &KX_PlayerInfo::m_uTeamKills,   &KX_PlayerInfo::m_uSuicides,
        &KX_PlayerInfo::m_uDeaths,         &KX_PlayerInfo::m_uGrenadesThrown, &KX_PlayerInfo::m_uMinesLaid,
        &KX_PlayerInfo::m_uWeapon4Kills,   &KX_PlayerInfo::m_uDamageDealt, &KX_PlayerInfo::m_uPoints,
        &KX_PlayerInfo::m_uBonusPoints,    &KX_PlayerInfo::m_uKillMoves,   &KX_PlayerInfo::m_uSalvageCollected,
        &KX_PlayerInfo::m_uReservedCounter, &KX_PlayerInfo::m_uHeadshots,  &KX_PlayerInfo::m_uTankShots,
        &KX_PlayerInfo::m_uShotsFired,     &KX_PlayerInfo::m_uShotsHit};
    uint32_t value = 1;
    // The counters get different amounts, 1 for the first, 2 for the second and so on, over a base
    // of 100. The second must therefore end at 102, and a counter added to the wrong field shows.
    for (auto counter : added) {
        totals.*counter = 100;
        round.*counter = value++;
    }
    totals.m_uDamageTaken = 100;
    round.m_uDamageTaken = 50;
    totals += round;
    value = 1;
    for (auto counter : added) {
        EXPECT_EQ(totals.*counter, 100 + value) << "counter " << value;
        ++value;
    }
    // Still 100 and not 150: damage taken stays out of the totals.
    EXPECT_EQ(totals.m_uDamageTaken, 100u);
}

TEST_F(PlayerInfoTest, NamesAreCutToFifteenCharactersAndAMissingNameChangesNothing) {
    KX_PlayerInfo info(1000, 0);
    info.SetPlayerName(u"Alexander the Great");
    EXPECT_EQ(std::u16string(info.GetPlayerName()), u"Alexander the G");
    // Neither a null pointer nor an empty string clears the name; both leave the one already
    // stored.
    info.SetPlayerName(nullptr);
    info.SetPlayerName(u"");
    EXPECT_EQ(std::u16string(info.GetPlayerName()), u"Alexander the G");
    // A shorter name must end at its own terminator, with nothing of the longer name showing
    // behind it.
    info.SetPlayerName(u"Bo");
    EXPECT_EQ(std::u16string(info.GetPlayerName()), u"Bo");
}

TEST_F(PlayerInfoTest, ARunningFlareIsKeptAndAStoppedOneIsForgotten) {
    KX_PlayerInfo info(1000, 0);
    info.m_uFlareHandle = 77;  // a flare already burns
    // A handle other than 0 means a flare is already running, so the start must neither make a
    // second one nor lose the handle. Stopping sets the handle back to 0.
    info.StartRespawnFlare(Tavik_Vector_3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(info.m_uFlareHandle, 77u);
    info.StopRespawnFlare();
    EXPECT_EQ(info.m_uFlareHandle, 0u);
}

}  // namespace KX_PlayerInfo_test_scope
}  // namespace
