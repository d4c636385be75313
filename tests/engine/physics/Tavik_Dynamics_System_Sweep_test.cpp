// Moving objects against the world: falling and resting, sliding along floors and walls, ledges,
// bounces, the step cap, bare-shape sweeps and the ray form of particles and shards.
#include <gtest/gtest.h>

#include <string>

#include "engine/entity/Tavik_PosAndOriInterpolator.h"
#include "tests/engine/physics/SweepTestSupport.h"

namespace {
namespace Tavik_Dynamics_System_Sweep_test_scope {

using sweep_test::kContact;
using sweep_test::kFrame;
using sweep_test::MeshBuilder;
using sweep_test::SweepTest;
using Flags = Tavik_Dynamic_Object;

// Tests mask the flags with this and compare the result to the mask itself, so both bits must be
// set. A plain non-zero check would pass with only one of them.
constexpr uint16_t kFloorFlags = Flags::FLAG_FLOOR_CONTACT | Flags::FLAG_ON_FLOOR;

// ---- Falling and resting --------------------------------------------------------------------------------

class FallTest : public SweepTest, public testing::WithParamInterface<bool> {};

// Runs once as a plain mover and once as a stepper, and both must give the same numbers. Y grows
// downward here: the mover starts at y = -2, falls towards y = 0, and the bottom of its box is
// maxY.
TEST_P(FallTest, FallsUnderGameGravityThenRestsOnTheFloor) {
    const bool stepper = GetParam();
    LoadLevel(MeshBuilder().Floor(0.0f, 10.0f));
    Tavik_Dynamic_DynamicObject* mover = NewMover({0.0f, -2.0f, 0.0f}, stepper ? Flags::FLAG_STEPPER : 0);
    ASSERT_NE(mover, nullptr);

    // Ten frames of free fall: the impulse grows by g·dt each frame and moves the object by impulse·dt.
    RunFrames(10);
    // 55 is 1 + 2 + ... + 10. The impulse is raised before the move, so frame n moves the object
    // by 20 * n * kFrame * kFrame. Moving first and raising afterwards would give 0 + 1 + ... + 9
    // = 45 and fail the check below.
    const float fallen = 20.0f * kFrame * kFrame * 55.0f;
    EXPECT_NEAR(mover->GetPosition().y, -2.0f + fallen, 0.002f);
    EXPECT_NEAR(mover->GetLinImpulse().y, 20.0f * 10.0f * kFrame, 1e-4f);
    // The fall formula holds only while nothing is in the way, so this also confirms that ten
    // frames end before the floor is reached.
    EXPECT_FALSE(mover->HasFlags(Flags::FLAG_COLLIDED));

    // Enough further frames to cover both the rest of the fall and coming to rest. The checks
    // below describe the settled state, not the moment of landing.
    RunFrames(60);
    // Feet on the floor (bottom at y = 0, never through it), at rest.
    EXPECT_LE(mover->GetBoundingBox().maxY, 0.0f);
    // The resting box may hover above the floor by up to kContact. With y pointing down, that gap
    // shows as a slightly negative maxY.
    EXPECT_GE(mover->GetBoundingBox().maxY, -kContact);
    EXPECT_EQ(mover->GetFlags() & kFloorFlags, kFloorFlags);
    EXPECT_FALSE(mover->HasFlags(Flags::FLAG_MOVING));
    // Resting has to clear the fall speed completely. If gravity's impulse kept building up on the
    // floor, this exact comparison with the zero vector would fail.
    EXPECT_EQ(mover->GetLinImpulse(), Tavik_Vector_3());
    EXPECT_NEAR(mover->GetPosition().x, 0.0f, 1e-6f);
}

INSTANTIATE_TEST_SUITE_P(Movers, FallTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Stepper" : "Plain"; });

// Velocity and impulse both feed the displacement, but only the impulse is used up by floor
// contact. The mover starts with its bottom exactly on the floor, so the very first frame is
// already a contact.
TEST_F(SweepTest, SlidingOverAFloorKeepsItsHeightAndLosesHorizontalImpulse) {
    LoadLevel(MeshBuilder().Floor(0.0f, 10.0f));
    Tavik_Dynamic_DynamicObject* mover = NewMover({0.0f, 0.0f, 0.0f});
    ASSERT_NE(mover, nullptr);
    mover->SetLinVelocity({3.0f, 0.0f, 0.0f});
    mover->SetLinImpulse({1.0f, 0.0f, 0.5f});

    RunFrames(1);
    EXPECT_LE(mover->GetPosition().y, 0.0f);
    EXPECT_GE(mover->GetPosition().y, -kContact);
    // The whole horizontal part of the displacement is made along the floor.
    EXPECT_NEAR(mover->GetPosition().x, 4.0f * kFrame, 1e-3f);
    // Only the impulse has a z part, so this shows it still moves the object in the frame that
    // then clears it. In x the two add up: 3 from the velocity and 1 from the impulse make the 4
    // checked above.
    EXPECT_NEAR(mover->GetPosition().z, 0.5f * kFrame, 1e-3f);
    EXPECT_EQ(mover->GetFlags() & kFloorFlags, kFloorFlags);
    EXPECT_TRUE(mover->HasFlags(Flags::FLAG_COLLIDED));
    EXPECT_EQ(mover->GetLinImpulse().x, 0.0f);
    EXPECT_EQ(mover->GetLinImpulse().z, 0.0f);
    // Nothing of the displacement may be dropped on contact: the part pressing into the floor is
    // discarded, not kept as distance still to go.
    EXPECT_EQ(mover->GetDistanceLeftToMove(), 0.0f);

    // Frame after frame it keeps its height.
    RunFrames(20);
    // Twenty more contacts must not add up to a drift. The band is the same as after one frame, so
    // even a tiny sink or lift per frame would show here.
    EXPECT_LE(mover->GetPosition().y, 0.0f);
    EXPECT_GE(mover->GetPosition().y, -kContact);
    EXPECT_EQ(mover->GetFlags() & kFloorFlags, kFloorFlags);
    EXPECT_TRUE(mover->HasFlags(Flags::FLAG_PREVIOUS_FLOOR_CONTACT));
}

// ---- Walls --------------------------------------------------------------------------------------------------

struct WallCase {
    const char* name;
    Tavik_Vector_3 velocity;
    // Expected state of FLAG_HIT_WALL. Both cases touch the wall and set FLAG_COLLIDED, and only
    // the steep approach counts as a wall hit. HeadOn has 6 of its speed of about 6.7 going into
    // the wall, Glancing 1.5 of about 6.2.
    bool headOn;
};

class WallTest : public SweepTest, public testing::WithParamInterface<WallCase> {};

// The box reaches 0.3 to each side in x, so from x = 1 it has 0.7 to go to the wall at x = 2. The
// frames run must be enough for the slow case, which closes in at only 1.5 units a second, to get
// there.
TEST_P(WallTest, SlidesAlongTheWallAndFlagsHeadOnHits) {
    const WallCase& wall = GetParam();
    LoadLevel(MeshBuilder().Floor(0.0f, 20.0f).WallFacingMinusX(2.0f, 3.0f, 20.0f));
    Tavik_Dynamic_DynamicObject* mover = NewMover({1.0f, 0.0f, 0.0f});
    ASSERT_NE(mover, nullptr);
    mover->SetLinVelocity(wall.velocity);

    RunFrames(20);
    // Stopped at the wall (box face at x = 2), still on the floor, and carried along it.
    EXPECT_LE(mover->GetBoundingBox().maxX, 2.0f);
    EXPECT_GE(mover->GetBoundingBox().maxX, 2.0f - 0.02f);
    EXPECT_GE(mover->GetBoundingBox().maxY, -kContact);
    // The speed along the wall must survive the contact in full, in the head-on case as well: its
    // z speed of 3 acts through all 20 frames, before and after the wall is reached.
    EXPECT_NEAR(mover->GetPosition().z, wall.velocity.z * 20.0f * kFrame, 0.05f);
    EXPECT_TRUE(mover->HasFlags(Flags::FLAG_COLLIDED));
    EXPECT_TRUE(mover->HasFlags(Flags::FLAG_FLOOR_CONTACT));
    EXPECT_EQ(mover->HasFlags(Flags::FLAG_HIT_WALL), wall.headOn);
}

INSTANTIATE_TEST_SUITE_P(Approaches, WallTest,
                         testing::Values(WallCase{"HeadOn", {6.0f, 0.0f, 3.0f}, true},
                                         WallCase{"Glancing", {1.5f, 0.0f, 6.0f}, false}),
                         [](const testing::TestParamInfo<WallCase>& info) { return std::string(info.param.name); });

// Starts with no gap at all: position 1.7 plus the box's 0.3 is exactly the wall's x = 2. The
// sweep must accept this touching start, drop the x half of the displacement and still make the
// whole 0.5 in z.
TEST_F(SweepTest, AnObjectAlreadyTouchingAWallDoesNotAdvanceIntoItButSlides) {
    LoadLevel(MeshBuilder().WallFacingMinusX(2.0f, 3.0f, 20.0f));
    Tavik_Dynamic_DynamicObject* mover = NewMover({1.7f, -1.0f, 0.0f});
    ASSERT_NE(mover, nullptr);
    mover->ClearFlags(Flags::FLAG_GRAVITY);
    // A precondition of the test: with another default box the mover would start short of the wall
    // or inside it, and the checks below would say nothing about touching.
    ASSERT_FLOAT_EQ(mover->GetBoundingBox().maxX, 2.0f);

    Tavik_Dynamics_System::MoveExternalObject(mover, {0.5f, 0.0f, 0.5f}, true);
    EXPECT_LE(mover->GetBoundingBox().maxX, 2.0f);
    EXPECT_GE(mover->GetBoundingBox().maxX, 2.0f - 0.01f);
    EXPECT_NEAR(mover->GetPosition().z, 0.5f, 1e-3f);
    EXPECT_TRUE(mover->HasFlags(Flags::FLAG_COLLIDED));
    // The normal points out of the wall, towards the mover, and not along the direction of travel.
    EXPECT_EQ(mover->GetCollisionNormal(), Tavik_Vector_3(-1.0f, 0.0f, 0.0f));
}

// ---- Ledges ---------------------------------------------------------------------------------------------------

struct LedgeCase {
    const char* name;
    float height;
    bool climbed;
};

class LedgeTest : public SweepTest, public testing::WithParamInterface<LedgeCase> {};

// The highest step that can be climbed lies between 0.47, which passes, and 0.5, which does not. A
// change to the step height has to be matched in the case table. A blocked stepper must behave as
// at a wall: stopped at x = 1, still on the floor and flagged.
TEST_P(LedgeTest, AStepperClimbsLowLedgesOnly) {
    const LedgeCase& ledge = GetParam();
    LoadLevel(MeshBuilder().Floor(0.0f, 20.0f).Ledge(1.0f, 6.0f, ledge.height, 20.0f));
    Tavik_Dynamic_DynamicObject* mover = NewMover({0.0f, 0.0f, 0.0f}, Flags::FLAG_STEPPER);
    ASSERT_NE(mover, nullptr);
    mover->SetLinVelocity({3.0f, 0.0f, 0.0f});

    RunFrames(20);
    if (ledge.climbed) {
        // The trailing face must be past the ledge's edge at x = 1, so the whole box stands on top
        // and not just its front.
        EXPECT_GT(mover->GetBoundingBox().minX, 1.0f);
        EXPECT_NEAR(mover->GetBoundingBox().maxY, -ledge.height, 0.01f);
        // The tolerance is wider than elsewhere because climbing carries the mover about 0.1
        // further forward than its velocity alone would.
        EXPECT_NEAR(mover->GetPosition().x, 20.0f * 3.0f * kFrame, 0.15f);
    } else {
        EXPECT_LE(mover->GetBoundingBox().maxX, 1.0f);
        EXPECT_GE(mover->GetBoundingBox().maxX, 1.0f - 0.02f);
        EXPECT_NEAR(mover->GetBoundingBox().maxY, 0.0f, 0.01f);
        EXPECT_TRUE(mover->HasFlags(Flags::FLAG_HIT_WALL));
    }
    EXPECT_TRUE(mover->HasFlags(Flags::FLAG_FLOOR_CONTACT));
}

INSTANTIATE_TEST_SUITE_P(Heights, LedgeTest,
                         testing::Values(LedgeCase{"Low0_3", 0.3f, true}, LedgeCase{"Tiny0_1", 0.1f, true},
                                         LedgeCase{"Tall0_47", 0.47f, true},
                                         LedgeCase{"High0_5", 0.5f, false}, LedgeCase{"Wall0_8", 0.8f, false}),
                         [](const testing::TestParamInfo<LedgeCase>& info) { return std::string(info.param.name); });

// Follows a single displacement instead of many frames, so the state right after the lift can be
// seen before later frames settle the mover. Its front starts at x = 0.3, 0.2 short of the ledge
// at 0.5.
TEST_F(SweepTest, AStepUpLiftsOverTheLedgeMovesOnAndKeepsTheRestOfTheDisplacement) {
    LoadLevel(MeshBuilder().Floor(0.0f, 20.0f).Ledge(0.5f, 6.0f, 0.3f, 20.0f));
    Tavik_Dynamic_DynamicObject* mover = NewMover({0.0f, 0.0f, 0.0f}, Flags::FLAG_STEPPER);
    ASSERT_NE(mover, nullptr);

    Tavik_Dynamics_System::MoveExternalObject(mover, {1.0f, 0.0f, 0.0f}, true);
    // Lifted the ledge's height plus 0.05 (from the bump-lifted bottom), 0.1 further forward, then the
    // whole rest of the displacement made over the ledge; the settle does not reach its top.
    EXPECT_NEAR(mover->GetPosition().x, 1.1f, 0.01f);
    EXPECT_LT(mover->GetBoundingBox().maxY, -0.3f);
    // With y pointing down, the bottom is above the ledge top at -0.3 but no higher than the lift
    // allows: 0.3 + 0.05 = 0.35, plus 0.01 for the small bump lift. Floor contact is expected even
    // with this gap, and so is FLAG_MOVING, since the mover has not come to rest.
    EXPECT_GT(mover->GetBoundingBox().maxY, -0.36f);
    EXPECT_TRUE(mover->HasFlags(Flags::FLAG_FLOOR_CONTACT));
    EXPECT_TRUE(mover->HasFlags(Flags::FLAG_MOVING));
    EXPECT_FALSE(mover->HasFlags(Flags::FLAG_HIT_WALL));
    EXPECT_EQ(mover->GetDistanceLeftToMove(), 0.0f);
}

TEST_F(SweepTest, ALedgeWithoutHeadroomIsAWall) {
    // A ceiling 2.0 above the floor: the lifted 1.8-tall box cannot fit over a 0.3 ledge.
    MeshBuilder level;
    level.Floor(0.0f, 20.0f).Ledge(1.0f, 6.0f, 0.3f, 20.0f);
    // On the floor the 1.8 box fits under the ceiling with 0.2 to spare, but above the ledge only
    // 2.0 - 0.3 = 1.7 is free. The ledge is low enough to climb, so only the headroom can stop the
    // mover.
    level.Quad({{{-20, -2.0f, -20}, {20, -2.0f, -20}, {20, -2.0f, 20}, {-20, -2.0f, 20}}}, {0, 1, 0});
    LoadLevel(level);
    Tavik_Dynamic_DynamicObject* mover = NewMover({0.0f, 0.0f, 0.0f}, Flags::FLAG_STEPPER);
    ASSERT_NE(mover, nullptr);
    mover->SetLinVelocity({3.0f, 0.0f, 0.0f});

    RunFrames(20);
    EXPECT_LE(mover->GetBoundingBox().maxX, 1.0f);
    EXPECT_NEAR(mover->GetBoundingBox().maxY, 0.0f, 0.01f);
}

// ---- Bounces ---------------------------------------------------------------------------------------------

struct BounceCase {
    const char* name;
    float elasticity;
    Tavik_Vector_3 impulse;
    Tavik_Vector_3 expected;
};

class BounceTest : public SweepTest, public testing::WithParamInterface<BounceCase> {};

// The normal part of the impulse is scaled by elasticity and turned round, the rest is kept. An
// impulse of (6, 0, 2) against the wall becomes (0, 0, 2) at elasticity 0 and (-6, 0, 2) at
// elasticity 1.
TEST_P(BounceTest, TheImpulseLosesOrReversesItsPartAlongTheNormal) {
    const BounceCase& bounce = GetParam();
    LoadLevel(MeshBuilder().WallFacingMinusX(2.0f, 3.0f, 20.0f));
    Tavik_Dynamic_DynamicObject* mover = NewMover({1.0f, -1.0f, 0.0f});
    ASSERT_NE(mover, nullptr);
    // Gravity would add to the y impulse in each frame, and the expected y of 0 would no longer
    // hold.
    mover->ClearFlags(Flags::FLAG_GRAVITY);
    mover->SetElasticity(bounce.elasticity);
    mover->SetLinImpulse(bounce.impulse);

    // The frames must cover the 0.7 gap to the wall at 6 units a second and, after a full bounce,
    // leave time to get more than 0.1 away from it again.
    RunFrames(6);
    EXPECT_NEAR(mover->GetLinImpulse().x, bounce.expected.x, 1e-4f);
    EXPECT_NEAR(mover->GetLinImpulse().y, bounce.expected.y, 1e-4f);
    EXPECT_NEAR(mover->GetLinImpulse().z, bounce.expected.z, 1e-4f);
    EXPECT_LE(mover->GetBoundingBox().maxX, 2.0f);
    if (bounce.expected.x < 0.0f) {
        EXPECT_LT(mover->GetBoundingBox().maxX, 1.9f) << "bounced away from the wall";
    } else {
        EXPECT_GE(mover->GetBoundingBox().maxX, 2.0f - 0.01f) << "stays at the wall";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Elasticities, BounceTest,
    testing::Values(BounceCase{"DeadStop", 0.0f, {6.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}},
                    BounceCase{"FullBounce", 1.0f, {6.0f, 0.0f, 0.0f}, {-6.0f, 0.0f, 0.0f}},
                    BounceCase{"DeadStopKeepsTheWallPart", 0.0f, {6.0f, 0.0f, 2.0f}, {0.0f, 0.0f, 2.0f}},
                    BounceCase{"FullBounceKeepsTheWallPart", 1.0f, {6.0f, 0.0f, 2.0f}, {-6.0f, 0.0f, 2.0f}}),
    [](const testing::TestParamInfo<BounceCase>& info) { return std::string(info.param.name); });

// ---- Steps of one displacement ---------------------------------------------------------------------------

struct StepCase {
    const char* name;
    // Expected values come from ten steps of 0.09, which make 0.9 at most. A displacement of 2.0
    // therefore moves 0.9 and leaves 1.1, while 0.05 fits in one shortened step and leaves
    // nothing.
    float displacement;
    float expectedMove;
    float expectedLeft;
};

class StepTest : public SweepTest, public testing::WithParamInterface<StepCase> {};

// A 0.1 cube sweeps in steps of 0.09; ten steps at most per displacement, the rest stays unmade.
TEST_P(StepTest, ADisplacementMakesAtMostTenStepLengths) {
    const StepCase& step = GetParam();
    static const Tavik_Collision_Box cube(-0.05f, 0.05f, -0.05f, 0.05f, -0.05f, 0.05f);
    // No level is loaded and nothing else is placed, so the step cap alone can cut the move short.
    // The collided check at the end confirms that.
    Tavik_Dynamic_DynamicObject* mover = NewMover({0.0f, 0.0f, 0.0f}, 0, &cube);
    ASSERT_NE(mover, nullptr);
    // All the numbers in the case table are built on this step length, so a different one ends the
    // test here instead of showing up as confusing position errors.
    ASSERT_FLOAT_EQ(mover->GetStepLength(), 0.09f);

    Tavik_Dynamics_System::MoveExternalObject(mover, {step.displacement, 0.0f, 0.0f}, true);
    EXPECT_NEAR(mover->GetPosition().x, step.expectedMove, 1e-5f);
    EXPECT_NEAR(mover->GetDistanceLeftToMove(), step.expectedLeft, 1e-5f);
    EXPECT_NEAR(mover->GetBoundingBox().maxX, step.expectedMove + 0.05f, 1e-5f);
    EXPECT_FALSE(mover->HasFlags(Flags::FLAG_COLLIDED));
}

INSTANTIATE_TEST_SUITE_P(Lengths, StepTest,
                         testing::Values(StepCase{"Capped", 2.0f, 0.9f, 1.1f},
                                         StepCase{"ExactlyTenSteps", 0.9f, 0.9f, 0.0f},
                                         StepCase{"ShorterThanAStep", 0.05f, 0.05f, 0.0f},
                                         StepCase{"BelowTheContactTolerance", 0.001f, 0.001f, 0.0f}),
                         [](const testing::TestParamInfo<StepCase>& info) { return std::string(info.param.name); });

struct StuckCase {
    const char* name;
    float impulseY;
    float drop;
    float expectedImpulseY;
};

class StuckTest : public SweepTest, public testing::WithParamInterface<StuckCase> {};

// The reset needs both a large downward impulse and a small actual drop. An impulse of 15 with a
// drop of 0.01 becomes -0.01, a slight upward push, while a drop of 0.05 or an impulse of 5 leaves
// it alone. The drop is compared with its sign, so rising by 0.5 counts as hardly moving down too.
TEST_P(StuckTest, FallingFastWhileHardlyMovingDownResetsTheFall) {
    const StuckCase& stuck = GetParam();
    Tavik_Dynamic_DynamicObject* mover = NewMover({0.0f, -5.0f, 0.0f});
    ASSERT_NE(mover, nullptr);
    mover->SetLinImpulse({0.0f, stuck.impulseY, 0.0f});
    Tavik_Dynamics_System::MoveExternalObject(mover, {0.0f, stuck.drop, 0.0f}, false);
    EXPECT_FLOAT_EQ(mover->GetLinImpulse().y, stuck.expectedImpulseY);
}

INSTANTIATE_TEST_SUITE_P(Falls, StuckTest,
                         testing::Values(StuckCase{"FastAndStuck", 15.0f, 0.01f, -0.01f},
                                         StuckCase{"FastAndFalling", 15.0f, 0.05f, 15.0f},
                                         StuckCase{"SlowAndStuck", 5.0f, 0.01f, 5.0f},
                                         StuckCase{"FastAndRising", 15.0f, -0.5f, -0.01f}),
                         [](const testing::TestParamInfo<StuckCase>& info) { return std::string(info.param.name); });

// ---- Bare shapes ----------------------------------------------------------------------------------------

TEST_F(SweepTest, ABareShapeThroughEmptySpaceEndsExactlyAtItsTarget) {
    static const Tavik_Collision_Box shape(-0.3f, 0.3f, -1.0f, 0.0f, -0.3f, 0.3f);
    // These coordinates are sums of powers of two, so start + displacement has no rounding error
    // and the result can be compared exactly.
    const Tavik_Vector_3 start(1.25f, -3.5f, 2.0f);
    const Tavik_Vector_3 displacement(0.75f, 0.125f, -0.5f);
    Tavik_Vector_3 result;
    Tavik_Dynamics_System::MoveCollisionObject(shape, start, displacement, result, -1);
    EXPECT_EQ(result, start + displacement);
    // A bare shape has no object behind it, so the sweep must leave no object marked as being
    // updated.
    EXPECT_EQ(Tavik_Dynamics_System::s_pxCurrentlyUpdatingObject, nullptr);
}

TEST_F(SweepTest, ABareShapeStopsAtAWallAndPassesThroughObjects) {
    LoadLevel(MeshBuilder().Floor(0.0f, 20.0f).WallFacingMinusX(2.0f, 3.0f, 20.0f));
    // A dynamic object in the way: bare-shape sweeps ignore objects.
    static const Tavik_Collision_Box post(-0.2f, 0.2f, -2.0f, 0.0f, -0.2f, 0.2f);
    // The post covers x = 0.8 to 1.2. The first sweep ends at x = 1, right inside it, and the
    // second passes through it on the way to the wall, so a sweep that noticed objects would fail
    // both.
    ASSERT_NE(NewMover({1.0f, 0.0f, 0.0f}, 0, &post), nullptr);

    static const Tavik_Collision_Box shape(-0.3f, 0.3f, -1.0f, 0.0f, -0.3f, 0.3f);
    Tavik_Vector_3 result;
    Tavik_Dynamics_System::MoveCollisionObject(shape, {0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, result, -1);
    EXPECT_NEAR(result.x, 1.0f, 1e-4f);
    Tavik_Dynamics_System::MoveCollisionObject(shape, {0.0f, 0.0f, 0.0f}, {3.0f, 0.0f, 0.0f}, result, -1);
    // At the wall, pushed back out by a hundredth of the 1.3 left to go.
    EXPECT_LE(result.x, 1.7f - 0.012f);
    // Touching the wall means x = 1.7, and the push back of 0.013 gives 1.687. The extra 0.0016
    // allows for the small gap kept at contact.
    EXPECT_GE(result.x, 1.7f - 0.013f - 0.0016f);
    EXPECT_NEAR(result.y, 0.0f, kContact);
}

// A client entity's interpolator sweeps the motion it guesses past the newest sample with its collision
// object: the guessed position stops at the wall instead of passing through it.
TEST_F(SweepTest, AnInterpolatorsExtrapolationStopsAtAWall) {
    LoadLevel(MeshBuilder().Floor(0.0f, 20.0f).WallFacingMinusX(2.0f, 3.0f, 20.0f));
    static const Tavik_Collision_Box shape(-0.3f, 0.3f, -1.0f, 0.0f, -0.3f, 0.3f);
    struct Case {
        const char* name;
        bool withObject;
        float now;
        // Exact for the rows that make no sweep, but only an upper limit for the swept one, which
        // ends slightly short of the wall.
        float expectedX;
    };
    // Samples at x = 0.5 (time 1.0) and x = 1.5 (time 1.1), shown 0.1 s later: 10 units a second.
    const Case cases[] = {
        {"BetweenTheSamplesNoSweep", true, 1.15f, 1.0f},
        {"PastTheNewerWithoutObject", false, 1.25f, 2.0f},
        {"PastTheNewerSwept", true, 1.25f, 1.7f},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // A new interpolator for each row, so that samples and collision object from the row
        // before cannot affect it.
        Tavik_PosAndOriInterpolator interpolator;
        if (row.withObject) {
            // The setter takes a non-const pointer, but the box is a const object, so nothing may
            // write through it.
            interpolator.SetCollisionObject(const_cast<Tavik_Collision_Box*>(&shape));
        }
        Tavik_Timers::s_fServerAbsoluteTime = 0.0f;
        interpolator.ProcessNewData({0.5f, 0.0f, 0.0f}, Tavik_Quat(), 1.0f, nullptr);
        interpolator.ProcessNewData({1.5f, 0.0f, 0.0f}, Tavik_Quat(), 1.1f, nullptr);
        // The clock is moved on only after both samples are in. At 1.15 the position shown is that
        // of time 1.05, halfway between the samples at x = 1.0. At 1.25 it is that of 1.15, which
        // is 0.05 past the newest sample: 1.5 + 10 * 0.05 = 2.0 unless the wall stops it.
        Tavik_Timers::s_fServerAbsoluteTime = row.now;
        Tavik_Vector_3 position;
        Tavik_Vector_3 velocity;
        interpolator.GetCurrentPosition(position, velocity);
        // Guessing starts once the clock passes 1.2, the newest sample's time of 1.1 plus the
        // delay of 0.1. Without a collision object the guess is not swept and ends at the full
        // 2.0.
        if (row.withObject && row.now > 1.2f) {
            // At the wall (x = 2 less the box's 0.3), pushed back out a little.
            EXPECT_LE(position.x, row.expectedX);
            EXPECT_GE(position.x, row.expectedX - 0.02f);
        } else {
            EXPECT_NEAR(position.x, row.expectedX, 1e-4f);
        }
        // The velocity comes from the samples alone, (1.5 - 0.5) / 0.1, and stays 10 even when the
        // wall has held the position back.
        EXPECT_NEAR(velocity.x, 10.0f, 1e-3f);
    }
    // The clock is a static shared with other tests, so it is put back to zero.
    Tavik_Timers::s_fServerAbsoluteTime = 0.0f;
}

// ---- Particles and shards --------------------------------------------------------------------------------

struct ParticleCase {
    const char* name;
    Tavik_Vector_3 start;
    Tavik_Vector_3 velocity;
    // Expected return value. The wall is one-sided: a particle starting behind it at x = 1 and
    // moving towards -x passes through without a hit and keeps its velocity.
    bool hits;
    Tavik_Vector_3 end;
    Tavik_Vector_3 velocityAfter;
};

class ParticleTest : public SweepTest, public testing::WithParamInterface<ParticleCase> {};

TEST_P(ParticleTest, MovesAStepAgainstTheLevel) {
    const ParticleCase& particle = GetParam();
    LoadLevel(MeshBuilder().Floor(0.0f, 20.0f).WallFacingMinusX(0.5f, 3.0f, 20.0f));
    // With a frame step of 1 the displacement equals the velocity, which lets the case table be
    // read directly as distances.
    Tavik_Timers::s_fGameTime = 1.0f;
    Tavik_Vector_3 position = particle.start;
    Tavik_Vector_3 velocity = particle.velocity;
    // Position and velocity are changed in place. The last argument scales the speed sent back
    // from the wall: an x velocity of 1 returns as -0.5, while the part along the wall is
    // untouched.
    EXPECT_EQ(Tavik_Dynamics_System::MoveParticle(position, velocity, 0.5f), particle.hits);
    EXPECT_NEAR(position.x, particle.end.x, 1e-4f);
    EXPECT_NEAR(position.y, particle.end.y, 1e-4f);
    EXPECT_NEAR(position.z, particle.end.z, 1e-4f);
    EXPECT_NEAR(velocity.x, particle.velocityAfter.x, 1e-5f);
    EXPECT_NEAR(velocity.y, particle.velocityAfter.y, 1e-5f);
    EXPECT_NEAR(velocity.z, particle.velocityAfter.z, 1e-5f);
    if (particle.hits) {
        EXPECT_EQ(Tavik_Dynamics_System::s_xParticlesLastObstacleNormal, Tavik_Vector_3(-1.0f, 0.0f, 0.0f));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Paths, ParticleTest,
    testing::Values(
        // A hundredth of the step short of the wall, then the slid remainder of 0.01 back.
        ParticleCase{"IntoAWall", {0, -1, 0}, {1, 0, 0}, true, {0.48f, -1, 0}, {-0.5f, 0, 0}},
        ParticleCase{"Free", {0, -1, 0}, {0, 0, 1}, false, {0, -1, 1}, {0, 0, 1}},
        ParticleCase{"ThroughTheBackOfAWall", {1, -1, 0}, {-1, 0, 0}, false, {0, -1, 0}, {-1, 0, 0}},
        // Slides along the wall with what is left of its step.
        ParticleCase{"AtAnAngle", {0, -1, 0}, {1, 0, 1}, true, {0.48f, -1, 1.49f}, {-0.5f, 0, 1}}),
    [](const testing::TestParamInfo<ParticleCase>& info) { return std::string(info.param.name); });

TEST_F(SweepTest, AShardUsesItsOwnTimeStepOrTheFrameStep) {
    LoadLevel(MeshBuilder().WallFacingMinusX(0.5f, 3.0f, 20.0f));
    Tavik_Timers::s_fGameTime = 1.0f;
    // A copy taken before any shard moves. The static may still hold a normal from an earlier
    // particle, so the test compares with this copy and not with a fixed value.
    const Tavik_Vector_3 before = Tavik_Dynamics_System::s_xParticlesLastObstacleNormal;

    Tavik_Vector_3 position(0.0f, -1.0f, 0.0f);
    Tavik_Vector_3 velocity(1.0f, 0.0f, 0.0f);
    // The shard's own step of 0.25 applies, not the frame's step of 1, which would have carried it
    // into the wall at 0.5.
    Tavik_Dynamics_System::MoveShard(position, velocity, 0.25f, 1.0f);
    EXPECT_NEAR(position.x, 0.25f, 1e-5f);
    EXPECT_EQ(velocity, Tavik_Vector_3(1.0f, 0.0f, 0.0f));

    position = {0.0f, -1.0f, 0.0f};
    // The huge step makes the shard fall back to the frame step of 1, so it now meets the wall. It
    // ends at 0.48 just like the particle, although its bounce factor is 1 and not 0.5: the factor
    // changes the velocity, not the place where it ends.
    Tavik_Dynamics_System::MoveShard(position, velocity, 1.0e30f, 1.0f);
    EXPECT_NEAR(position.x, 0.48f, 1e-4f);
    EXPECT_NEAR(velocity.x, -1.0f, 1e-5f);
    // Shards keep the normal to themselves.
    EXPECT_EQ(Tavik_Dynamics_System::s_xParticlesLastObstacleNormal, before);
}

// An object that is not a dynamic one must be refused by both entry points: MoveObject returns
// false, and MoveExternalObject leaves the position as it was even for a displacement that nothing
// blocks.
TEST_F(SweepTest, OnlyDynamicObjectsAreSwept) {
    static const Tavik_Collision_Box box(-0.5f, 0.5f, -0.5f, 0.5f, -0.5f, 0.5f);
    Tavik_Dynamic_Object* pusher = NewObstacle(TAVIK_DYNAMIC_BLOCK_PUSHER, {0.0f, 0.0f, 0.0f}, box);
    ASSERT_NE(pusher, nullptr);
    EXPECT_FALSE(Tavik_Dynamics_System::MoveObject(pusher));
    Tavik_Dynamics_System::MoveExternalObject(pusher, {1.0f, 0.0f, 0.0f}, true);
    EXPECT_EQ(pusher->GetPosition(), Tavik_Vector_3());
}

}  // namespace Tavik_Dynamics_System_Sweep_test_scope
}  // namespace
