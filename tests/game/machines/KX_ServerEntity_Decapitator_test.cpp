// The drone's server half: its random start, its steering terms, what sets it off and what it ignores.
#include "game/machines/KX_ServerEntity_Decapitator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_Random.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/physics/Tavik_Dynamic_Object.h"
#include "engine/net/Tavik_NetMsg.h"
#include "game/core/KX_Entity_System.h"
#include "game/core/KX_Msg_Damage.h"
#include "game/machines/KX_Msg_Decapitator_ClientUpdate.h"
#include "game/machines/KX_Msg_DecapitatorTeam.h"
#include "game/machines/KX_ServerEntity_DecapitatorTeam.h"
#include "tests/game/machines/DroneTestSupport.h"

namespace {
namespace KX_ServerEntity_Decapitator_test_scope {

using drone_test::CountSent;
using drone_test::SentMessages;

constexpr uint32_t kTeam = 6000;
constexpr uint32_t kDrone = 6100;
// Id that CountId looks for after a kill; finding it once means one blast went out.
constexpr uint16_t kExplosion = 0x8094;

class Drone : public drone_test::DroneWorld {
protected:
    // Builds the team before the drone and ties them both ways: the drone keeps the team's GUID
    // and slot 0 of the team keeps the drone's. State and hidden flag are set on the team, since
    // that is where the drone looks them up. The sent messages are cleared last, so whatever the
    // set-up sends stays out of a test's counts.
    KX_ServerEntity_Decapitator* MakeDrone(uint32_t state = DECAPITATOR_SEARCHING, bool hidden = false) {
        auto* const team = new KX_ServerEntity_DecapitatorTeam(kTeam);
        auto* const drone = new KX_ServerEntity_Decapitator(kDrone);
        drone->SetTeam(kTeam);
        team->SetMember(0, kDrone);
        team->SetState(state);
        team->SetHidden(hidden);
        SentMessages().clear();
        return drone;
    }
};

// The order of the draws is what is tested here. A fresh generator replays the same sequence
// beside the constructor, so swapping two draws in the constructor, or adding one in the middle,
// shifts the later values and fails the comparison.
TEST_F(Drone, ConstructionDrawsItsStartValuesInOrder) {
    Tavik_RandomGenerator expected;
    auto draw = [&expected] { return expected.GetUniformFloat(); };
    const float bob = 6.28318530718f * draw();
    const float proximity = 0.5f * draw();
    const float separationTimer = draw();
    // The separation takes a raw step instead of a uniform float: the low bit is dropped and the
    // remainder by 3 picks the entry. A step of 9 gives 9 >> 1 = 4, then 4 % 3 = 1, so 15.
    const float separation = std::vector<float>{10.0f, 15.0f, 20.0f}[(expected.Step() >> 1) % 3u];
    // One statement per axis fixes the order x, y, z; draws written as arguments of a single call
    // could be evaluated in another order. A draw of 0.5 gives a frequency of 1.0.
    const float fx = 0.7f + 0.6f * draw();
    const float fy = 0.7f + 0.6f * draw();
    const float fz = 0.7f + 0.6f * draw();
    const float amplitude = 1.0f + 3.0f * draw();
    const float spin = 6.28318530718f * draw();

    KX_ServerEntity_Decapitator drone(kDrone);
    EXPECT_FLOAT_EQ(drone.GetBobPhase(), bob);
    EXPECT_FLOAT_EQ(drone.GetProximityTimer(), proximity);
    EXPECT_FLOAT_EQ(drone.GetSeparationChangeTimer(), separationTimer);
    EXPECT_FLOAT_EQ(drone.GetSeparationTarget(), separation);
    EXPECT_EQ(drone.GetWanderFrequencies(), Tavik_Vector_3(fx, fy, fz));
    EXPECT_FLOAT_EQ(drone.GetWanderAmplitude(), amplitude);
    EXPECT_FLOAT_EQ(drone.GetSpinPhase(), spin);
    EXPECT_FLOAT_EQ(drone.GetHealth(), 25.0f);
    EXPECT_EQ(drone.GetClassification(), KX_ServerEntity_Decapitator::kClassification);
    ASSERT_NE(drone.GetDynamicObject(), nullptr);
    EXPECT_TRUE(drone.GetDynamicObject()->HasFlags(KX_ServerEntity_Decapitator::DYNAMICS_IGNORE_OBJECTS));
    EXPECT_FALSE(drone.GetDynamicObject()->HasFlags(Tavik_Dynamic_Object::FLAG_GRAVITY));
}

// ---- Proximity ----

struct ProximityCase {
    const char* name;
    // Picks the trigger radius: the rows with type 0 go off at a shorter distance than those with
    // type 4.
    int32_t charType;
    float distance;
    bool detonates;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// struct. A failing row is then printed by its name and not as raw bytes.
void PrintTo(const ProximityCase& row, std::ostream* out) { *out << row.name; }

class Proximity : public Drone, public ::testing::WithParamInterface<ProximityCase> {};

// The drone stays where it was constructed and the actor is put on the x axis, so the row's
// distance is the x coordinate. Going off must also tell the team, once; a drone that stays whole
// must send no such message.
TEST_P(Proximity, AnActorNearEnoughSetsItOffWithTheFullBlock) {
    const ProximityCase& row = GetParam();
    KX_ServerEntity_Decapitator* const drone = MakeDrone();
    Stand(8000, {row.distance, 0.0f, 0.0f}, row.charType);
    // The constructor leaves up to 0.5 on this timer, and with time left on it the check does
    // nothing, so it is zeroed to make the result depend on distance alone.
    drone->SetProximityTimer(0.0f);
    drone->CheckForDetonation();
    EXPECT_EQ(drone->IsDestroyed(), row.detonates);
    EXPECT_EQ(CountSent(KX_Msg_DecapitatorTeam_MemberDestroyed::kMessageID, kTeam), row.detonates ? 1 : 0);
}

// Two rows bracket each radius from both sides: type 0 goes off at 1.9 but not at 2.1, type 4 at
// 2.9 but not at 3.1. A changed radius that leaves its bracket fails one of the pair.
INSTANTIATE_TEST_SUITE_P(Table, Proximity,
                         ::testing::Values(ProximityCase{"GroupOneAt1_9", 0, 1.9f, true},
                                           ProximityCase{"GroupOneAt2_1", 0, 2.1f, false},
                                           ProximityCase{"GroupZeroAt2_9", 4, 2.9f, true},
                                           ProximityCase{"GroupZeroAt3_1", 4, 3.1f, false}),
                         [](const ::testing::TestParamInfo<ProximityCase>& info) {
                             // GoogleTest accepts letters, digits and underscores in these names,
                             // which is why the distances are spelled 1_9 and not 1.9. The names
                             // must also differ from one another.
                             return std::string(info.param.name);
                         });

// The actor at 1.0 is well inside the radius that applies to type 0, so the 0.1 left on the timer
// is the one thing that holds the drone back.
TEST_F(Drone, TheTestWaitsForTheProximityTimer) {
    KX_ServerEntity_Decapitator* const drone = MakeDrone();
    Stand(8000, {1.0f, 0.0f, 0.0f}, 0);
    drone->SetProximityTimer(0.1f);
    drone->CheckForDetonation();
    EXPECT_FALSE(drone->IsDestroyed());
}

// No actor stands nearby, so the final blast can come from the collisions alone. Three separate
// hits bring the bounces down to 0 and leave the drone whole; the next contact after that destroys
// it.
TEST_F(Drone, ThreeCollisionsThenOneMoreBlowItUp) {
    // A parked drone counts its collisions without testing for a detonation.
    KX_ServerEntity_Decapitator* const drone = MakeDrone(DECAPITATOR_DORMANT);
    Tavik_Dynamic_Object* const body = drone->GetDynamicObject();
    ASSERT_NE(body, nullptr);
    for (int collision = 0; collision < 3; ++collision) {
        body->AddFlags(KX_ServerEntity_Decapitator::DYNAMICS_COLLIDED);
        drone->Update();
        // Each collision is counted once, however long it lasts.
        drone->Update();
        // The flag has to be seen clear by an Update before it is raised again, or the next pass
        // would look like the same contact going on.
        body->ClearFlags(KX_ServerEntity_Decapitator::DYNAMICS_COLLIDED);
        drone->Update();
    }
    EXPECT_EQ(drone->GetBouncesLeft(), 0u);
    EXPECT_FALSE(drone->IsDestroyed());
    // No Update follows this fourth contact: CheckForDetonation is called directly and has to
    // notice the raised flag together with the spent bounces by itself.
    body->AddFlags(KX_ServerEntity_Decapitator::DYNAMICS_COLLIDED);
    drone->SetProximityTimer(0.0f);
    drone->CheckForDetonation();
    EXPECT_TRUE(drone->IsDestroyed());
}

// ---- Steering terms ----

struct BounceCase {
    const char* name;
    // Time left on the bounce timer, which counts down from 1.0 at the moment of the hit.
    float timer;
    float speed;
};

void PrintTo(const BounceCase& row, std::ostream* out) { *out << row.name; }

class Bounce : public Drone, public ::testing::WithParamInterface<BounceCase> {};

// The direction has unit length, so the length of the result is the recoil speed itself. In the
// second half the speed follows the time left: 0.25 of the last 0.5 is one half, and half of the
// full 4.0 is 2.0.
TEST_P(Bounce, TheRecoilHoldsHalfASecondAndFadesOverTheNext) {
    KX_ServerEntity_Decapitator drone(kDrone);
    drone.SetBounceDirection({0.0f, 0.0f, 1.0f});
    drone.SetBounceTimer(GetParam().timer);
    Tavik_Vector_3 velocity;
    drone.CalculateBounceVelocity(velocity);
    EXPECT_FLOAT_EQ(velocity.Length(), GetParam().speed);
}

INSTANTIATE_TEST_SUITE_P(Table, Bounce,
                         ::testing::Values(BounceCase{"JustHit", 1.0f, 0.0f}, BounceCase{"Full", 0.75f, 4.0f},
                                           BounceCase{"Fading", 0.25f, 2.0f}, BounceCase{"Over", -0.01f, 0.0f}),
                         [](const ::testing::TestParamInfo<BounceCase>& info) { return std::string(info.param.name); });

// With the home 2 away the speed is 2 * 2 = 4. With it 3 away the square would be 9, so the limit
// of 6 applies. The drone stays at the origin throughout, which makes the home position the offset
// as well.
TEST_F(Drone, HomeSpeedIsTheSquaredDistanceUpToTheTopSpeed) {
    KX_ServerEntity_Decapitator* const drone = MakeDrone();
    drone->SetInitialPosition({2.0f, 0.0f, 0.0f});
    Tavik_Vector_3 velocity;
    drone->CalculateTargettingVelocity(velocity);
    EXPECT_FLOAT_EQ(velocity.x, 4.0f);
    drone->SetInitialPosition({0.0f, 0.0f, 3.0f});
    drone->CalculateTargettingVelocity(velocity);
    EXPECT_FLOAT_EQ(velocity.z, 6.0f);
    // Attacking forgets the home.
    drone->StateChange(DECAPITATOR_ATTACKING);
    // The vector still holds the 6.0 of the call before, so the expected zero also shows that the
    // method overwrites its output when it has nowhere to go.
    drone->CalculateTargettingVelocity(velocity);
    EXPECT_EQ(velocity, Tavik_Vector_3());
}

// While attacking, the pull goes to the target's position and not to the home. A running bounce
// timer switches this term off entirely, so that the recoil is not fought by the dive.
TEST_F(Drone, ItDivesAtItsTargetAtTopSpeed) {
    KX_ServerEntity_Decapitator* const drone = MakeDrone(DECAPITATOR_ATTACKING);
    Stand(8000, {0.0f, 0.0f, 10.0f}, 0);
    drone->SetTargetGuid(8000);
    Tavik_Vector_3 velocity;
    drone->CalculateTargettingVelocity(velocity);
    EXPECT_FLOAT_EQ(velocity.z, 6.0f);
    drone->SetBounceTimer(0.5f);
    drone->CalculateTargettingVelocity(velocity);
    EXPECT_EQ(velocity, Tavik_Vector_3());
}

// The first Update must leave part of the 0.2 wait over and the second must use it up, which ties
// these numbers to the time step of the test world.
TEST_F(Drone, WhileLaunchingItDoesNotMoveAndThenClimbs) {
    KX_ServerEntity_Decapitator* const drone = MakeDrone();
    drone->BeginLaunch({0.0f, -1.0f, 0.0f}, 0.2f, -1);
    EXPECT_EQ(drone->GetPosition(), Tavik_Vector_3(0.0f, -1.0f, 0.0f));
    EXPECT_TRUE(drone->GetDynamicObject()->HasFlags(KX_ServerEntity_Decapitator::DYNAMICS_INACTIVE));
    // A home 10 away would pull at top speed if steering were active, so the zero velocity after
    // the next Update shows that the wait holds the drone still.
    drone->SetInitialPosition({10.0f, 0.0f, 0.0f});
    drone->Update();
    EXPECT_EQ(drone->GetDynamicObject()->GetLinVelocity(), Tavik_Vector_3());
    drone->Update();  // the wait runs out
    EXPECT_EQ(drone->GetFlags() & KX_ServerEntity_Decapitator::FLAG_LAUNCHING, 0);
    // The climb time is checked as a range because the test does not fix its exact value.
    EXPECT_GE(drone->GetLaunchTimer(), 1.0f);
    EXPECT_LT(drone->GetLaunchTimer(), 2.0f);
    Tavik_Vector_3 climb;
    drone->CalculateLaunchVelocity(climb);
    EXPECT_LT(climb.y, -5.0f);  // upwards, y pointing down
}

// ---- Damage ----

TEST_F(Drone, AHiddenTeamsDroneIgnoresDamageAndKillOrders) {
    // The hidden flag is the team's, yet it has to shield the drone on both paths, damage and kill
    // order. The 100 points are four times the health of 25, so a single accepted hit would show.
    KX_ServerEntity_Decapitator* const drone = MakeDrone(DECAPITATOR_DORMANT, true);
    KX_Msg_Damage damage;
    damage.m_fTotalDamage = 100.0f;
    damage.m_uWeapon = 1;
    drone->TakeDamageByMessage(&damage);
    drone->MakeDeadByMessage(&damage);
    EXPECT_FALSE(drone->IsDestroyed());
    EXPECT_FLOAT_EQ(drone->GetHealth(), 25.0f);
}

// Weapon ids decide first: a hit carrying the drones' own explosion weapon is dropped despite its
// 100 points. After that, two kill orders and a direct Detonate must add up to one notice to the
// team and one explosion, since a destroyed drone ignores the rest.
TEST_F(Drone, ShotDownItExplodesOnceAndDronesBlastsDoNotHurtDrones) {
    KX_ServerEntity_Decapitator* const drone = MakeDrone();
    KX_Msg_Damage blast;
    blast.m_fTotalDamage = 100.0f;
    blast.m_uWeapon = KX_ServerEntity_Decapitator::kExplosionWeapon;
    drone->TakeDamageByMessage(&blast);
    EXPECT_FALSE(drone->IsDestroyed());
    // A kill order may come without a damage message, so null has to be accepted here.
    drone->MakeDeadByMessage(nullptr);
    drone->MakeDeadByMessage(nullptr);
    drone->Detonate(true, false);
    EXPECT_TRUE(drone->IsDestroyed());
    EXPECT_EQ(CountSent(KX_Msg_DecapitatorTeam_MemberDestroyed::kMessageID, kTeam), 1);
    EXPECT_EQ(drone_test::CountId(kExplosion), 1);
}

// The delay is counted down by Update: one step leaves some of the 0.2, the second finishes it and
// destroys the drone.
TEST_F(Drone, ADelayedDeathGoesOffWhenItRunsOut) {
    KX_ServerEntity_Decapitator* const drone = MakeDrone();
    drone->MakeDeadWithDelay(0.2f);
    drone->Update();
    EXPECT_FALSE(drone->IsDestroyed());
    drone->Update();
    EXPECT_TRUE(drone->IsDestroyed());
}

// ---- Record and update ----

TEST_F(Drone, ItsRecordComesFirstAndVersionZeroSkipsAWord) {
    KX_ServerEntity_Decapitator written(kDrone);
    written.SetTeam(4321);
    std::vector<uint8_t> bytes(written.GetChunkBufferSize(), 0);
    Tavik_DataWriter writer(bytes.data(), static_cast<uint32_t>(bytes.size()));
    ASSERT_TRUE(written.FillInChunkBuffer(writer));
    // The version is a big-endian word at the front, so its value 2 sits in the fourth byte.
    EXPECT_EQ(bytes[3], 2);

    KX_ServerEntity_Decapitator read(kDrone + 1);
    Tavik_DataReader reader(bytes.data(), static_cast<uint32_t>(bytes.size()));
    ASSERT_TRUE(read.InitialiseFromChunkBuffer(reader));
    EXPECT_EQ(read.GetTeam(), 4321u);
    EXPECT_EQ(read.GetClassification(), KX_ServerEntity_Decapitator::kClassification);

    // Version 0: an unread word, then the team.
    std::vector<uint8_t> old(bytes.size() + 4, 0);
    Tavik_DataWriter oldWriter(old.data(), static_cast<uint32_t>(old.size()));
    oldWriter.WriteU32(0);
    oldWriter.WriteU32(77);
    oldWriter.WriteU32(5555);
    // Everything behind the team moves back by the one extra word: byte 8 of the current record
    // lands at byte 12 of the old one. A reader that failed to skip the word would report 77 as
    // the team.
    for (size_t index = 8; index < bytes.size(); ++index) {
        old[index + 4] = bytes[index];
    }
    KX_ServerEntity_Decapitator older(kDrone + 2);
    Tavik_DataReader oldReader(old.data(), static_cast<uint32_t>(old.size()));
    ASSERT_TRUE(older.InitialiseFromChunkBuffer(oldReader));
    EXPECT_EQ(older.GetTeam(), 5555u);
    EXPECT_FLOAT_EQ(older.GetHealth(), 25.0f);
}

// The drone is never given a state or hidden flag of its own here, so both bytes have to be
// fetched from the team when the message is built. MakeDrone emptied the list, which makes entry 0
// the update itself.
TEST_F(Drone, TheUpdateCarriesTheTeamsStateAndHiddenFlag) {
    KX_ServerEntity_Decapitator* const drone = MakeDrone(DECAPITATOR_DORMANT, true);
    drone->MakeClientUpdateMessage();
    ASSERT_EQ(SentMessages().size(), 1u);
    const std::vector<uint8_t>& data = SentMessages()[0].data;
    ASSERT_EQ(data.size(), 68u);
    EXPECT_EQ(data[KX_Msg_Decapitator_ClientUpdate::kOffsetHidden], 1);
    EXPECT_EQ(data[KX_Msg_Decapitator_ClientUpdate::kOffsetState], 0);
}

// The registrations are global and this test has no fixture, so they are wiped before and after;
// otherwise entries could leak in from, or out to, other tests.
TEST(DecapitatorUpdateLayout, DronesAndLeadsShareTheThirteenFieldLayout) {
    Tavik_NetMsg::DestroyAll();
    for (uint16_t classification : {uint16_t{0x8016}, uint16_t{0x8033}}) {
        EXPECT_TRUE(KX_Entity_System::RegisterUpdateMessage(84, classification));
        EXPECT_NE(Tavik_NetMsg::Find(84, classification), nullptr);
    }
    Tavik_NetMsg::DestroyAll();
}

}  // namespace KX_ServerEntity_Decapitator_test_scope
}  // namespace
