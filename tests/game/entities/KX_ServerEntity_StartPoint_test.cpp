// The game's start points: their records in each version, the occupancy test (who stands within a
// metre), the choice of a start point in story and multiplayer games (registry order, reservations,
// the shared generator's draws), and a joining player placed at the story choice.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_Random.h"
#include "game/core/KX_PlayerActors.h"
#include "game/core/KX_ServerWorld.h"
#include "game/entities/KX_ServerEntity_StartPoint.h"
#include "tests/game/entities/LevelLogicTestSupport.h"
#include "tools/lib/LevelLogicRecordWriter.h"

namespace {
namespace KX_ServerEntity_StartPoint_test_scope {

using namespace level_logic_test;
using tools::LevelLogicRecordWriter;

// Doubles as the GUID that stands for nobody: the occupancy test and a fresh reservation give it
// back, passing it as the asker excludes no one, and Chosen uses it for a null start point. No
// entity in these tests may take 999 as its GUID.
constexpr uint32_t kNone = 999;

// Start points are made from written records rather than set up by hand, so each test also passes
// through the reader. Chosen then asks the game for its pick, and NextDrawBelow foretells that
// pick where the shared generator decides it.
class StartPoints : public LevelWorld {
protected:
    // Bit 31 of gameFlags makes the start point crouched. The engine flags stay at the writer's
    // default, which loads as enabled, so a start point made here can be chosen at once.
    static KX_ServerEntity_StartPoint* Make(uint32_t guid, const Tavik_Vector_3& position, uint32_t gameFlags = 0) {
        return Load<KX_ServerEntity_StartPoint>(
            guid, 41, LevelLogicRecordWriter::StartPoint({.position = {position.x, position.y, position.z}, .gameFlags = gameFlags}));
    }
    // Turns a null choice into kNone, so a failed comparison prints GUIDs and nothing is read
    // through a null pointer.
    static uint32_t Chosen(uint32_t playerGuid) {
        const KX_ServerEntity_StartPoint* const startPoint = KX_ServerEntity_StartPoint::GetValidStartPoint(playerGuid);
        return startPoint != nullptr ? startPoint->GetGuid() : kNone;
    }
    // The index the next draw of the shared generator gives below count, without drawing it.
    static uint32_t NextDrawBelow(uint32_t count) {
        // Stepping a copy leaves the shared generator where it was, so the next real draw gives
        // the same number. The arithmetic has to match that of the choice itself: a step of 7 with
        // two candidates gives 7 >> 1 = 3, and 3 % 2 = 1, the second one.
        Tavik_RandomGenerator copy = Tavik_Random::s_xSharedGenerator;
        return (copy.Step() >> 1) % count;
    }
};

// ---- Records ----

TEST_F(StartPoints, EachVersionReadsWhatItHolds) {
    KX_ServerEntity_StartPoint* const current = Load<KX_ServerEntity_StartPoint>(
        5000, 41,
        LevelLogicRecordWriter::StartPoint({.position = {1, 2, 3}, .secondPoint = {7, 8, 9}, .gameFlags = 0x80000001u}));
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->GetClassification(), 41);
    EXPECT_EQ(current->GetPosition(), (Tavik_Vector_3{1, 2, 3}));
    EXPECT_EQ(current->GetSecondPoint(), (Tavik_Vector_3{7, 8, 9}));
    EXPECT_TRUE(current->IsCrouched());
    EXPECT_TRUE(current->IsEnabled());
    EXPECT_EQ(current->GetReservedBy(), kNone);

    // A game part of version 0 brings no second point, so it is derived from the position: 10 - 4
    // = 6 along x, with y and z kept. Engine flags of 0 switch the start point off.
    KX_ServerEntity_StartPoint* const old = Load<KX_ServerEntity_StartPoint>(
        5001, 41, LevelLogicRecordWriter::StartPoint({.gameVersion = 0, .position = {10, 0, 5}, .engineFlags = 0}));
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(old->GetSecondPoint(), (Tavik_Vector_3{6, 0, 5})) << "the position minus 4 along x";
    EXPECT_FALSE(old->IsCrouched());
    EXPECT_FALSE(old->IsEnabled());

    // An unknown game version is not refused. The position stays at the origin, the second point
    // is still derived from it (0 - 4 = -4), and the start point counts as enabled although no
    // flag was read.
    KX_ServerEntity_StartPoint* const future = Load<KX_ServerEntity_StartPoint>(
        5002, 41, LevelLogicRecordWriter::StartPoint({.gameVersion = 2, .position = {10, 0, 5}}));
    ASSERT_NE(future, nullptr);
    EXPECT_EQ(future->GetPosition(), (Tavik_Vector_3{0, 0, 0})) << "nothing after the version word";
    EXPECT_EQ(future->GetSecondPoint(), (Tavik_Vector_3{-4, 0, 0}));
    EXPECT_TRUE(future->IsEnabled());

    // Here only the engine part is unknown. The game part behind it must still be read from the
    // right place, which the crouched bit shows.
    KX_ServerEntity_StartPoint* const engineFuture = Load<KX_ServerEntity_StartPoint>(
        5003, 41, LevelLogicRecordWriter::StartPoint({.engineVersion = 2, .position = {10, 0, 5}, .gameFlags = 0x80000000u}));
    ASSERT_NE(engineFuture, nullptr);
    EXPECT_EQ(engineFuture->GetPosition(), (Tavik_Vector_3{0, 0, 0})) << "an engine part of version 2 leaves the place";
    EXPECT_TRUE(engineFuture->IsCrouched());
}

TEST_F(StartPoints, ARecordCutShortIsRefusedAndAWrittenOneReadsBackTheSame) {
    Bytes data = LevelLogicRecordWriter::StartPoint({.events = {{3, 4}}, .position = {1, 2, 3}});
    // Two missing bytes at the very end are enough: the load gives null and not a partly filled
    // start point.
    data.resize(data.size() - 2);
    EXPECT_EQ(Load<KX_ServerEntity_StartPoint>(5000, 41, data), nullptr);

    const Bytes record = LevelLogicRecordWriter::StartPoint(
        {.events = {{3, 4}}, .position = {1, 2, 3}, .engineFlags = 0x80000000u, .secondPoint = {5, 6, 7}, .gameFlags = 0x80000000u});
    KX_ServerEntity_StartPoint* const startPoint = Load<KX_ServerEntity_StartPoint>(5001, 41, record);
    ASSERT_NE(startPoint, nullptr);
    // The 0xEE filling makes a byte that the save skips show up in the comparison with the record.
    // The size asked for beforehand must also be exact, since the writer has to end at the last
    // byte.
    Bytes written(startPoint->GetChunkBufferSize(), 0xEE);
    Tavik_DataWriter writer(written.data(), static_cast<uint32_t>(written.size()));
    ASSERT_TRUE(startPoint->FillInChunkBuffer(writer));
    EXPECT_EQ(writer.GetPosition(), written.size());
    EXPECT_EQ(written, record);
}

// Players are put at a start point and their cameras turned its way, and the respawn camera looks from
// its second point: a record with any of them not a number is malformed, and no start point is made.
struct UnsoundPlaceCase {
    // Becomes the end of the test's name, so it must be unique in the table and hold only letters,
    // digits and underscores.
    const char* name;
    tools::StartPointRecord record;
};

// Each row spoils one vector and leaves the rest at the defaults. The last row covers version 0,
// where the second point is derived from the position and a bad position would spoil both.
const UnsoundPlaceCase kUnsoundPlaces[] = {
    {"PositionNotANumber", {.position = {1.0f, std::nanf(""), 3.0f}}},
    {"PositionInfinite", {.position = {INFINITY, 0.0f, 3.0f}}},
    {"OrientationNotANumber", {.orientation = {1, 0, 0, 0, std::nanf(""), 0, 0, 0, 1}}},
    {"OrientationInfinite", {.orientation = {1, 0, 0, 0, 1, 0, 0, 0, -INFINITY}}},
    {"SecondPointNotANumber", {.secondPoint = {std::nanf(""), 0.0f, 0.0f}}},
    {"OldVersionPositionNotANumber", {.gameVersion = 0, .position = {std::nanf(""), 0.0f, 0.0f}}},
};

class UnsoundStartPoints : public StartPoints, public ::testing::WithParamInterface<UnsoundPlaceCase> {};

TEST_P(UnsoundStartPoints, AreRefusedAndNeverChosen) {
    const Bytes record = LevelLogicRecordWriter::StartPoint(GetParam().record);
    EXPECT_EQ(Load<KX_ServerEntity_StartPoint>(5000, 41, record), nullptr);
    // A refused record must also leave nothing behind in the registry, or the choice could still
    // find it.
    EXPECT_EQ(Chosen(1000), kNone) << "no start point to respawn at";
    // The same record with numbers in every place is taken.
    tools::StartPointRecord sound;
    // Only the version is carried over, so the accepted record differs from the refused one in the
    // spoiled vector alone. That shows the refusal comes from the value and not from the version.
    sound.gameVersion = GetParam().record.gameVersion;
    EXPECT_NE(Load<KX_ServerEntity_StartPoint>(5001, 41, LevelLogicRecordWriter::StartPoint(sound)), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Table, UnsoundStartPoints, ::testing::ValuesIn(kUnsoundPlaces),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StartPoints, MessagesSwitchAStartPointAndADestroyRequestLeavesItInPlace) {
    KX_ServerEntity_StartPoint* const startPoint = Make(5000, {});
    ASSERT_NE(startPoint, nullptr);
    // Message 4 switches off and 3 switches on. Message 2 is the destroy request, which a start
    // point outlives.
    PhysicalObjectWorld::Send(5000, 4);
    EXPECT_FALSE(startPoint->IsEnabled());
    PhysicalObjectWorld::Send(5000, 3);
    EXPECT_TRUE(startPoint->IsEnabled());
    PhysicalObjectWorld::Send(5000, 2);
    EXPECT_FALSE(startPoint->IsDestroyed());
}

// ---- Occupancy ----

TEST_F(StartPoints, OnlyALivingOtherStandingCloserThanAMetreOccupies) {
    KX_ServerEntity_StartPoint* const startPoint = Make(5000, {10, 0, 0});
    ASSERT_NE(startPoint, nullptr);
    // 11 - 10 is exactly 1 in floating point, so this holds the limit itself: the comparison is
    // strict, and 0.99 in the next step is the first distance that counts.
    ListeningNPC* const npc = MakeNPC(700, {11.0f, 0, 0});
    EXPECT_EQ(startPoint->IsStartPointOccupied(kNone, false), kNone) << "exactly a metre away";
    npc->SetPosition({10.99f, 0, 0});
    EXPECT_EQ(startPoint->IsStartPointOccupied(kNone, false), 700u);
    EXPECT_EQ(startPoint->IsStartPointOccupied(kNone, true), kNone) << "players only";
    npc->SetHealth(0.0f);
    EXPECT_EQ(startPoint->IsStartPointOccupied(kNone, false), kNone) << "a dead body";
    MakePlayer(1000, {10, 0, 0.5f});
    EXPECT_EQ(startPoint->IsStartPointOccupied(kNone, true), 1000u);
    // The asker is left out in both modes. With players only switched off, the dead NPC at 0.99
    // metres is passed over as well, so nobody is found.
    EXPECT_EQ(startPoint->IsStartPointOccupied(1000, true), kNone) << "the asker himself";
    EXPECT_EQ(startPoint->IsStartPointOccupied(1000, false), kNone);
}

// ---- The choice ----

TEST_F(StartPoints, AStoryGameTakesTheFirstFreeEnabledStartPointInRegistryOrder) {
    // Bucket 0 holds 5000 and, newer and so first, 5004; bucket 1 holds 5001.
    Make(5000, {0, 0, 0});
    Make(5001, {20, 0, 0});
    Make(5004, {40, 0, 0});
    EXPECT_EQ(Chosen(1000), 5004u);
    // Half a metre from 5004, which makes the choice move on to the next in registry order, 5000,
    // and not to the nearest.
    ListeningNPC* const npc = MakeNPC(700, {40.5f, 0, 0});
    EXPECT_EQ(Chosen(1000), 5000u) << "an NPC stands on the first";
    npc->SetPosition({100, 0, 0});
    PhysicalObjectWorld::Send(5004, 4);
    EXPECT_EQ(Chosen(1000), 5000u) << "the first is switched off";
    // The reservation belongs to 1001 while 1000 is asking, so a choice that respected it would
    // have moved on to 5001.
    KX_ServerWorld::Get().SetStartPointReservingPlayer(5000, 1001);
    EXPECT_EQ(Chosen(1000), 5000u) << "story games ignore reservations";
    MakePlayer(1000, {0, 0, 0});
    EXPECT_EQ(Chosen(1000), 5000u) << "the asking player standing there";
    EXPECT_EQ(KX_ServerWorld::Get().GetStartPointReservedByPlayer(1001), KX_ServerWorld::kNoGuid)
        << "reservations are asked about in multiplayer only";
}

TEST_F(StartPoints, AMultiplayerGameDrawsAmongTheFreeUnreservedStartPoints) {
    KX_Settings::s_eGameType = 1;
    Make(5000, {0, 0, 0});
    Make(5001, {20, 0, 0});
    Make(5002, {40, 0, 0});
    Make(5003, {60, 0, 0});
    // The reservation is the asker's own and still takes 5003 out of the draw. With 5001 occupied
    // by player 1001, two of the four remain.
    KX_ServerWorld::Get().SetStartPointReservingPlayer(5003, 1000);
    MakePlayer(1001, {20, 0, 0});
    // Free and unreserved, in registry order: 5000, 5002.
    const uint32_t free[] = {5000, 5002};
    for (int draw = 0; draw < 6; ++draw) {
        // Must be worked out before Chosen, which moves the shared generator on. A prediction of 1
        // means free[1], which is 5002.
        const uint32_t expected = free[NextDrawBelow(2)];
        EXPECT_EQ(Chosen(1000), expected) << "draw " << draw;
    }
    EXPECT_EQ(KX_ServerWorld::Get().GetStartPointReservedByPlayer(1000), 5003u);
}

TEST_F(StartPoints, WithEveryCandidateOccupiedTheDrawIsAmongAllAndWithAllReservedThereIsNone) {
    KX_Settings::s_eGameType = 1;
    Make(5000, {0, 0, 0});
    Make(5001, {20, 0, 0});
    MakePlayer(1001, {0, 0, 0});
    MakePlayer(1002, {20, 0, 0});
    // When occupancy would rule out every candidate it is dropped, and the draw runs over both in
    // registry order.
    const uint32_t all[] = {5000, 5001};
    for (int draw = 0; draw < 4; ++draw) {
        const uint32_t expected = all[NextDrawBelow(2)];
        EXPECT_EQ(Chosen(1000), expected) << "draw " << draw;
    }
    // Reservations are not dropped in the same way: once both start points are reserved the answer
    // is null, even though occupied ones were acceptable a moment ago.
    KX_ServerWorld::Get().SetStartPointReservingPlayer(5000, 1001);
    KX_ServerWorld::Get().SetStartPointReservingPlayer(5001, 1002);
    // A copy of the state, to show that a choice without candidates leaves the random sequence
    // where it was.
    const Tavik_RandomGenerator before = Tavik_Random::s_xSharedGenerator;
    EXPECT_EQ(Chosen(1000), kNone);
    EXPECT_EQ(Tavik_Random::s_xSharedGenerator.m_uA, before.m_uA) << "no draw without a candidate";
}

TEST_F(StartPoints, AJoiningStoryPlayerStartsAtTheChosenStartPointCrouchedAsItSays) {
    Make(5000, {3, 0, 7}, 0x80000000u);
    // The only start point is also the story choice, so the new player must take over both its
    // position and its crouched bit.
    KX_ServerActor_Player* const player = KX_PlayerActors::CreateServerPlayer(1000);
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->GetPosition(), (Tavik_Vector_3{3, 0, 7}));
    EXPECT_TRUE(player->IsCrouched());
}

}  // namespace KX_ServerEntity_StartPoint_test_scope
}  // namespace
