// The lead drone's server half: where it stops and zaps, how its routes start, its record, what sets it
// off, and the plain drones that follow it.
#include "game/machines/KX_ServerEntity_DecapitatorLeader.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/ai/Tavik_AI_Navigation_System.h"
#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/physics/Tavik_Dynamic_Object.h"
#include "game/actors/KX_BoundingBox_System.h"
#include "game/machines/KX_Msg_DecapitatorTeam.h"
#include "game/machines/KX_ServerEntity_DecapitatorTeam.h"
#include "game/player/KX_ServerActor_Player.h"
#include "tests/game/ai/AINavigationSupport.h"
#include "tests/game/machines/DroneTestSupport.h"

namespace {
namespace KX_ServerEntity_DecapitatorLeader_test_scope {

using drone_test::CountSent;
using drone_test::SentMessages;

// Checks the lead drone by setting its team, target and cooldown by hand, running one server
// update or one calculation, and reading back its state and the messages it logged. The Leader
// fixture builds a team and puts the lead in slot 0; after that the two find each other by guid,
// so the ids below tie the objects together. Time moves only through Update, which steps by
// Tavik_Timers::s_fGameTime, so a test that counts seconds sets that value first. Position changes
// are made with SetPosition, since the velocity calculations only return a vector.
constexpr uint32_t kTeam = 6000;
constexpr uint32_t kLeader = 6200;
constexpr uint32_t kDrone = 6100;
constexpr uint32_t kTarget = 8000;

class Leader : public drone_test::DroneWorld {
protected:
    // The navigation graph is global, so a graph loaded by a route test would still be there for
    // the next test if it were not dropped here.
    void TearDown() override {
        Tavik_AI_Navigation_System::Reset();
        DroneWorld::TearDown();
    }
    // Gives a lead in slot 0 of a team in the wanted state. The lead must be in its slot before
    // SetState, so that the change of state finds it as a member. The message log is emptied last,
    // which lets the tests count from zero whatever the set-up sent.
    KX_ServerEntity_DecapitatorLeader* MakeLeader(uint32_t state) {
        m_pxTeam = new KX_ServerEntity_DecapitatorTeam(kTeam);
        auto* const leader = new KX_ServerEntity_DecapitatorLeader(kLeader);
        leader->SetTeam(kTeam);
        m_pxTeam->SetMember(0, kLeader);
        m_pxTeam->SetState(state);
        SentMessages().clear();
        return leader;
    }
    KX_ServerEntity_DecapitatorTeam* m_pxTeam = nullptr;
};

// The last check matters beyond this test: a lead is also entered in the plain drones' list, which
// is how code that knows only a guid can reach it. Box index 27 is the one the detonation test
// below uses to look up the lead's extents.
TEST_F(Leader, ItIsADroneOfItsOwnKind) {
    KX_ServerEntity_DecapitatorLeader* const leader = MakeLeader(DECAPITATOR_DORMANT);
    EXPECT_EQ(leader->GetClassification(), KX_ServerEntity_DecapitatorLeader::kClassification);
    EXPECT_EQ(leader->GetBBIndex(), 27);
    EXPECT_FLOAT_EQ(leader->GetWanderAmplitude(), 0.0f);
    EXPECT_NE(KX_ServerEntity_Decapitator::s_xList.FindObject(kLeader), nullptr);
}

struct StopCase {
    const char* name;
    // Distance to the target along z, with the lead left where it was made.
    float distance;
    // Stands for two results at once: a zero velocity and one zap, or movement and no zap.
    bool stops;
};

class Stops : public Leader, public ::testing::WithParamInterface<StopCase> {};

// One limit governs both standing still and zapping, so a change to either distance alone fails
// here. The velocity is compared with a default-made vector, which means an exact zero and not
// merely a small speed.
TEST_P(Stops, ItStopsFiveUnitsShortAndZapsFromThere) {
    KX_ServerEntity_DecapitatorLeader* const leader = MakeLeader(DECAPITATOR_ATTACKING);
    Stand(kTarget, {0.0f, 0.0f, GetParam().distance}, 0);
    leader->SetTargetGuid(kTarget);
    Tavik_Vector_3 velocity;
    leader->CalculateTargettingVelocity(velocity);
    EXPECT_EQ(velocity == Tavik_Vector_3(), GetParam().stops);
    // With the cooldown already run out, only the distance can decide whether this update zaps.
    leader->SetAttackCooldown(0.0f);
    leader->Update();
    EXPECT_EQ(CountSent(KX_Msg_DecapitatorLeader_Zap::kMessageID, kLeader), GetParam().stops ? 1 : 0);
}

// The rows lie on either side of the limit and show that it is inclusive: exactly 5.0 stops the
// lead, 5.2 does not.
INSTANTIATE_TEST_SUITE_P(Table, Stops,
                         ::testing::Values(StopCase{"At5_0", 5.0f, true}, StopCase{"At5_2", 5.2f, false}),
                         [](const ::testing::TestParamInfo<StopCase>& info) { return std::string(info.param.name); });

TEST_F(Leader, TheFirstZapComesThreeSecondsIntoTheAttackAndTheNextThreeLater) {
    KX_ServerEntity_DecapitatorLeader* const leader = MakeLeader(DECAPITATOR_ATTACKING);
    drone_test::StandingActor* const actor = Stand(kTarget, {0.0f, 0.0f, 4.0f}, 0);
    leader->SetTargetGuid(kTarget);
    Tavik_Timers::s_fGameTime = 0.5f;
    for (int frame = 0; frame < 6; ++frame) {
        leader->Update();
    }
    EXPECT_EQ(CountSent(KX_Msg_DecapitatorLeader_Zap::kMessageID, kLeader), 0);
    leader->Update();
    EXPECT_EQ(CountSent(KX_Msg_DecapitatorLeader_Zap::kMessageID, kLeader), 1);
    EXPECT_FLOAT_EQ(actor->GetHealth(), 80.0f);
    for (int frame = 0; frame < 5; ++frame) {
        leader->Update();
    }
    EXPECT_EQ(CountSent(KX_Msg_DecapitatorLeader_Zap::kMessageID, kLeader), 1);
    leader->Update();
    EXPECT_EQ(CountSent(KX_Msg_DecapitatorLeader_Zap::kMessageID, kLeader), 2);
}

// The frame in which the drone's own update blows it up still runs the lead's steps: its zap goes out
// and its cooldown is set, as in any other frame.
TEST_F(Leader, TheFrameItBlowsUpInStillZapsAndSetsItsCooldown) {
    KX_ServerEntity_DecapitatorLeader* const leader = MakeLeader(DECAPITATOR_ATTACKING);
    drone_test::StandingActor* const actor = Stand(kTarget, {0.0f, 0.0f, 4.0f}, 0);
    leader->SetTargetGuid(kTarget);
    leader->SetAttackCooldown(0.0f);
    // The delay has to be shorter than one frame step, so that the death and the zap fall in the
    // same update.
    leader->MakeDeadWithDelay(0.01f);
    leader->Update();
    ASSERT_TRUE(leader->IsDestroyed()) << "its delayed death came in this frame";
    EXPECT_EQ(CountSent(KX_Msg_DecapitatorLeader_Zap::kMessageID, kLeader), 1);
    EXPECT_FLOAT_EQ(actor->GetHealth(), 80.0f);
    // The reset to 3.0 is followed by the ordinary countdown within the same update, hence one
    // frame step less. The object is still readable here because being destroyed only marks it.
    EXPECT_FLOAT_EQ(leader->GetAttackCooldown(), 3.0f - Tavik_Timers::s_fGameTime);
}

// The expected value is exactly 3.0 and not 3.0 less a frame, so outside an attack the cooldown is
// set and not counted down. An attack therefore starts with the full wait, even if an earlier one
// left 0.5 on the clock.
TEST_F(Leader, OutsideAnAttackTheCooldownIsHeldAtThreeSeconds) {
    KX_ServerEntity_DecapitatorLeader* const leader = MakeLeader(DECAPITATOR_SEARCHING);
    leader->SetAttackCooldown(0.5f);
    leader->Update();
    EXPECT_FLOAT_EQ(leader->GetAttackCooldown(), 3.0f);
}

TEST_F(Leader, WithoutItsTeamTheCooldownStandsStill) {
    KX_ServerEntity_DecapitatorLeader* const leader = MakeLeader(DECAPITATOR_ATTACKING);
    // No team with this guid exists here, so the lead has no state to go by. It then neither
    // counts down, as when attacking, nor resets to 3.0, as when searching.
    leader->SetTeam(4242);
    leader->SetAttackCooldown(1.0f);
    leader->Update();
    EXPECT_FLOAT_EQ(leader->GetAttackCooldown(), 1.0f);
}

// ---- Animation hand-over on a host ----

// A lead whose client half, as the test says, has played its attack animation out.
class HostLeader : public KX_ServerEntity_DecapitatorLeader {
public:
    // The two Tavik classes are virtual bases, and C++ has the most derived class construct those.
    // They must therefore be named here, and the initialisers the lead's own constructor gives
    // them are not used for a HostLeader.
    explicit HostLeader(uint32_t guid)
        : Tavik_Entity_Server(guid), Tavik_ServerEntity_PhysicalObject(-1), KX_ServerEntity_DecapitatorLeader(guid) {}
    bool m_bClientFinished = false;

protected:
    // Replaces the lead's question to its client half, so the hand-over can be tested without one.
    bool HasClientFinishedAttack() const override { return m_bClientFinished; }
};

// The set-up repeats MakeLeader because that makes a plain lead and this test needs the
// HostLeader. The attack animation is already in place before the first Update, so it comes with
// the team's change of state.
TEST_F(Leader, OnAHostTheBodyFollowsTheClientsFinishedAttackWithTheNextAnimation) {
    m_pxTeam = new KX_ServerEntity_DecapitatorTeam(kTeam);
    auto* const leader = new HostLeader(kLeader);
    leader->SetTeam(kTeam);
    m_pxTeam->SetMember(0, kLeader);
    m_pxTeam->SetState(DECAPITATOR_ATTACKING);
    EXPECT_EQ(leader->GetAnimationHash(), KX_ServerEntity_DecapitatorLeader::kAttackAnimation);
    leader->Update();
    EXPECT_EQ(leader->GetAnimationHash(), KX_ServerEntity_DecapitatorLeader::kAttackAnimation)
        << "still playing on the client";
    leader->m_bClientFinished = true;
    leader->Update();
    EXPECT_EQ(leader->GetAnimationHash(), KX_ServerEntity_DecapitatorLeader::kAfterAttackAnimation);
}

// The counterpart of the test above: the lead's own HasClientFinishedAttack is in use, and without
// a client half it must not report a finished attack, or the animation would move on.
TEST_F(Leader, WithoutAClientHalfInThisProcessNothingIsHandedOver) {
    KX_ServerEntity_DecapitatorLeader* const leader = MakeLeader(DECAPITATOR_ATTACKING);
    for (int frame = 0; frame < 4; ++frame) {
        leader->Update();
    }
    EXPECT_EQ(leader->GetAnimationHash(), KX_ServerEntity_DecapitatorLeader::kAttackAnimation);
}

// ---- Routes ----

TEST_F(Leader, ALongRouteSkipsItsStartAndAOneWaypointRouteDoesNot) {
    tools::NavigationGraph graph;
    graph.waypoints = {ai_test::At(0, 0, 0, 1.0f), ai_test::At(10, 0, 0, 1.0f), ai_test::At(20, 0, 0, 1.0f)};
    tools::NavigationWriter::Connect(graph, 0, 1);
    tools::NavigationWriter::Connect(graph, 1, 2);
    ai_test::LoadGraph(graph);
    // Stops the test here if the graph did not load, since the route checks below would then fail
    // for a misleading reason.
    ASSERT_EQ(Tavik_AI_Navigation_System::s_xHandler.GetNumWaypoints(), 3);

    KX_ServerEntity_DecapitatorLeader* const leader = MakeLeader(DECAPITATOR_ATTACKING);
    drone_test::StandingActor* const actor = Stand(kTarget, {20.0f, 0.0f, 0.0f}, 0);
    leader->SetTargetGuid(kTarget);
    // The target stands on the third waypoint, so the route has three points. The index starts at
    // 1 because the first point is where the lead already is, and heading for it would waste the
    // start of the route.
    leader->UpdateRoute();
    EXPECT_EQ(leader->GetRouteCount(), 3);
    EXPECT_EQ(leader->GetRouteIndex(), 1);
    // Aiming three units above the next waypoint, at full speed while it has a target.
    Tavik_Vector_3 velocity;
    leader->CalculateTargettingVelocity(velocity);
    // Up is towards negative y. From the origin the aim point is (10, -3, 0), about 10.4 away, so
    // a speed of 6 splits into roughly 5.7 along x and -1.7 along y.
    EXPECT_NEAR(velocity.Length(), 6.0f, 1.0e-4f);
    EXPECT_GT(velocity.x, 0.0f);
    EXPECT_LT(velocity.y, 0.0f);

    // At 0.5 the target is nearest to the same waypoint as the lead, so the route shrinks to one
    // point. Skipping that one would leave an index past the end, so it stays at 0.
    actor->m_xPlace = {0.5f, 0.0f, 0.0f};
    leader->UpdateRoute();
    EXPECT_EQ(leader->GetRouteCount(), 1);
    EXPECT_EQ(leader->GetRouteIndex(), 0);
}

// Both ways into planning, the regular Update and a direct UpdateRoute, must cope with an empty
// graph and leave an empty route.
TEST_F(Leader, WithoutWaypointsNothingIsPlanned) {
    Tavik_AI_Navigation_System::Reset();
    KX_ServerEntity_DecapitatorLeader* const leader = MakeLeader(DECAPITATOR_SEARCHING);
    leader->Update();
    leader->UpdateRoute();
    EXPECT_EQ(leader->GetRouteCount(), 0);
    EXPECT_EQ(leader->GetRouteIndex(), 0);
}

// ---- Record ----

TEST_F(Leader, ARecordOfDroneVersionOneKeepsTheDefaults) {
    KX_ServerEntity_DecapitatorLeader written(kLeader);
    written.SetTeam(kTeam);
    written.SetAttackCooldown(1.25f);
    // The object gives the size of its own record, so the buffer grows along with the format.
    std::vector<uint8_t> bytes(written.GetChunkBufferSize(), 0);
    Tavik_DataWriter writer(bytes.data(), static_cast<uint32_t>(bytes.size()));
    ASSERT_TRUE(written.FillInChunkBuffer(writer));

    KX_ServerEntity_DecapitatorLeader read(kLeader + 1);
    Tavik_DataReader reader(bytes.data(), static_cast<uint32_t>(bytes.size()));
    ASSERT_TRUE(read.InitialiseFromChunkBuffer(reader));
    EXPECT_FLOAT_EQ(read.GetAttackCooldown(), 1.25f);
    EXPECT_EQ(read.GetClassification(), KX_ServerEntity_DecapitatorLeader::kClassification);

    // Drone version 1: the lead's part is not there, whatever follows.
    bytes[3] = 1;
    KX_ServerEntity_DecapitatorLeader older(kLeader + 2);
    // The reader is given twelve bytes fewer, so a successful read also shows that the lead's part
    // is not reached for at this version. The one changed byte is enough because the version is
    // stored with its most significant byte first.
    Tavik_DataReader oldReader(bytes.data(), static_cast<uint32_t>(bytes.size() - 12));
    ASSERT_TRUE(older.InitialiseFromChunkBuffer(oldReader));
    // The default of 3.0 and not the 1.25 in the buffer, which proves that the later part was
    // skipped.
    EXPECT_FLOAT_EQ(older.GetAttackCooldown(), 3.0f);
    EXPECT_FLOAT_EQ(older.GetWanderRadius(), 10.0f);
}

// ---- Detonation and followers ----

TEST_F(Leader, APlayerWhoseBoxTouchesItsBoxSetsItOffWithoutAChain) {
    KX_ServerEntity_DecapitatorLeader* const leader = MakeLeader(DECAPITATOR_ATTACKING);
    auto* const follower = new KX_ServerEntity_Decapitator(kDrone);
    follower->SetTeam(kTeam);
    m_pxTeam->SetMember(1, kDrone);
    // The player starts 50 units off, so the first check must leave the lead alone and the second
    // one can be put down to the move.
    KX_ServerActor_Player* const player = KX_ServerActor_Player::Create(1000, {50.0f, 0.0f, 0.0f}, Tavik_Matrix_3x3(), false);
    ASSERT_NE(player, nullptr);
    leader->CheckForDetonation();
    EXPECT_FALSE(leader->IsDestroyed());
    ASSERT_NE(player->GetDynamicObject(), nullptr);
    // Move the lead until the two boxes just touch along x.
    const Tavik_Bounding_Box& playerBox = player->GetDynamicObject()->GetBoundingBox();
    const Tavik_Bounding_Box& leadExtents =
        KX_BoundingBox_System::GetPredefinedDynamicExtents(27)->GetBoundingBox();
    // Puts the lead's largest x exactly on the player's smallest x: with a player box starting at
    // 49.5 and extents reaching 0.5, the lead goes to 49.0. Centring on y and z makes sure the
    // boxes overlap there, so x alone decides, and equal edges must count as touching.
    leader->SetPosition({playerBox.minX - leadExtents.maxX, (playerBox.minY + playerBox.maxY) * 0.5f,
                         (playerBox.minZ + playerBox.maxZ) * 0.5f});
    leader->CheckForDetonation();
    EXPECT_TRUE(leader->IsDestroyed());
    // One of two would thin the team out, but a contact death starts no chain.
    EXPECT_FLOAT_EQ(follower->GetDeathDelay(), -1.0f);
}

// The same drone is asked twice and only its own place changes. At the origin it is 10 units from
// the target and heads for the lead; at z 6.5 it is 3.5 units away and leaves the lead for the
// target.
TEST_F(Leader, AFarPlainDroneFliesAtItsLeadAndANearOneAtTheTarget) {
    MakeLeader(DECAPITATOR_ATTACKING);
    auto* const drone = new KX_ServerEntity_Decapitator(kDrone);
    drone->SetTeam(kTeam);
    m_pxTeam->SetMember(1, kDrone);
    Stand(kTarget, {0.0f, 0.0f, 10.0f}, 0);
    drone->SetTargetGuid(kTarget);
    drone->SetPosition({0.0f, 0.0f, 0.0f});
    KX_ServerEntity_Decapitator::s_xList.FindObject(kLeader)->SetPosition({10.0f, 0.0f, 0.0f});
    Tavik_Vector_3 velocity;
    drone->CalculateTargettingVelocity(velocity);
    // At the lead's aim point, a little above its origin.
    EXPECT_NEAR(velocity.Length(), 6.0f, 1.0e-4f);
    // Nearly the whole speed of 6 lies along x, towards the lead; heading for the target would
    // have put it along z instead.
    EXPECT_GT(velocity.x, 5.9f);
    drone->SetPosition({0.0f, 0.0f, 6.5f});
    drone->CalculateTargettingVelocity(velocity);
    EXPECT_FLOAT_EQ(velocity.z, 6.0f);
}

}  // namespace KX_ServerEntity_DecapitatorLeader_test_scope
}  // namespace
