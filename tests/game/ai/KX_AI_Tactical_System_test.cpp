/*
 * Checks how one NPC's tactical state answers questions about range, injury, gun emplacements and
 * cover, in a small world set up for each test. The first fixture makes an NPC with guid 10 and
 * character type 4 at the origin; the second adds four coverpoints in a row beside it. The queries
 * draw on state held elsewhere, in the team, the entities, the static coverpoint arrays and the
 * global timers, so a test sets those first and then asks. Timers and the navigation graph are
 * static too, and what a test changes there outlasts its fixture.
 */
#include "game/ai/KX_AI_Tactical_System.h"

#include <gtest/gtest.h>

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "game/ai/KX_AI_Location_System.h"
#include "game/machines/KX_ServerEntity_GunEmplacement.h"
#include "engine/entity/Tavik_Chunk_Entity.h"
#include "engine/entity/Tavik_Entity_Server.h"
#include "tests/game/ai/AINavigationSupport.h"
#include "tests/game/ai/AIWorldSupport.h"
#include "tests/game/entities/GameFactoryTestSupport.h"
#include "tools/lib/EntityFileWriter.h"
#include "tools/lib/GunEmplacementRecordWriter.h"
#include "tools/lib/StaticObjectRecordWriter.h"
#include "tools/lib/UsableStaticObjectRecordWriter.h"

namespace {
namespace KX_AI_Tactical_System_test_scope {

// The NPC stands at the origin facing +z, so distances and bearings can be read straight off the
// coordinates a test passes in.
class Tactics : public ai_test::AIWorld {
protected:
    void SetUp() override {
        AIWorld::SetUp();
        m_pxNPC = MakeNPC(10, 4, {0, 0, 0});
        m_pxAI = m_pxNPC->GetAISystem();
        T().InitialiseFromCharType(4);
    }
    void TearDown() override {
        // The coverpoint and emerge point arrays are static. Dropping them here keeps one test's
        // points from being offered in the next.
        KX_AI_Location_System::Shutdown();
        AIWorld::TearDown();
    }
    KX_AI_Tactical_System& T() { return m_pxAI->GetTacticalSystem(); }

    KX_ServerActor_NPC* m_pxNPC = nullptr;
    KX_AI_System* m_pxAI = nullptr;
};

TEST_F(Tactics, ThreatBandsWithTheDefaults) {
    // Band numbers do not rise with distance: 3 fills the gaps between the other bands, so it
    // appears from 8.125 m, again from 20.625 m and once more at exactly 25 m. Both edges of a
    // band are probed, for example 5.0 and 8.0 both give band 1 while 4.99 gives 0.
    struct Row {
        float distance;
        KX_AI_ThreatRange band;
    } const rows[] = {{4.99f, 0}, {5.0f, 1}, {8.0f, 1}, {8.125f, 3}, {14.375f, 3}, {15.0f, 2},
                      {20.625f, 3}, {23.125f, 3}, {24.0f, 4}, {25.0f, 3}, {25.01f, 5}};
    for (const Row& row : rows) {
        // The query takes a squared distance, so 5 m goes in as 25. Passing plain metres would put
        // nearly every row in the wrong band.
        EXPECT_EQ(T().GetThreatRange(row.distance * row.distance), row.band) << row.distance;
    }
}

TEST_F(Tactics, TeamParametersScaleTheTemperament) {
    // Replaces the type 4 values that SetUp loaded, so the scaling starts from this type's
    // temperament.
    T().InitialiseFromCharType(9);  // grenade probability 0.5
    m_pxTeam->SetTeamParameter(KX_ServerEntity_AITeam::PARAMETER_GRENADES, 3);
    m_pxTeam->SetTeamParameter(KX_ServerEntity_AITeam::PARAMETER_RANGE, 1);
    m_pxTeam->SetTeamParameter(KX_ServerEntity_AITeam::PARAMETER_COVER, 3);
    // Setting a parameter on the team is not enough: this call carries the team's values into the
    // NPC's own numbers, which the getters below return.
    T().ModifyFromTeamParameters();
    EXPECT_FLOAT_EQ(T().GetGrenadeProbability(), 0.8f);
    EXPECT_EQ(T().GetMidRange(), 10.0f);
    EXPECT_EQ(T().GetFarRange(), 20.0f);
    EXPECT_EQ(T().GetBaseTimeInCover(), 8.0f);
    EXPECT_EQ(T().GetEmplacementProbability(), 0.25f) << "parameter 2 changes nothing";
}

TEST_F(Tactics, ShootToMissByMode) {
    // No local player exists here: mode 1 always misses, 2 and 0 only at a live player.
    const struct {
        int mode;
        bool misses;
    } rows[] = {{0, false}, {1, true}, {2, false}};
    for (const auto& row : rows) {
        T().SetShootToMissMode(static_cast<uint32_t>(row.mode));
        EXPECT_EQ(T().GetShouldShootToMiss(1000), row.misses) << row.mode;
    }
}

TEST_F(Tactics, VisionDelayStartsAtTwentyMetres) {
    // The delay is a step and not a ramp from zero: the formula would give 5 x 19.99/50, nearly 2
    // s, yet below 20 m there is none.
    EXPECT_EQ(T().GetVisionDelayTime(19.99f), 0.0f);
    EXPECT_EQ(T().GetVisionDelayTime(20.0f), 2.0f) << "5 s x 20/50";
    // The formula alone would give 5 x 100/50 = 10 s, so the 5 s is a ceiling.
    EXPECT_EQ(T().GetVisionDelayTime(100.0f), 5.0f);
    T().InitialiseFromCharType(3);
    T().Reset();
    EXPECT_EQ(T().GetVisionDelayTime(20.0f), 1.0f) << "never under a second from 20 m";
}

TEST_F(Tactics, NearestNPCWithinThreeMetresTakesTheCacheUntested) {
    KX_ServerActor_NPC* const mate = MakeNPC(11, 11, {6, 0, 0});  // a friend, 6 m off
    // Fills the cache that the query below reads, so it has to run after the mate exists.
    m_pxAI->GetMovementSystem().CacheClosestGuids();
    float distance = 0.0f;
    // The mate is 6 m off and the range asked for is 3 m, yet it is returned: at this short range
    // the cached NPC is taken without checking its distance. A caller has to look at the distance
    // written back.
    EXPECT_EQ(T().GetNearestNPC(distance, 3.0f, KX_AI_Tactical_System::kFriendly), mate);
    EXPECT_FLOAT_EQ(distance, 6.0f);
    // The mate is well inside 20 m, but it is a friend and a hostile was asked for. A failed
    // search also overwrites the distance with 1.0e30, so the 6 m from the call before does not
    // linger.
    EXPECT_EQ(T().GetNearestNPC(distance, 20.0f, KX_AI_Tactical_System::kHostile), nullptr);
    EXPECT_EQ(distance, 1.0e30f);
}

TEST_F(Tactics, InjuryFollowsHealthUnlessTheTeamForbidsIt) {
    m_pxNPC->SetHealth(20.0f);
    // Injury is worked out from health during Update, so the new health has to be set first.
    T().Update();
    EXPECT_TRUE(T().GetIsInjured());
    // No second Update follows: the team's flag takes effect on the very next question, although
    // health is still 20.
    m_pxTeam->SetTeamFlags(KX_AI_Tactical_System::kTeamFlagNeverInjured);
    EXPECT_FALSE(T().GetIsInjured());
}

TEST_F(Tactics, SaveWritesVersionEightAndReadsSevenAndSix) {
    T().SetShootToMissMode(2);
    // A version 8 block is exactly 24 bytes, and the position check below proves that the writer
    // fills them all.
    uint8_t bytes[24] = {};
    Tavik_DataWriter writer(bytes, sizeof(bytes));
    ASSERT_TRUE(T().FillInChunkBuffer(writer));
    EXPECT_EQ(writer.GetPosition(), 24u);
    KX_AI_Tactical_System copy;
    Tavik_DataReader reader(bytes, sizeof(bytes));
    ASSERT_TRUE(copy.InitialiseFromChunkBuffer(reader));
    EXPECT_EQ(copy.GetShootToMissMode(), 2);

    // Version 7 is shorter, four words in this order: version, grenade scatter, health fraction,
    // shoot-to-miss mode. The same object is loaded again and again, so each new value shows that
    // the block was really applied over the one before.
    uint8_t v7[16] = {};
    Tavik_DataWriter w7(v7, sizeof(v7));
    w7.WriteU32(7);
    w7.WriteFloat(0.3f);
    w7.WriteFloat(0.6f);
    w7.WriteS32(1);
    Tavik_DataReader r7(v7, sizeof(v7));
    ASSERT_TRUE(copy.InitialiseFromChunkBuffer(r7));
    EXPECT_EQ(copy.GetGrenadeScatterFactor(), 0.3f);
    EXPECT_EQ(copy.GetHealthFraction(), 0.6f);
    EXPECT_EQ(copy.GetShootToMissMode(), 1);

    // Integers are stored high byte first, so these four bytes read as version 6. The mode comes
    // from the flag byte at offset 12, and the reader must still consume all 16 bytes, or whatever
    // is saved after this block would be read from the wrong place.
    uint8_t v6[16] = {0, 0, 0, 6};
    v6[12] = 0;  // flag byte clear: mode 0
    Tavik_DataReader r6(v6, sizeof(v6));
    ASSERT_TRUE(copy.InitialiseFromChunkBuffer(r6));
    EXPECT_EQ(copy.GetShootToMissMode(), 0);
    EXPECT_EQ(r6.BytesLeft(), 0u);

    uint8_t v9[24] = {0, 0, 0, 9};
    Tavik_DataReader r9(v9, sizeof(v9));
    // The version is checked before any field is taken, so a refused block leaves the object as it
    // was.
    EXPECT_FALSE(copy.InitialiseFromChunkBuffer(r9));
    EXPECT_EQ(copy.GetGrenadeScatterFactor(), 0.0f) << "as version 6 left it";
}

TEST_F(Tactics, APresetEmplacementIsOfferedOnlyWhenFreeAndRested) {
    // Constructing the gun is enough for it to be found by its guid, which is all the guard
    // parameters hold.
    auto* const gun = new KX_ServerEntity_GunEmplacement(800, KX_ServerEntity_GunEmplacement::kHeavyMachineGun);
    m_pxAI->GetGuardParameters().m_uPresetEmplacementGuid = 800;
    EXPECT_EQ(T().GetPresetEmplacement(), gun);
    gun->SetPendingUserGuid(11);
    EXPECT_EQ(T().GetPresetEmplacement(), nullptr) << "reserved by another";
    // Guid 999 stands for nobody here. It lifts the reservation, so the null that follows is due
    // to the cooldown alone.
    gun->SetPendingUserGuid(999);
    T().SetEmplacementCooldown(10.0f);
    EXPECT_EQ(T().GetPresetEmplacement(), nullptr) << "resting";
    // The threat is about 141 m away, far beyond the 10 m and 15 m at which a threat drives the
    // NPC off, so distance cannot be what makes this true.
    EXPECT_TRUE(T().ShouldGetOffEmplacement({100, 0, 100}));
    // The gun bears within 45 degrees of its forward axis.
    EXPECT_TRUE(gun->CanShootAt({1, 0, 5}));
    EXPECT_FALSE(gun->CanShootAt({5, 0, 1}));
    // The clock is set before Use because the gun counts its no-use period from that moment: at 50
    // s it has just begun, and by 60.01 s it is over.
    Tavik_Timers::s_fLocalScaledTime = 50.0f;
    gun->Use(10);
    EXPECT_FALSE(gun->NoUsePeriodExpired());
    Tavik_Timers::s_fLocalScaledTime = 60.01f;
    EXPECT_TRUE(gun->NoUsePeriodExpired());
}

// A heavy machine gun from its level record: the body at `origin`, facing +z, manned from `usePosition`.
KX_ServerEntity_GunEmplacement* LoadGun(uint32_t guid, const Tavik_Vector_3& origin, const Tavik_Vector_3& usePosition) {
    // The record is nested: the gun's holds the usable object's, which holds the static object's,
    // which holds the physical data. It is therefore built from the inside out.
    tools::UsableStaticObjectRecord usable;
    usable.version = 2;
    usable.usable.box = {-2.0f, 2.0f, -2.0f, 2.0f, -2.0f, 2.0f};
    usable.usable.flags = 0xB0000000u;
    usable.usable.usePosition = {usePosition.x, usePosition.y, usePosition.z};
    usable.engine.position = {origin.x, origin.y, origin.z};
    usable.engine.health = 100.0f;
    tools::StaticObjectRecord prop;
    // Copies the position and health, so both must be filled in above this line. The same physical
    // data goes into the inner record and the outer one.
    prop.physical = usable.engine;
    usable.staticRecord = tools::StaticObjectRecordWriter::Record(prop);
    tools::GunEmplacementRecord gun;
    gun.usableStaticRecord = tools::UsableStaticObjectRecordWriter::Record(usable);
    const std::vector<uint8_t> record = tools::EntityFileWriter::EntityBytes(
        {.guid = guid,
         .type = KX_ServerEntity_GunEmplacement::kHeavyMachineGun,
         .flags = 0x2,
         .data = tools::GunEmplacementRecordWriter::Record(gun)});
    // Processing the bytes creates the entity, which is then looked up by guid. A null result
    // means that the record was refused or that the object is of another type; on success the
    // caller deletes the gun.
    if (!Tavik_Chunk_Entity::Process(record.data(), static_cast<uint32_t>(record.size()))) {
        return nullptr;
    }
    return dynamic_cast<KX_ServerEntity_GunEmplacement*>(Tavik_Entity_Server::s_xList.FindObject(guid));
}

// The search asks whether the NPC can walk to where the gun is manned, not to the gun's own origin: two
// unlinked waypoint zones, the NPC's around the origin and another 8 m ahead.
TEST_F(Tactics, TheEmplacementSearchAsksWhetherTheGunsUsePositionIsInTheNPCsZone) {
    // Processing a level record needs a factory for the gun's type, so these are installed before
    // the first LoadGun.
    game_object_test::UseTheGamesFactories();
    tools::NavigationGraph graph;
    graph.waypoints = {ai_test::At(0, 0, 0, 2.0f, 0), ai_test::At(0, 0, 8, 2.0f, 1)};
    ai_test::LoadGraph(graph);
    // Long after any use: the guns are free to take.
    const float savedTime = Tavik_Timers::s_fLocalScaledTime;
    Tavik_Timers::s_fLocalScaledTime = 1000.0f;
    const Tavik_Vector_3 threat(0, 0, 40);
    struct Row {
        const char* name;
        Tavik_Vector_3 origin;
        Tavik_Vector_3 usePosition;
        bool found;
    };
    // The two rows swap origin and use position. A search that went by the gun's origin would get
    // both answers the wrong way round.
    const Row rows[] = {
        {"gun across the gap, manned from this side", {0, 0, 8}, {0, 0, 1}, true},
        {"gun on this side, manned from across the gap", {0, 0, 1}, {0, 0, 8}, false},
    };
    uint32_t guid = 810;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        KX_ServerEntity_GunEmplacement* const gun = LoadGun(guid++, row.origin, row.usePosition);
        ASSERT_NE(gun, nullptr);
        // These checks rule out the other reasons for a refusal: wrong place, threat outside the
        // arc, or a recent use. What remains is whether the NPC can walk there.
        ASSERT_EQ(gun->GetPosition(), row.origin);
        ASSERT_EQ(gun->GetUsePosition(999), row.usePosition);
        ASSERT_TRUE(gun->CanShootAt(threat));
        ASSERT_TRUE(gun->NoUsePeriodExpired());
        EXPECT_EQ(T().GetNearestEmplacementFrom(threat, 30.0f, false, false), row.found ? gun : nullptr);
        // The first gun has to go before the second row: it can be reached, so the search would
        // find it where null is expected.
        delete gun;
    }
    Tavik_Timers::s_fLocalScaledTime = savedTime;
    Tavik_AI_Navigation_System::Reset();
}

TEST_F(Tactics, LeavingAnEmplacementDependsOnWhetherTheThreatIsAhead) {
    // Facing +z: ahead it leaves within 10 m, behind within 15 m.
    EXPECT_TRUE(T().ShouldGetOffEmplacement({0, 0, 10}));
    EXPECT_FALSE(T().ShouldGetOffEmplacement({0, 0, 10.1f}));
    EXPECT_TRUE(T().ShouldGetOffEmplacement({0, 0, -15}));
    EXPECT_FALSE(T().ShouldGetOffEmplacement({0, 0, -15.1f}));
}

// ---- Cover searches and coverpoints -------------------------------------------------------------------

class Cover : public Tactics {
protected:
    // The emerge array is sized first because sizing it drops the coverpoints. The four points
    // stand at x = 2, 3, 4 and 5, so index 0 is nearest to the NPC, and all of them face +z.
    void SetUp() override {
        Tactics::SetUp();
        ASSERT_TRUE(KX_AI_Location_System::SetSizeOfEmergePointArray(0, 0));
        ASSERT_TRUE(KX_AI_Location_System::SetSizeOfCoverpointArray(4, 4));
        for (int32_t index = 0; index < 4; ++index) {
            KX_AI_Coverpoint& point = KX_AI_Location_System::s_pxCoverpoints[index];
            point.m_iAllegianceGroup = 6;
            point.m_ucLowCover = 1;
            point.m_xPosition = {2.0f + static_cast<float>(index), 0, 0};
            point.m_xFacing = {0, 0, 1};
        }
    }
};

TEST_F(Cover, ProvidesCoverAtThePointAndStraightAbove) {
    const KX_AI_Coverpoint& point = KX_AI_Location_System::s_pxCoverpoints[0];
    // Directly at, above or below the point there is no horizontal direction to compare with the
    // facing, and such a threat counts as covered. The two sideways cases lie about 6 and 84
    // degrees off the facing.
    EXPECT_TRUE(point.ProvidesCoverFrom(point.m_xPosition));
    EXPECT_TRUE(point.ProvidesCoverFrom(point.m_xPosition + Tavik_Vector_3(0, -10, 0)));
    EXPECT_TRUE(point.ProvidesCoverFrom(point.m_xPosition + Tavik_Vector_3(1, 0, 10)));
    EXPECT_FALSE(point.ProvidesCoverFrom(point.m_xPosition + Tavik_Vector_3(10, 0, 1)));
}

TEST_F(Cover, SparseOccupiedAndStrayGroupPointsAreNeverOffered) {
    const Tavik_Vector_3 threat(2, 0, 30);
    EXPECT_EQ(T().GetNearestCoverFrom(threat, 20.0f, true, false), 0);
    // Points 0, 1 and 2 are each ruled out for a different reason, which leaves the farthest,
    // index 3. Once that one goes to a hostile group the search returns -1, its value for no
    // cover.
    KX_AI_Location_System::s_pxCoverpoints[0].SetOccupied(true);
    KX_AI_Location_System::s_pxCoverpoints[1].m_iAllegianceGroup = 7;
    KX_AI_Location_System::s_pxCoverpoints[2].SetInUse(false);
    EXPECT_EQ(T().GetNearestCoverFrom(threat, 20.0f, false, false), 3);
    KX_AI_Location_System::s_pxCoverpoints[3].m_iAllegianceGroup = 1;  // a side type 4 is hostile to
    EXPECT_EQ(T().GetNearestCoverFrom(threat, 20.0f, true, false), -1);
    EXPECT_EQ(KX_AI_Location_System::GetCoverpointByIndex(2), nullptr);
    EXPECT_EQ(T().GetNearestCover(20.0f, false, true), -1) << "no combat zone before play";
}

TEST_F(Cover, AThreatCloserThanFiveMetresFindsNoCover) {
    // The limit holds for each point and not for the whole search. Point 0 is 4.9 m from the
    // threat and is refused; point 1, a metre to the side, is sqrt(1 + 24.01) = 5.001 m away and
    // is taken.
    EXPECT_EQ(T().GetNearestCoverFrom({2, 0, 4.9f}, 20.0f, false, false), 1);
}

TEST_F(Cover, LowCoverWithEmergePointsEmergesAboutHalfTheTime) {
    KX_AI_Coverpoint& point = KX_AI_Location_System::s_pxCoverpoints[0];
    EXPECT_FALSE(point.ShouldEmerge());
    point.m_iNumEmergePoints = 1;
    int emerged = 0;
    for (int i = 0; i < 1000; ++i) {
        emerged += point.ShouldEmerge() ? 1 : 0;
    }
    // A fair draw over 1000 tries has a standard deviation of about 16, so bounds 100 either side
    // of 500 will practically never fail by chance.
    EXPECT_GT(emerged, 400);
    EXPECT_LT(emerged, 600);
    point.m_ucLowCover = 0;
    EXPECT_TRUE(point.ShouldEmerge());
}

// With every emerge point in clear sight the first one tried is taken: the one at the drawn integer (the
// new state word's top 31 bits) modulo the count.
TEST_F(Cover, TheFirstEmergePointTriedIsTheDrawnIntegerModuloTheCount) {
    ASSERT_TRUE(KX_AI_Location_System::SetSizeOfEmergePointArray(3, 3));
    for (int32_t index = 0; index < 3; ++index) {
        // Each point's x equals its index, so the x of the returned position tells which point was
        // chosen.
        KX_AI_Location_System::s_pxEmergePoints[index].m_xPosition = {static_cast<float>(index), 0, 1};
    }
    // A new emerge array drops the coverpoints that referred into the old one.
    ASSERT_TRUE(KX_AI_Location_System::SetSizeOfCoverpointArray(1, 1));
    KX_AI_Coverpoint& point = KX_AI_Location_System::s_pxCoverpoints[0];
    point.m_xPosition = {0, 0, 0};
    point.m_iFirstEmergePoint = 0;
    point.m_iNumEmergePoints = 3;
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        Tavik_Random::s_xSharedGenerator.Seed(seed * 0x9E3779B9u, seed * 12345u);
        // The generator is copied by value: stepping the copy foretells the next draw without
        // using it up. The multiplications in the seed wrap, as unsigned arithmetic may.
        Tavik_RandomGenerator copy = Tavik_Random::s_xSharedGenerator;
        const float expected = static_cast<float>((copy.Step() >> 1) % 3u);
        EXPECT_EQ(point.GetBestEmergePointPosition({0, 0, 30}).x, expected) << "seed " << seed;
    }
}

// Replaced coverpoints clear the flags of the emerge points they owned, and only those.
TEST_F(Cover, CoverpointsThatGoClearTheirEmergePointsFlags) {
    ASSERT_TRUE(KX_AI_Location_System::SetSizeOfEmergePointArray(3, 3));
    ASSERT_TRUE(KX_AI_Location_System::SetSizeOfCoverpointArray(1, 1));
    KX_AI_Coverpoint& point = KX_AI_Location_System::s_pxCoverpoints[0];
    point.m_iFirstEmergePoint = 0;
    point.m_iNumEmergePoints = 2;
    // All three flags are raised by hand, though the coverpoint owns just points 0 and 1. Point 2
    // is there to show that clearing stops at the end of the owned range.
    for (int32_t index = 0; index < 3; ++index) {
        KX_AI_Location_System::s_pxEmergePoints[index].SetInUse(true);
    }
    // Asking for the size it already has still replaces the array, and it is this replacement that
    // releases the old points.
    ASSERT_TRUE(KX_AI_Location_System::SetSizeOfCoverpointArray(1, 1));
    EXPECT_FALSE(KX_AI_Location_System::s_pxEmergePoints[0].IsInUse());
    EXPECT_FALSE(KX_AI_Location_System::s_pxEmergePoints[1].IsInUse());
    EXPECT_TRUE(KX_AI_Location_System::s_pxEmergePoints[2].IsInUse());
}

TEST_F(Cover, ANinthMicromineAreaMarksNothingAndAnAreaEndsAfterTwentySeconds) {
    KX_AI_Movement_System::ResetDangerousWaypoints();
    // There is room for eight areas. The ninth call is dropped and does not push out an older
    // area.
    for (int i = 0; i < 9; ++i) {
        KX_AI_Location_System::CreateMicromineDangerousArea({static_cast<float>(i) * 10.0f, 0, 0});
    }
    EXPECT_EQ(KX_AI_Location_System::GetNumActiveDangerousAreas(), 8);
    const float step = Tavik_Timers::s_fGameTime;
    // Update adds the frame's game time to each area's age, so two long frames stand in for twenty
    // seconds: 19.9 leaves all eight active, and 19.9 + 0.2 = 20.1 ends them.
    Tavik_Timers::s_fGameTime = 19.9f;
    KX_AI_Location_System::Update();
    EXPECT_EQ(KX_AI_Location_System::GetNumActiveDangerousAreas(), 8);
    Tavik_Timers::s_fGameTime = 0.2f;
    KX_AI_Location_System::Update();
    EXPECT_EQ(KX_AI_Location_System::GetNumActiveDangerousAreas(), 0);
    Tavik_Timers::s_fGameTime = step;
}

}  // namespace KX_AI_Tactical_System_test_scope
}  // namespace
