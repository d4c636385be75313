/*
 * Checks how the game statistics turn kills, damage, shots and salvage into a player's counters,
 * and how those counters go into a checkpoint block and come back. Each test starts with a fake
 * server world, logging switched on and a single player record. It then calls the static
 * KX_GameStats functions and reads the result from that record or from the static totals. The
 * world, the scoring records and the statistics are all global state, so the fixture sets them up
 * and clears them around each test. The later tests build blocks word by word to fix their layout,
 * the accepted versions and the chunk header.
 */
#include "game/core/KX_GameStats.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/resource/Tavik_StaticSaveBlock.h"
#include "game/core/KX_MP_Scoring.h"
#include "game/core/KX_PlayerInfo.h"
#include "game/core/KX_ServerWorld.h"
#include "game/core/KX_Settings.h"
#include "tests/game/core/ServerWorldTestSupport.h"

namespace {
namespace KX_GameStats_test_scope {

constexpr uint32_t kPlayer = 1000;
constexpr uint32_t kOtherPlayer = 1001;
constexpr uint32_t kEnemySoldier = 200001;
constexpr uint32_t kPillBox = 200002;
constexpr uint32_t kDoor = 200003;
constexpr uint32_t kDropship = 200004;

// The server's entities as the statistics meet them: live players, one enemy soldier worth 12.5
// points, and a few hittable objects that are not actors.
class FakeWorld : public KX_ServerWorld {
public:
    bool IsLivePlayer(uint32_t guid) override { return m_xPlayers.count(guid) != 0; }
    bool GetNPCCharacterType(uint32_t guid, int32_t& characterType) override {
        if (guid != kEnemySoldier) {
            return false;
        }
        characterType = 10;
        return true;
    }
    // One allegiance for every character type is enough here: the soldier is the only entity that
    // has a type, and the tests count it as the players' enemy.
    int32_t CharTypeToAllegiance(int32_t /*characterType*/) override { return 0; }
    bool GetScoreValue(uint32_t guid, float& value) override {
        if (guid != kEnemySoldier) {
            return false;
        }
        value = m_fSoldierValue;
        return true;
    }
    bool GetHittableClassification(uint32_t guid, uint16_t& classification) override {
        return world_test::Lookup(m_xObjects, guid, classification);
    }

    // Both players are alive to the world, but SetUp makes a scoring record for kPlayer alone. A
    // test that needs kOtherPlayer's counters has to create that record itself.
    std::set<uint32_t> m_xPlayers{kPlayer, kOtherPlayer};
    // GetScoreValue refuses all three objects, so the 175 and 200 points expected in the kill
    // table cannot come from the soldier's value.
    std::map<uint32_t, uint16_t> m_xObjects{{kPillBox, 0x8028}, {kDoor, 0x800A}, {kDropship, 0x8024}};
    // Halfway between two whole numbers, so the rounding shows in the points: a kill gives 13,
    // where cutting off the fraction would give 12.
    float m_fSoldierValue = 12.5f;
};

class GameStatsTest : public testing::Test {
protected:
    // The old records go before the player is created, so player_ is the first and only record.
    // The salvage and block tests depend on that.
    void SetUp() override {
        KX_ServerWorld::Install(&world_);
        KX_Settings::s_bIsServer = true;
        KX_Settings::s_eGameType = 0;
        KX_MP_Scoring::Shutdown();
        KX_GameStats::Reset();
        KX_GameStats::StartLogging();
        player_ = KX_MP_Scoring::Client_CreatePlayer(kPlayer);
        // A fatal failure in SetUp keeps googletest from running the test body, so no test goes on
        // to use a null player_.
        ASSERT_NE(player_, nullptr);
    }
    void TearDown() override {
        KX_GameStats::StopLogging();
        KX_GameStats::Reset();
        KX_MP_Scoring::Shutdown();
        // The installed world is a member of this fixture and dies with it, so the global pointer
        // must be cleared before then.
        KX_ServerWorld::Install(nullptr);
    }

    // Builds the expected block: version, time, then the counter words, 8 + 4 * n bytes in all.
    // Fourteen words make 64 bytes, thirteen make 60.
    static std::vector<uint8_t> Block(uint32_t version, float time, const std::vector<uint32_t>& words) {
        std::vector<uint8_t> bytes(8 + 4 * words.size());
        Tavik_DataWriter writer(bytes.data(), static_cast<uint32_t>(bytes.size()));
        writer.WriteU32(version);
        writer.WriteFloat(time);
        for (uint32_t word : words) {
            writer.WriteU32(word);
        }
        return bytes;
    }

    FakeWorld world_;
    // Belongs to KX_MP_Scoring, which made it; the fixture never deletes it, and it must not be
    // used after KX_MP_Scoring::Shutdown.
    KX_PlayerInfo* player_ = nullptr;
};

// ---- Kills and points -----------------------------------------------------------------------------

struct KillCase {
    const char* name;
    uint32_t killer;
    uint32_t victim;
    bool weapon4;
    uint32_t kills;
    uint32_t weapon4Kills;
    uint32_t suicides;
    uint32_t teamKills;
    uint32_t points;
};

// One row for each relation between killer and victim. The team mate has no record in this test,
// so that row shows only the killer's side.
TEST_F(GameStatsTest, AKillCountsByWhatTheVictimWasToTheKiller) {
    const KillCase cases[] = {
        {"OwnGrenade", kPlayer, kPlayer, false, 0, 0, 1, 0, 0},
        {"EnemySoldierWorth12_5", kPlayer, kEnemySoldier, false, 1, 0, 0, 0, 13},
        {"EnemyByWeapon4", kPlayer, kEnemySoldier, true, 1, 1, 0, 0, 13},
        {"PillBoxIsNoActor", kPlayer, kPillBox, false, 1, 0, 0, 0, 175},
        {"Dropship", kPlayer, kDropship, false, 1, 0, 0, 0, 200},
        {"DoorGainsNothing", kPlayer, kDoor, false, 0, 0, 0, 0, 0},
        {"TeamMate", kPlayer, kOtherPlayer, false, 0, 0, 0, 1, 0},
    };
    for (const KillCase& entry : cases) {
        // The rows share one record, so without this the kills and points of earlier rows would
        // add to the next one.
        player_->Reset();
        KX_GameStats::RegisterKill(entry.killer, entry.victim, entry.weapon4);
        EXPECT_EQ(player_->m_uKills, entry.kills) << entry.name;
        EXPECT_EQ(player_->m_uWeapon4Kills, entry.weapon4Kills) << entry.name;
        EXPECT_EQ(player_->m_uSuicides, entry.suicides) << entry.name;
        EXPECT_EQ(player_->m_uTeamKills, entry.teamKills) << entry.name;
        EXPECT_EQ(player_->m_uPoints, entry.points) << entry.name;
        // Killing oneself is no death of one's own.
        EXPECT_EQ(player_->m_uDeaths, 0u) << entry.name;
        EXPECT_TRUE(player_->m_bChanged) << entry.name;
    }
}

TEST_F(GameStatsTest, AVictimWithARecordDiesEvenWhenTheKillerHasNone) {
    KX_PlayerInfo* const other = KX_MP_Scoring::Client_CreatePlayer(kOtherPlayer);
    ASSERT_NE(other, nullptr);
    // The soldier has no scoring record, yet the victim's death must still count. The second kill,
    // by a team mate, brings the deaths to 2 and also counts as a team kill.
    KX_GameStats::RegisterKill(kEnemySoldier, kOtherPlayer, false);
    EXPECT_EQ(other->m_uDeaths, 1u);
    KX_GameStats::RegisterKill(kPlayer, kOtherPlayer, false);
    EXPECT_EQ(other->m_uDeaths, 2u);
    EXPECT_EQ(player_->m_uTeamKills, 1u);
}

TEST_F(GameStatsTest, AKillMoveIsWorthFourTimesTheRoundedScoreValue) {
    KX_GameStats::RegisterKillMove(kPlayer, kEnemySoldier);
    EXPECT_EQ(player_->m_uKillMoves, 1u);
    // 12.5 is rounded to 13 first and then multiplied by four, giving 52. Multiplying before
    // rounding would give 50.
    EXPECT_EQ(player_->m_uPoints, 52u);
    // A kill move on something that is not an actor counts, but is worth nothing.
    KX_GameStats::RegisterKillMove(kPlayer, kPillBox);
    EXPECT_EQ(player_->m_uKillMoves, 2u);
    EXPECT_EQ(player_->m_uPoints, 52u);
    // A negative score value never wraps the points round.
    world_.m_fSoldierValue = -3.0f;
    // The points are unsigned: adding -3 unguarded would turn 52 into 49, and from a total of 0 it
    // would wrap to a huge number. Both kinds of kill must leave 52 alone.
    KX_GameStats::RegisterKill(kPlayer, kEnemySoldier, false);
    KX_GameStats::RegisterKillMove(kPlayer, kEnemySoldier);
    EXPECT_EQ(player_->m_uPoints, 52u);
}

// ---- Damage, shots and salvage --------------------------------------------------------------------

TEST_F(GameStatsTest, DamageRoundsHalfAwayFromZeroAndCountsOnlyAgainstEnemies) {
    // 2.5 tells the rounding rules apart: half away from zero gives 3, while truncation or
    // rounding to even gives 2.
    KX_GameStats::RegisterDamage(kPlayer, kEnemySoldier, 2.5f);
    EXPECT_EQ(player_->m_uDamageDealt, 3u);
    KX_GameStats::RegisterDamage(kPlayer, kDoor, 50.0f);
    KX_GameStats::RegisterDamage(kPlayer, kOtherPlayer, 50.0f);
    EXPECT_EQ(player_->m_uDamageDealt, 3u);
    KX_GameStats::RegisterDamageTaken(kPlayer, 7.49f);
    // Negative damage must neither lower the total nor wrap it, so the 7 from the 7.49 before it
    // stays.
    KX_GameStats::RegisterDamageTaken(kPlayer, -20.0f);
    EXPECT_EQ(player_->m_uDamageTaken, 7u);
}

TEST_F(GameStatsTest, NothingCountsWhileLoggingIsOff) {
    KX_GameStats::StopLogging();
    // This step is offered to Update twice, first with logging off and then with it on. A final
    // time of 0.5 rather than 1.0 proves that the first one was not added.
    Tavik_Timers::s_fGameTime = 0.5f;
    KX_GameStats::Update();
    KX_GameStats::RegisterKill(kPlayer, kEnemySoldier, true);
    KX_GameStats::RegisterDamage(kPlayer, kEnemySoldier, 10.0f);
    KX_GameStats::RegisterShotFired(kPlayer, true);
    KX_GameStats::RegisterGrenadeThrow(kPlayer);
    KX_GameStats::RegisterKillMove(kPlayer, kEnemySoldier);
    KX_GameStats::RegisterSalvageCollected(5);
    KX_GameStats::RegisterSalvageInLevel(40);
    EXPECT_EQ(KX_GameStats::s_fTimeTaken, 0.0f);
    EXPECT_EQ(player_->m_uKills + player_->m_uDamageDealt + player_->m_uShotsFired + player_->m_uGrenadesThrown +
                  player_->m_uKillMoves + player_->m_uSalvageCollected,
              0u);
    EXPECT_FALSE(player_->m_bChanged);
    // The level's salvage is counted as the piles are made, logging or not.
    EXPECT_EQ(KX_GameStats::s_uTotalSalvage, 40u);

    KX_GameStats::StartLogging();
    KX_GameStats::Update();
    KX_GameStats::RegisterShotFired(kPlayer, false);
    KX_GameStats::RegisterShotFired(kPlayer, true);
    // A GUID without a record is ignored, so player_ keeps two shots fired, of which only the one
    // passed with true is a hit.
    KX_GameStats::RegisterShotFired(4242, true);  // nobody's
    EXPECT_EQ(KX_GameStats::s_fTimeTaken, 0.5f);
    EXPECT_EQ(player_->m_uShotsFired, 2u);
    EXPECT_EQ(player_->m_uShotsHit, 1u);
    // The timer is global and TearDown does not restore it, so it is put back here for later
    // tests.
    Tavik_Timers::s_fGameTime = 0.0f;
}

TEST_F(GameStatsTest, SalvageIsCollectedOnlyInAOnePlayerGame) {
    // The call names no player: the salvage goes to the sole record. Once a second record exists,
    // the same call credits neither player.
    KX_GameStats::RegisterSalvageCollected(30);
    EXPECT_EQ(player_->m_uSalvageCollected, 30u);
    KX_PlayerInfo* const other = KX_MP_Scoring::Client_CreatePlayer(kOtherPlayer);
    ASSERT_NE(other, nullptr);
    KX_GameStats::RegisterSalvageCollected(30);
    EXPECT_EQ(player_->m_uSalvageCollected, 30u);
    EXPECT_EQ(other->m_uSalvageCollected, 0u);
}

// ---- The checkpoint block -------------------------------------------------------------------------

TEST_F(GameStatsTest, TheBlockCarriesTheFirstPlayersCountersInFileOrder) {
    // The order of this list is the order of the words in the block. Each counter gets its own
    // value, 101 to 114, so two swapped fields would show up in the comparison.
    uint32_t* const counters[] = {&player_->m_uKills,        &player_->m_uTeamKills,      &player_->m_uGrenadesThrown,
                                  &player_->m_uMinesLaid,    &player_->m_uReservedCounter, &player_->m_uShotsFired,
                                  &player_->m_uKillMoves,    &player_->m_uSalvageCollected, &player_->m_uWeapon4Kills,
                                  &player_->m_uHeadshots,    &player_->m_uTankShots,      &player_->m_uShotsHit,
                                  &player_->m_uDamageTaken,  &player_->m_uDamageDealt};
    std::vector<uint32_t> expected;
    for (uint32_t index = 0; index < 14; ++index) {
        *counters[index] = 101 + index;
        expected.push_back(101 + index);
    }
    KX_GameStats::s_fTimeTaken = 61.25f;
    uint8_t bytes[KX_GameStats::kBlockSize] = {};
    Tavik_DataWriter writer(bytes, sizeof bytes);
    ASSERT_TRUE(KX_GameStats::FillInChunkBuffer(writer));
    const std::vector<uint8_t> wanted = Block(11, 61.25f, expected);
    ASSERT_EQ(wanted.size(), sizeof bytes);
    EXPECT_EQ(std::memcmp(bytes, wanted.data(), sizeof bytes), 0);

    // Read back into a fresh record: every counter returns, the salvage word is also the level's total.
    player_->Reset();
    // Clears the time and the salvage total too, so the values checked below can only have come
    // from the block.
    KX_GameStats::Reset();
    ASSERT_TRUE(KX_GameStats::InitialiseFromChunkBuffer(bytes, sizeof bytes));
    EXPECT_EQ(KX_GameStats::s_fTimeTaken, 61.25f);
    // Salvage is the eighth word, index 7, hence 101 + 7 = 108.
    EXPECT_EQ(KX_GameStats::s_uTotalSalvage, 108u);
    for (uint32_t index = 0; index < 14; ++index) {
        EXPECT_EQ(*counters[index], 101 + index) << "counter " << index;
    }
    EXPECT_TRUE(player_->m_bChanged);
}

TEST_F(GameStatsTest, WithoutAPlayerTheBlockIsItsVersionAndZeros) {
    KX_MP_Scoring::Shutdown();
    KX_GameStats::s_fTimeTaken = 5.0f;
    uint8_t bytes[KX_GameStats::kBlockSize];
    // A non-zero fill makes any byte that FillInChunkBuffer leaves unwritten differ from the
    // expected zeros.
    std::memset(bytes, 0xAA, sizeof bytes);
    Tavik_DataWriter writer(bytes, sizeof bytes);
    ASSERT_TRUE(KX_GameStats::FillInChunkBuffer(writer));
    // The time is zero as well, although s_fTimeTaken holds 5: without a record only the version
    // is stored.
    const std::vector<uint8_t> wanted = Block(11, 0.0f, std::vector<uint32_t>(14, 0));
    EXPECT_EQ(std::memcmp(bytes, wanted.data(), sizeof bytes), 0);
}

struct VersionCase {
    const char* name;
    uint32_t version;
    uint32_t words;  // after the time
    bool taken;
    uint32_t damageDealt;
};

// Version 10 ends one word earlier than version 11, without the damage dealt. Thirteen words are
// therefore complete for version 10 but too short for version 11, and a fourteenth word in a
// version 10 block is ignored.
TEST_F(GameStatsTest, OnlyVersions10And11AreRead) {
    const VersionCase cases[] = {
        {"Version11", 11, 14, true, 14},
        {"Version10HasNoDamageDealt", 10, 13, true, 0},
        {"Version10WithExtraBytes", 10, 14, true, 0},
        {"Version9", 9, 14, false, 0},
        {"Version12", 12, 14, false, 0},
        {"Version11CutShort", 11, 13, false, 0},
    };
    for (const VersionCase& entry : cases) {
        player_->Reset();
        // The 77 kills and the time of 3 match nothing in the block, so a refused block that had
        // been partly applied would be noticed.
        player_->m_uKills = 77;
        KX_GameStats::s_fTimeTaken = 3.0f;
        std::vector<uint32_t> words;
        for (uint32_t index = 1; index <= entry.words; ++index) {
            // Each word holds its own position counted from 1, so kills read back as 1, damage
            // taken as 13 and damage dealt as 14.
            words.push_back(index);
        }
        const std::vector<uint8_t> block = Block(entry.version, 42.0f, words);
        EXPECT_EQ(KX_GameStats::InitialiseFromChunkBuffer(block.data(), static_cast<uint32_t>(block.size())), entry.taken)
            << entry.name;
        // A refused block changes nothing, not even the time.
        EXPECT_EQ(KX_GameStats::s_fTimeTaken, entry.taken ? 42.0f : 3.0f) << entry.name;
        EXPECT_EQ(player_->m_uKills, entry.taken ? 1u : 77u) << entry.name;
        EXPECT_EQ(player_->m_uDamageTaken, entry.taken ? 13u : 0u) << entry.name;
        EXPECT_EQ(player_->m_uDamageDealt, entry.damageDealt) << entry.name;
    }
}

TEST_F(GameStatsTest, ABlockFromAFileWithATimeThatIsNoNumberStartsTheClockAtZero) {
    // The bit pattern of a quiet NaN, copied in as bytes. Loaded as it is, it would stay NaN
    // through every later addition to the time.
    uint32_t nanBits = 0x7FC00000u;
    float notANumber;
    std::memcpy(&notANumber, &nanBits, sizeof notANumber);
    const std::vector<uint8_t> block = Block(11, notANumber, std::vector<uint32_t>(14, 0));
    ASSERT_TRUE(KX_GameStats::InitialiseFromChunkBuffer(block.data(), static_cast<uint32_t>(block.size())));
    EXPECT_EQ(KX_GameStats::s_fTimeTaken, 0.0f);
}

TEST_F(GameStatsTest, TheCheckpointChunkIsEightyBytesTaggedStsg) {
    player_->m_uKills = 9;
    KX_GameStats::s_fTimeTaken = 2.0f;
    Tavik_StaticSaveBlock block(256);
    // The save block may already hold bytes of its own, so the chunk is measured and read from
    // this offset.
    const int32_t before = block.GetBytesUsed();
    ASSERT_TRUE(KX_GameStats::CreateChunk(block));
    ASSERT_EQ(block.GetBytesUsed() - before, static_cast<int32_t>(KX_GameStats::kChunkSize));
    const uint8_t* const bytes = block.GetData() + before;
    Tavik_DataReader reader(bytes, KX_GameStats::kChunkSize);
    uint32_t tag = 0;
    uint32_t size = 0;
    // Version and flags are expected to be 0, so they start at 99 to show that the reader really
    // filled them in.
    uint32_t version = 99;
    uint32_t flags = 99;
    reader >> tag >> size >> version >> flags;
    EXPECT_EQ(tag, 0x73747367u);  // "stsg" as stored
    EXPECT_EQ(size, 80u);
    EXPECT_EQ(version, 0u);
    EXPECT_EQ(flags, 0u);
    // The block behind the header reads back.
    player_->Reset();
    // The header is four 32-bit words, 16 bytes, and the 64-byte block follows it: together the 80
    // bytes stored as the size.
    ASSERT_TRUE(KX_GameStats::InitialiseFromChunkBuffer(bytes + 16, KX_GameStats::kBlockSize));
    EXPECT_EQ(player_->m_uKills, 9u);

    // 40 bytes cannot hold the 80-byte chunk, and CreateChunk has to report that by returning
    // false.
    Tavik_StaticSaveBlock tooSmall(40);
    EXPECT_FALSE(KX_GameStats::CreateChunk(tooSmall));
}

TEST_F(GameStatsTest, TheDebugDisplayShowsHoursMinutesAndSeconds) {
    char text[16];
    // 3725.9 seconds are 1 hour (3600), 2 minutes (120) and 5.9 seconds; the fraction is dropped,
    // not rounded up to 6.
    KX_GameStats::s_fTimeTaken = 3725.9f;
    ASSERT_TRUE(KX_GameStats::Debug_ShowStats(text, sizeof text));
    EXPECT_STREQ(text, "01:02:05");
    // The text has eight characters and needs a ninth byte for its terminator, so a buffer of 8 is
    // refused.
    EXPECT_FALSE(KX_GameStats::Debug_ShowStats(text, 8));
}

}  // namespace KX_GameStats_test_scope
}  // namespace
