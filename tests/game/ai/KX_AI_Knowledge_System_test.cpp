/*
 * Drives one NPC's knowledge system, which files records of what the NPC sees, hears and feels in
 * separate lists and answers queries from them. The fixture builds an NPC of character type 4 and
 * starts the sound system. The query tests file their records by hand, while the hearing, touch
 * and blind-fire tests go in by the game's own route: a triggered sound, a damage message or a
 * player's commands message. Time moves when a test adds to the global scaled clock or runs think
 * frames, and the culling and hold tests rest on that. Sounds and cheats are static state, so the
 * teardown has to clear them between tests.
 */
#include "game/ai/KX_AI_Knowledge_System.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/ai/Tavik_AI_Sound_System.h"
#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/entity/Tavik_ResizingMempool.h"
#include "game/core/KX_CheatSystem.h"
#include "game/core/KX_Msg_Damage.h"
#include "game/player/KX_Msg_Player_Commands.h"
#include "tests/game/ai/SensesSupport.h"
#include "tools/testing/PayloadBytes.h"

namespace {
namespace KX_AI_Knowledge_System_test_scope {

class Knowledge : public ai_test::SensesWorld {
protected:
    void SetUp() override {
        SensesWorld::SetUp();
        // GUID 10, type 4, at the origin. Distances in the tests below are therefore simply the
        // other party's coordinates, and who counts as hostile is judged from type 4.
        m_pxNPC = MakeNPC(10, 4, {0, 0, 0});
        m_pxAI = m_pxNPC->GetAISystem();
        m_pxAI->GetKnowledgeSystem().InitialiseFromCharType(4);
        m_pxAI->GetTacticalSystem().InitialiseFromCharType(4);
        Tavik_AI_Sound_System::Initialise();
    }
    void TearDown() override {
        Tavik_AI_Sound_System::Shutdown();
        // The cheat table is static: left on, cheat 8 would go on hiding sounds in whichever test
        // runs next. It is cleared here rather than in the test, so that a failed ASSERT cannot
        // skip it.
        KX_CheatSystem::s_abCheatStatus[8] = false;
        SensesWorld::TearDown();
    }
    KX_AI_Knowledge_System& K() { return m_pxAI->GetKnowledgeSystem(); }
    // A record filed straight into a list.
    KX_AI_Knowledge* Add(KX_AI_KnowledgeList& list, KX_AI_Knowledge_Origin origin, uint32_t guid, float distance,
                         float threat = 0.5f, uint16_t classification = 0x8000) {
        // The record comes from the system's pool and belongs to the list once it is filed. No
        // entity with this GUID has to exist, so query tests can use made-up GUIDs.
        KX_AI_Knowledge* const record = KX_AI_Knowledge_System::NewRecord();
        record->m_eOrigin = origin;
        record->m_uGuid = guid;
        record->m_fDistance = distance;
        record->m_fThreat = threat;
        record->m_usClassification = classification;
        // Stamped with the current time, so that the record counts as fresh until a test moves the
        // clock on.
        record->m_fTimeStamp = Tavik_Timers::s_fLocalScaledTime;
        list.AddToFront(record);
        return record;
    }
    static KX_Msg_Damage Hit(uint32_t attacker, const Tavik_Vector_3& direction = {0, 0, 1}) {
        KX_Msg_Damage damage;
        // The attacker is named by GUID alone, so a test whose hit should be felt first makes a
        // player with that GUID.
        damage.m_uAttackerGuid = attacker;
        damage.m_xDirection = direction;
        damage.m_uWeapon = 12;
        return damage;
    }

    KX_ServerActor_NPC* m_pxNPC = nullptr;
    KX_AI_System* m_pxAI = nullptr;
};

TEST_F(Knowledge, ASightingBeatsASoundUnlessMoreThanTenMetresFarther) {
    // The sighting at 12 m is 11 m farther than the sound at 1 m, so the sound wins. With the
    // sound moved to 3 m the gap is 9 m, and the sighting wins although it is still the farther
    // one.
    Add(K().GetSeenList(), KX_AI_KNOWLEDGE_SEEN, 1000, 12.0f);
    KX_AI_Knowledge* const close = Add(K().GetHeardList(), KX_AI_KNOWLEDGE_HEARD, 1001, 1.0f);
    EXPECT_EQ(K().GetBestKnowledge(), close);
    close->m_fDistance = 3.0f;
    EXPECT_EQ(K().GetBestKnowledge()->m_uGuid, 1000u);
}

TEST_F(Knowledge, ALoneProjectileIsNoBestKnowledgeButItsClassFindsIt) {
    // The projectile has the highest threat but the class 0x8010 instead of the default 0x8000,
    // and the player has the default class but no threat. Each is passed over for a different
    // reason, so the list holds two records and the best knowledge is still null.
    Add(K().GetSeenList(), KX_AI_KNOWLEDGE_SEEN, 502, 4.0f, KX_AI_Knowledge_System::s_fExtremeThreat, 0x8010);
    Add(K().GetSeenList(), KX_AI_KNOWLEDGE_SEEN, 1000, 2.0f, KX_AI_Knowledge_System::s_fNotThreat);
    EXPECT_EQ(K().GetBestKnowledge(), nullptr);
    EXPECT_EQ(K().GetClosestActorThreat(KX_AI_KNOWLEDGE_ANY, 5.0f), nullptr) << "a friendly player is no threat";
    const KX_AI_Knowledge* const found = K().GetClosestKnowledgeClass(0x8010, KX_AI_KNOWLEDGE_SEEN, 5.0f);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->m_uGuid, 502u);
}

TEST_F(Knowledge, RepeatedQueriesAnswerFromTheCacheUntilTheArgumentsDiffer) {
    Add(K().GetSeenList(), KX_AI_KNOWLEDGE_SEEN, 1000, 8.0f);
    // The record lies 8 m away and is found with an argument of 5, so that argument is no limit on
    // distance.
    const KX_AI_Knowledge* const first = K().GetClosestActorThreat(KX_AI_KNOWLEDGE_SEEN, 5.0f);
    ASSERT_NE(first, nullptr);
    KX_AI_Knowledge* const nearer = Add(K().GetSeenList(), KX_AI_KNOWLEDGE_SEEN, 1001, 2.0f);
    // The record at 2 m is nearer, but the same arguments bring back the earlier answer of 8 m.
    // The float is compared exactly: 5.0001 is already a different question and starts a new
    // search, which finds the nearer one.
    EXPECT_EQ(K().GetClosestActorThreat(KX_AI_KNOWLEDGE_SEEN, 5.0f), first);
    EXPECT_EQ(K().GetClosestActorThreat(KX_AI_KNOWLEDGE_SEEN, 5.0001f), nearer);
}

TEST_F(Knowledge, AnUnfinishedPassThatCullsACachedRecordNeverHandsItBack) {
    Add(K().GetSeenList(), KX_AI_KNOWLEDGE_SEEN, 1000, 8.0f);
    // Fills the cache with a pointer to the record that the pass below removes.
    ASSERT_NE(K().GetClosestActorThreat(KX_AI_KNOWLEDGE_SEEN, 5.0f), nullptr);
    // Much later, a pass that runs out of budget at once still culls the stale record.
    Tavik_Timers::s_fLocalScaledTime += 10.0f;
    ai_test::LOSClock::Get().m_fSecondsPerTest = 1.0f;
    KX_AI_UpdateScheduler::BeginSenseUpdate();
    // Moving the start of the update back by a second makes the time budget look spent before the
    // first test is run, so Update returns false without finishing. Culling must not depend on the
    // pass being completed.
    KX_AI_UpdateScheduler::s_fAIUpdateStartTime -= 1.0f;
    EXPECT_FALSE(K().Update(true));
    KX_AI_UpdateScheduler::EndSenseUpdate();
    EXPECT_EQ(K().GetSeenList().GetCount(), 0u);
    // Asked with the same arguments as before, so a cache that had not been cleared along with the
    // record would answer with a pointer to memory already given back to the pool.
    EXPECT_EQ(K().GetClosestActorThreat(KX_AI_KNOWLEDGE_SEEN, 5.0f), nullptr);
    // And death forgets everything, caches included.
    Add(K().GetSeenList(), KX_AI_KNOWLEDGE_SEEN, 1001, 3.0f);
    ASSERT_NE(K().GetClosestKnowledgeClass(0x8000, KX_AI_KNOWLEDGE_SEEN, 5.0f), nullptr);
    K().DestroyAllKnowledge();
    EXPECT_EQ(K().GetClosestKnowledgeClass(0x8000, KX_AI_KNOWLEDGE_SEEN, 5.0f), nullptr);
}

TEST_F(Knowledge, SwitchingGuidsRefilesRecordsBothWays) {
    Add(K().GetSeenList(), KX_AI_KNOWLEDGE_SEEN, 1000, 8.0f);
    Add(K().GetSeenList(), KX_AI_KNOWLEDGE_SEEN, 1003, 4.0f);
    // Both GUIDs have a record here, so this has to be an exchange: the 8 m record now answers to
    // 1003 and the 4 m one to 1000. Renaming in one direction first would leave two records under
    // the same GUID.
    K().SwitchAllGuidKnowledge(1000, 1003);
    ASSERT_NE(K().GetSeenList().Find(1003), nullptr);
    EXPECT_EQ(K().GetSeenList().Find(1003)->m_fDistance, 8.0f);
    EXPECT_EQ(K().GetSeenList().Find(1000)->m_fDistance, 4.0f);
}

TEST_F(Knowledge, ChurnReusesPoolBlocks) {
    // Filling and emptying three times shows that the pool can grow again after it has dropped to
    // no blocks.
    for (int round = 0; round < 3; ++round) {
        for (uint32_t guid = 0; guid < 40; ++guid) {
            Add(K().GetSeenList(), KX_AI_KNOWLEDGE_SEEN, guid, 1.0f);
        }
        K().DestroyAllKnowledge();
    }
    EXPECT_EQ(KX_AI_Knowledge_System::GetPool().GetBlockCount(), 0u) << "every block goes with its last record";
}

// ---- Hearing ------------------------------------------------------------------------------------------

struct HearingCase {
    const char* name;
    float distance;
    bool alerted;
    bool heard;
};

class HearingTable : public Knowledge, public ::testing::WithParamInterface<HearingCase> {};

// The sound comes from the player's own position, and hearing is run directly, without the
// scheduler, so that distance and alertness alone decide the row.
TEST_P(HearingTable, AGunshotOfRadius50) {
    const HearingCase& row = GetParam();
    MakePlayer(1000, {0, 0, row.distance});
    m_pxAI->GetTacticalSystem().SetIsAlerted(row.alerted);
    Tavik_AI_Sound_System::TriggerSoundForAI({0, 0, row.distance}, 50.0f, 1000, 0, static_cast<Tavik_AI_Sound_Type>(2),
                                             false, 1.0f);
    K().GetHearing().NormalModeUpdate({0, 0, 0});
    EXPECT_EQ(K().GetHeardList().GetCount(), row.heard ? 1u : 0u);
}

// A calm NPC hears up to and including the radius: 50 m is heard, 50.01 m is not. An alerted one
// still hears the same shot at 75 m, one and a half times the radius.
INSTANTIATE_TEST_SUITE_P(Cases, HearingTable,
                         ::testing::Values(HearingCase{"At50", 50.0f, false, true},
                                           HearingCase{"At50_01", 50.01f, false, false},
                                           HearingCase{"At75Alerted", 75.0f, true, true},
                                           HearingCase{"At75Calm", 75.0f, false, false}),
                         [](const ::testing::TestParamInfo<HearingCase>& info) { return std::string(info.param.name); });

TEST_F(Knowledge, CheatEightHidesFootstepsNotGunfireAndImpactsOfAHeardShooterGo) {
    MakePlayer(1000, {0, 0, 5});
    // Three sounds of the same player follow, each well inside its radius (5 m of 15, 3 m of 15, 5
    // m of 50), so distance drops none of them. The cheat takes out type 5, and type 4 goes
    // because its maker is also heard through type 2.
    KX_CheatSystem::s_abCheatStatus[8] = true;
    Tavik_AI_Sound_System::TriggerSoundForAI({0, 0, 5}, 15.0f, 1000, 0, static_cast<Tavik_AI_Sound_Type>(5), false, 1.0f);
    Tavik_AI_Sound_System::TriggerSoundForAI({0, 0, 3}, 15.0f, 1000, 0, static_cast<Tavik_AI_Sound_Type>(4), false, 1.0f);
    Tavik_AI_Sound_System::TriggerSoundForAI({0, 0, 5}, 50.0f, 1000, 0, static_cast<Tavik_AI_Sound_Type>(2), false, 1.0f);
    K().GetHearing().NormalModeUpdate({0, 0, 0});
    ASSERT_EQ(K().GetHeardList().GetCount(), 1u);
    // The detail of a heard record carries the sound's type, which tells which of the three was
    // kept.
    EXPECT_EQ(K().GetHeardList().First()->m_usDetail, 2);
}

// A bystander's air tank bursts 10 m from the NPC, set off by someone: the blast's noise is heard only
// when whoever set it off is hostile to the NPC, whatever his kind.
struct BlastCase {
    const char* name;
    bool igniterIsPlayer;
    int32_t igniterCharType;
    bool heard;
};

class BlastTable : public Knowledge, public ::testing::WithParamInterface<BlastCase> {};

// The igniter stands at 30 m and the bursting bystander at 10 m, so the test can tell whose GUID
// and whose side the hearing goes by.
TEST_P(BlastTable, TheNoiseIsHeardOnlyFromAnIgniterHostileToTheNPC) {
    const BlastCase& row = GetParam();
    constexpr uint32_t kIgniter = 1000;
    if (row.igniterIsPlayer) {
        MakePlayer(kIgniter, {0, 0, 30})->SetCharType(row.igniterCharType);
    } else {
        MakeNPC(kIgniter, row.igniterCharType, {0, 0, 30}, false);
    }
    KX_ServerActor_NPC* const bystander = MakeNPC(20, 4, {0, 0, 10}, false);
    bystander->ExplodeAirTank(kIgniter, false);
    ASSERT_TRUE(bystander->HasAirTankBurst());
    // Without this check the rows that expect silence would also pass if the blast had made no
    // sound at all.
    ASSERT_NE(Tavik_AI_Sound_System::m_pxFirstSound, nullptr) << "the blast made its noise";

    KX_AI_UpdateScheduler::BeginSenseUpdate();
    // A whole sense pass this time, which needs the Begin and End calls around it for its time
    // budget. It has to finish, or an empty heard list would prove nothing.
    EXPECT_TRUE(K().Update(true));
    KX_AI_UpdateScheduler::EndSenseUpdate();
    ASSERT_EQ(K().GetHeardList().GetCount(), row.heard ? 1u : 0u);
    if (row.heard) {
        const KX_AI_Knowledge* const record = K().GetHeardList().First();
        // The noise is put down to whoever set it off, not to the bystander whose tank burst.
        EXPECT_EQ(record->m_uGuid, kIgniter);
        EXPECT_EQ(record->m_usDetail, 6) << "an explosion";
    }
}

// Kind and side are varied independently: players and NPCs each appear as hostile and as friendly,
// so a rule that only looked at the kind would fail one of the rows.
INSTANTIATE_TEST_SUITE_P(
    Igniters, BlastTable,
    ::testing::Values(BlastCase{"HostilePlayer", true, KX_ServerEntity_Actor::kPlayerCharType, true},
                      BlastCase{"FriendlyPlayer", true, 11, false}, BlastCase{"FriendlyMate", false, 4, false},
                      BlastCase{"HostileHuman", false, 5, true}, BlastCase{"HostileCreature", false, 19, true},
                      BlastCase{"FriendlyChip", false, 24, false}),
    [](const ::testing::TestParamInfo<BlastCase>& info) { return std::string(info.param.name); });

TEST_F(Knowledge, HearingSaveReadsVersionZeroAsASquaredRange) {
    uint8_t bytes[8] = {};
    Tavik_DataWriter writer(bytes, sizeof(bytes));
    // The leading word is the version. Version 0 holds a squared range: 900 is 30 m squared, and
    // 30 m reads back as a factor of 2, so a factor of 1 stands for 15 m.
    writer.WriteU32(0);
    writer.WriteFloat(900.0f);
    Tavik_DataReader reader(bytes, sizeof(bytes));
    ASSERT_TRUE(K().GetHearing().InitialiseFromChunkBuffer(reader));
    EXPECT_FLOAT_EQ(K().GetHearingFactor(), 2.0f);
    uint8_t all[KX_AI_Knowledge_System::kChunkBytes] = {};
    Tavik_DataWriter allWriter(all, sizeof(all));
    ASSERT_TRUE(K().FillInChunkBuffer(allWriter));
    // Pins the size of the whole system's saved block. A change to what any part writes shows up
    // here.
    EXPECT_EQ(allWriter.GetPosition(), 28u);
}

// ---- Touch --------------------------------------------------------------------------------------------

TEST_F(Knowledge, HitsFromOneAttackerLeaveOneRecordGoneAfterASecond) {
    MakePlayer(1000, {0, 0, 5});
    const KX_Msg_Damage damage = Hit(1000);
    // The hits fall at 0 s and 0.5 s. At 1.5 s the record is kept, which works only because the
    // second hit renewed its time: counted from the first hit it would be 1.5 s old and gone. At
    // 1.51 s its age passes one second and it is culled.
    K().NewDamageImpact(&damage);
    Tavik_Timers::s_fLocalScaledTime += 0.5f;
    K().NewDamageImpact(&damage);
    EXPECT_EQ(K().GetFeltList().GetCount(), 1u);
    EXPECT_TRUE(K().BeingShot());
    Tavik_Timers::s_fLocalScaledTime += 1.0f;
    K().GetTactile().CullOldInformation();
    EXPECT_EQ(K().GetFeltList().GetCount(), 1u) << "exactly a second is not above it";
    Tavik_Timers::s_fLocalScaledTime += 0.01f;
    K().GetTactile().CullOldInformation();
    EXPECT_FALSE(K().BeingShot());
}

TEST_F(Knowledge, AZeroFirstVectorIsNotFelt) {
    MakePlayer(1000, {0, 0, 5});
    // The same hit as in the other touch tests except for its direction, so the zero vector alone
    // is what makes it go unfelt.
    const KX_Msg_Damage damage = Hit(1000, {0, 0, 0});
    K().NewDamageImpact(&damage);
    EXPECT_FALSE(K().BeingShot());
}

TEST_F(Knowledge, OnlyTypeTwentyFourFeelsFriends) {
    KX_ServerActor_Player* const player = MakePlayer(1000, {0, 0, 5});
    player->SetCharType(11);  // a friend of type 4
    const KX_Msg_Damage damage = Hit(1000);
    K().NewDamageImpact(&damage);
    EXPECT_FALSE(K().BeingShot());
    // Knowledge and tactical systems each keep their own set-up by type, so both are moved from 4
    // to 24 together.
    K().InitialiseFromCharType(24);
    m_pxAI->GetTacticalSystem().InitialiseFromCharType(24);
    // Cleared after the set-up for type 24, so that numbness, whatever the set-up left it at,
    // cannot decide the result.
    K().SetKnowledgeFlag(KX_AI_Knowledge_System::FLAG_NUMB, false);
    K().NewDamageImpact(&damage);
    EXPECT_TRUE(K().BeingShot());
}

// ---- Blind fire -------------------------------------------------------------------------------------------

// A player 5 m from the NPC (near: the senses run every quarter second) or 60 m away (every second),
// whose blind fire reaches his server half as his client sends it, in his commands message; the NPC
// thinks frame by frame.
class BlindFire : public Knowledge {
protected:
    static constexpr uint32_t kPlayer = 1000;

    KX_ServerActor_Player* Player(float distance) {
        KX_ServerActor_Player* const player = MakePlayer(kPlayer, {0, 0, distance});
        // A player made for a multiplayer game waits dead for his respawn; this one is in play.
        player->SetHealth(100.0f);
        return player;
    }
    static void Commands(const KX_ServerActor_Player& player, bool blindFiring) {
        KX_Msg_Player_Commands commands;
        commands.m_xPosition = player.GetPosition();
        commands.SetCommands(blindFiring ? KX_Msg_Player_Commands::COMMAND_BLIND_FIRING : 0);
        const std::vector<uint8_t> data = tools::Encode(commands);
        // Takes the message route instead of setting the player's state directly, so the flag
        // passes through the same encoding and handling as in play. Source and destination are
        // both the player's GUID, as his two halves share it.
        Tavik_Message* const message = Tavik_Network::CreateMessage(
            KX_Msg_Player_Commands::kMessageID, KX_Msg_Player_Commands::kDataSize,
            KX_Msg_Player_Commands::kClassification, nullptr);
        ASSERT_NE(message, nullptr);
        std::copy(data.begin(), data.end(), message->m_pData);
        message->m_uDestination = player.GetGuid();
        message->m_uSource = player.GetGuid();
        Tavik_Network::Send(message, true, false);
    }
    // Frames until the NPC has finished this many more sense passes.
    void SensePasses(int passes) {
        const int target = KX_AI_System::ravid_iNumberOfAISenseUpdates + passes;
        // The counter is static and goes on across tests, so the target is relative to its present
        // value. The cap of 600 frames turns a sense pass that never comes into a failed assertion
        // instead of an endless loop.
        for (int frame = 0; frame < 600 && KX_AI_System::ravid_iNumberOfAISenseUpdates < target; ++frame) {
            ai_test::ThinkFrame(*m_pxAI, false);
        }
        ASSERT_EQ(KX_AI_System::ravid_iNumberOfAISenseUpdates, target);
    }
};

struct BlindFireRow {
    const char* name;
    float distance;
    int passesHeld;  // the sense passes a 2 s hold lasts: 2 s over the senses' slice
};

class BlindFireHold : public BlindFire, public ::testing::WithParamInterface<BlindFireRow> {};

TEST_P(BlindFireHold, LastsTwoSecondsOfSenseSlicesAfterThePlayerStops) {
    const BlindFireRow& row = GetParam();
    KX_ServerActor_Player* const player = Player(row.distance);
    // One pass lets the NPC settle into the slice that fits the player's distance before it is
    // checked: 2 / 8 = 0.25 s near, 2 / 2 = 1 s far.
    SensePasses(1);
    ASSERT_EQ(m_pxAI->GetAITimeSlice(KX_AI_TIMESCALE_SENSES), 2.0f / static_cast<float>(row.passesHeld));
    EXPECT_FALSE(K().BeingBlindfiredAt(kPlayer)) << "not blind-firing yet";

    Commands(*player, true);
    ASSERT_TRUE(player->IsBlindFiring());
    EXPECT_TRUE(K().BeingBlindfiredAt(kPlayer));
    // Asked while he blind-fires, the hold stays full however long he goes on.
    for (int pass = 0; pass < 3; ++pass) {
        SensePasses(1);
        EXPECT_TRUE(K().BeingBlindfiredAt(kPlayer));
        // Each pass takes a slice off the timer, and the query just above fills it up again while
        // the player is still blind-firing. The order matters: read before the query, the timer
        // would be short by a slice.
        EXPECT_EQ(K().GetBlindFireTimer(), 2.0f);
    }

    Commands(*player, false);
    ASSERT_FALSE(player->IsBlindFiring());
    for (int pass = 1; pass < row.passesHeld; ++pass) {
        SensePasses(1);
        EXPECT_TRUE(K().BeingBlindfiredAt(kPlayer)) << "pass " << pass;
        // Near, passes 1 to 7 leave 1.75 s down to 0.25 s; far, the single pass leaves 1 s. The
        // queries in this loop must not refill the timer, since the player has stopped.
        EXPECT_FLOAT_EQ(K().GetBlindFireTimer(), 2.0f - 2.0f * static_cast<float>(pass) / static_cast<float>(row.passesHeld));
    }
    SensePasses(1);
    EXPECT_FALSE(K().BeingBlindfiredAt(kPlayer)) << "two seconds of slices are up";
}

INSTANTIATE_TEST_SUITE_P(Importance, BlindFireHold,
                         ::testing::Values(BlindFireRow{"PlayerNear", 5.0f, 8}, BlindFireRow{"PlayerFar", 60.0f, 2}),
                         [](const ::testing::TestParamInfo<BlindFireRow>& info) { return std::string(info.param.name); });

TEST_F(BlindFire, OnlyABlindFiringPlayerStartsTheHold) {
    KX_ServerActor_Player* const player = Player(5.0f);
    Commands(*player, true);
    // Another entity's GUID, none, and the blind-firing player once he is being removed start nothing.
    EXPECT_FALSE(K().BeingBlindfiredAt(m_pxNPC->GetGuid()));
    EXPECT_FALSE(K().BeingBlindfiredAt(999));
    // The player is not asked about before this point: an earlier yes would have started the hold,
    // and the hold outlasts its cause.
    player->SetThisAndClientsAsDestroyed();
    EXPECT_FALSE(K().BeingBlindfiredAt(kPlayer));
    EXPECT_EQ(K().GetBlindFireTimer(), 0.0f);
}

}  // namespace KX_AI_Knowledge_System_test_scope
}  // namespace
