// The inverse-kinematics solver of an instance: the fade with distance from the camera, the root shift that
// answers ground beyond a leg's reach (and how it eases, pauses and fades out), and the ground-probing chain
// finding the floor under a foot in a real level.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/animation/Tavik_Animation_IK_Chain_LOS.h"
#include "engine/animation/Tavik_Animation_IK_Solver.h"
#include "engine/physics/Tavik_Module_System.h"
#include "engine/sound/Tavik_ModuleReverb_System.h"
#include "tests/engine/animation/IKLegsTestSupport.h"
#include "tests/engine/physics/LevelWorldTestSupport.h"

namespace {
namespace Tavik_Animation_IK_Solver_test_scope {

using ik_test::ExpectNear;
using ik_test::FixedTargetChain;

// Height of the pelvis, output bone 0, in the rest pose. Y grows downward in these tests, so a
// negative value is above the origin and a positive root shift lowers the body.
constexpr float kPelvisY = -1.05f;
// The distance at which a leg counts as fully stretched, 0.05 short of the straight thigh plus
// shin. Shortfalls below are measured from here, not from the geometric length.
constexpr float kLegReach = ik_test::kThigh + ik_test::kShin - 0.05f;
constexpr float kHipRate = 0.2f;

TEST(IKSolverFade, FadesWithDistanceFromTheCamera) {
    struct FadeCase {
        float distance;
        float fade;
    };
    // The rows follow 1 - (d * d - 225) / 675, clamped to 0..1: full strength up to 15 units, none
    // from 30. The fade is linear in the squared distance, so 20 units gives 1 - (400 - 225) / 675
    // = 0.741.
    const FadeCase cases[] = {{0.0f, 1.0f}, {15.0f, 1.0f}, {20.0f, 1.0f - 175.0f / 675.0f},
                              {25.0f, 1.0f - 400.0f / 675.0f}, {30.0f, 0.0f}, {45.0f, 0.0f}};
    for (const FadeCase& row : cases) {
        // The function takes the squared distance, so the row's distance is squared here.
        EXPECT_NEAR(Tavik_Animation_IK_Solver::GetDistanceFade(row.distance * row.distance), row.fade, 1e-5f)
            << row.distance << " units";
    }
    // Ties the rounded 0.741 used by StrengthFadesAtTwentyUnits to the function itself.
    EXPECT_NEAR(Tavik_Animation_IK_Solver::GetDistanceFade(400.0f), 0.741f, 0.001f);
}

TEST(IKSolverChains, AddChainAppendsOnce) {
    FixedTargetChain first;
    FixedTargetChain second;
    Tavik_Animation_IK_Solver solver;
    solver.AddChain(first);
    solver.AddChain(second);
    // Adding a chain that is already linked must change nothing. Appending it again would point
    // second back at first and turn the list into a loop.
    solver.AddChain(first);
    ASSERT_EQ(solver.m_pxFirstChain, &first);
    EXPECT_EQ(first.m_pxNextChain, &second);
    EXPECT_EQ(second.m_pxNextChain, nullptr);
}

class IKSolverTest : public ik_test::IKLegsTest {
protected:
    // A hip-adjusting left leg whose target lies straight below the hip, the shortfall beyond the leg's reach.
    static void SetUpLeg(Tavik_Animation& legs, float shortfall, FixedTargetChain& chain,
                         Tavik_Animation_IK_Solver& solver) {
        chain.SetBonesArrays(ik_test::kLeftLeg, nullptr);
        chain.m_uFlags |= Tavik_Animation_IK_Chain::FLAG_HIP_ADJUST;
        Tavik_Vector_3 hip;
        // The target is built from the posed hip, bone 1, so the pose must be final before this
        // helper runs; bending the knees or moving the legs comes first.
        ASSERT_TRUE(legs.GetBoneLocation(1, &hip, nullptr, true));
        // Adding to y puts the target below the hip. A negative shortfall places it inside the
        // leg's reach.
        chain.m_xWanted = hip + Tavik_Vector_3(0.0f, kLegReach + shortfall, 0.0f);
        // The solver links the chain itself rather than a copy, so the chain has to stay alive
        // while the solver is in use.
        solver.AddChain(chain);
        legs.m_pxIKSolver = &solver;
    }
    void SetUpLeg(Tavik_Animation& legs, float shortfall) { SetUpLeg(legs, shortfall, m_xChain, m_xSolver); }
    static float PelvisY(const Tavik_Animation& legs) { return legs.GetTweenStore().m_pxOutputFrames[0].m_xPos.y; }

    // Declared before the solver so that it is destroyed after it, since the solver's list points
    // at this chain.
    FixedTargetChain m_xChain;
    Tavik_Animation_IK_Solver m_xSolver;
};

TEST_F(IKSolverTest, ShortfallDecidesTheRootShift) {
    struct ShortfallCase {
        const char* name;
        float shortfall;
        float shift;  // the goal the hip offset eases toward
    };
    // The goal does not simply grow with the shortfall: 0.4 is followed in full, 1.5 only asks for
    // 0.5 and 2.5 asks for nothing, so a foot over a ledge does not drag the body down.
    const ShortfallCase cases[] = {{"within reach", 0.005f, 0.0f},
                                   {"a little short", 0.4f, 0.4f},
                                   {"far short fades back out", 1.5f, 0.5f},
                                   {"a ledge", 2.5f, 0.0f}};
    for (const ShortfallCase& row : cases) {
        Tavik_Animation& legs = MakeLegs();
        FixedTargetChain chain;
        // A new solver for each row starts with a zero hip offset, so one update shows exactly one
        // easing step toward that row's goal.
        Tavik_Animation_IK_Solver solver;
        SetUpLeg(legs, row.shortfall, chain, solver);
        NextFrame();
        solver.UpdateBones(legs);
        // The tolerance is tight enough for the first row to mean something: easing toward 0.005
        // would give 0.001, ten times the allowed error.
        EXPECT_NEAR(solver.m_xHipOffset.y, kHipRate * row.shift, 1e-4f) << row.name;
        EXPECT_NEAR(PelvisY(legs), kPelvisY + kHipRate * row.shift, 1e-4f) << row.name;
        EXPECT_FLOAT_EQ(solver.m_xHipOffset.x, 0.0f) << row.name;
    }
}

TEST_F(IKSolverTest, StrengthFadesAtTwentyUnits) {
    Tavik_Animation& legs = MakeLegs();
    // 20 units from the legs at the origin, where the fade is 0.741. The expected first step is
    // 0.2 * 0.4 * 0.741 = 0.0593 instead of 0.08.
    Tavik_Camera::s_pxCurrentCamera->m_xPosition.Set(0.0f, 0.0f, -20.0f);
    SetUpLeg(legs, 0.4f);
    NextFrame();
    m_xSolver.UpdateBones(legs);
    EXPECT_NEAR(m_xSolver.m_xHipOffset.y, kHipRate * 0.4f * 0.741f, 1e-4f);
}

TEST_F(IKSolverTest, NothingHappensBeyondThirtyUnits) {
    Tavik_Animation& legs = MakeLegs();
    // Just past the limit: 30.5 squared is 930.25, above the 900 where the fade reaches zero.
    Tavik_Camera::s_pxCurrentCamera->m_xPosition.Set(0.0f, 0.0f, 30.5f);
    SetUpLeg(legs, 0.4f);
    // A copy of the frames, because the solver writes its result into the same output array.
    const std::vector<Tavik_Hierarchy_Bone_RestFrame> before(legs.GetTweenStore().m_pxOutputFrames,
                                                             legs.GetTweenStore().m_pxOutputFrames + ik_test::kLegBones);
    NextFrame();
    m_xSolver.UpdateBones(legs);
    // The chain must not be worked on at all, which is stricter than solving it and blending with
    // zero weight.
    EXPECT_EQ(m_xChain.m_iCalculations, 0);
    for (int bone = 0; bone < ik_test::kLegBones; ++bone) {
        EXPECT_EQ(legs.GetTweenStore().m_pxOutputFrames[bone].m_xOri, before[bone].m_xOri) << "bone " << bone;
        EXPECT_EQ(legs.GetTweenStore().m_pxOutputFrames[bone].m_xPos, before[bone].m_xPos) << "bone " << bone;
    }
}

TEST_F(IKSolverTest, HipOffsetEasesFreezesWhilePausedAndDecays) {
    Tavik_Animation& legs = MakeLegs();
    SetUpLeg(legs, 0.4f);
    NextFrame();
    m_xSolver.UpdateBones(legs);
    const float first = kHipRate * 0.4f;
    ASSERT_NEAR(m_xSolver.m_xHipOffset.y, first, 1e-4f);

    // Paused, with the ground now in reach: the offset neither moves nor stops being applied.
    Tavik_Timers::s_bSystemPause = true;
    // Takes back the 0.4 shortfall, leaving the target exactly at reach, so the goal of the hip
    // offset becomes zero.
    m_xChain.m_xWanted.y -= 0.4f;
    // The last update left its shift in the output frames. Restoring the rest pose lets the pelvis
    // check see one application of the offset on top of kPelvisY.
    PoseRest(legs);
    NextFrame();
    m_xSolver.UpdateBones(legs);
    EXPECT_NEAR(m_xSolver.m_xHipOffset.y, first, 1e-6f);
    EXPECT_NEAR(PelvisY(legs), kPelvisY + first, 1e-5f);

    // Running again it decays toward no shift.
    Tavik_Timers::s_bSystemPause = false;
    PoseRest(legs);
    NextFrame();
    m_xSolver.UpdateBones(legs);
    // One running frame removes a fifth of the offset: 0.08 * 0.8 = 0.064.
    EXPECT_NEAR(m_xSolver.m_xHipOffset.y, first * (1.0f - kHipRate), 1e-5f);
}

TEST_F(IKSolverTest, ReachableTargetIsSolvedIntoThePose) {
    Tavik_Animation& legs = MakeLegs({1.0f, 0.0f, 2.0f});
    BendKnees(legs, 0.6f);
    SetUpLeg(legs, -0.2f);
    // The target ends up 0.75 below the hip and slightly to the side, about 0.77 away. That is
    // within the reach of 0.95, so the leg alone must get there and the hip offset stays zero.
    m_xChain.m_xWanted += Tavik_Vector_3(0.1f, 0.0f, 0.15f);
    NextFrame();
    legs.UpdateIK();
    EXPECT_FLOAT_EQ(m_xSolver.m_xHipOffset.y, 0.0f);
    // Bone 3 is the ankle. The instance stands away from the origin, so this also shows that the
    // target is taken in world space.
    ExpectNear(BoneWorldPosition(legs, 3), m_xChain.m_xWanted, "the ankle", 1e-3f);
}

TEST_F(IKSolverTest, ChainWithoutTargetFadesOut) {
    Tavik_Animation& legs = MakeLegs();
    SetUpLeg(legs, 0.0f);
    m_xChain.m_bHasTarget = false;
    const Tavik_Quat hipBefore = legs.GetTweenStore().m_pxOutputFrames[1].m_xOri;
    NextFrame();
    m_xSolver.UpdateBones(legs);
    EXPECT_FLOAT_EQ(m_xChain.GetTargetWeight(), 0.0f);
    EXPECT_EQ(legs.GetTweenStore().m_pxOutputFrames[1].m_xOri, hipBefore);
}

// ---- Ground probes in a level -----------------------------------------------------------------------------------

class IKGroundProbeTest : public ik_test::IKLegsTest {
protected:
    void SetUp() override {
        ik_test::IKLegsTest::SetUp();
        Tavik_Module_System::Initialise();
        Tavik_ModuleReverb_System::Initialise();
        // The level systems keep static state, so the world is emptied before loading as well as
        // after each test.
        ResetWorld();
        // One room, x and z -5..5, its floor at y 0.
        tools::LevelWorld world;
        world.environmentName = "levels\\IK_Room";
        tools::LevelModule room;
        room.name = "room";
        room.mesh = tools::LevelWorldWriter::BoxRoom(10.0f, 10.0f, 4.0f);
        world.modules.push_back(room);
        const std::vector<bool> results = level_test::ReadChunks(level_test::WorldChunks(world));
        for (size_t chunk = 0; chunk < results.size(); ++chunk) {
            // A fatal failure in SetUp keeps the test body from running, so no probe is tried
            // against a half-loaded room.
            ASSERT_TRUE(results[chunk]) << "chunk " << chunk;
        }
        Tavik_Camera::s_pxCurrentCamera->m_xPosition.Set(0.0f, -1.0f, -4.0f);
    }
    void TearDown() override {
        ResetWorld();
        ik_test::IKLegsTest::TearDown();
    }
    static void ResetWorld() {
        Tavik_Environment_System::Reset();
        Tavik_Module_System::Reset();
        Tavik_ModuleReverb_System::Reset();
        Tavik_Environment_System::s_xEnvironmentTree.SetReadOnly(false);
    }
    // As the game sets a leg up.
    static void SetUpProbe(Tavik_Animation_IK_Chain_LOS& chain, const int* bones, Tavik_Animation_IK_Solver& solver) {
        // Points down, toward the floor, because y grows downward.
        chain.m_xProbeOffset.Set(0.0f, 1.0f, 0.0f);
        chain.SetBonesArrays(bones, nullptr);
        chain.m_uFlags |= Tavik_Animation_IK_Chain::FLAG_HIP_ADJUST;
        solver.AddChain(chain);
    }
};

TEST_F(IKGroundProbeTest, ProbeFindsTheFloorAndTheRootDropsTowardIt) {
    // Standing 0.3 above the floor: each ankle's target is the floor plus the ankle's 0.05 rest height.
    Tavik_Animation& legs = MakeLegs({0.0f, -0.3f, 0.0f});
    Tavik_Animation_IK_Chain_LOS left(0, Tavik_AVector3());
    Tavik_Animation_IK_Chain_LOS right(0, Tavik_AVector3());
    Tavik_Animation_IK_Solver solver;
    SetUpProbe(left, ik_test::kLeftLeg, solver);
    SetUpProbe(right, ik_test::kRightLeg, solver);
    legs.m_pxIKSolver = &solver;

    // The chain has to read the pose before it is asked for a target; here this is done by hand,
    // without the solver.
    ASSERT_TRUE(left.GetBoneDataFromAnim(legs));
    Tavik_AVector3 target;
    Tavik_Quat orientation;
    ASSERT_TRUE(left.GetTarget(&target, &orientation, true));
    ExpectNear(target, {0.2f, -0.05f, 0.0f}, "left target");
    ik_test::ExpectSameRotation(orientation, Tavik_Quat(), "flat floor");
    EXPECT_TRUE(left.m_xProbeResult.m_bHitEnvironment);
    EXPECT_EQ(left.m_xProbeInput.m_uPolyFlagsToIgnore, Tavik_Animation_IK_Chain_LOS::PROBE_POLY_FLAGS_TO_IGNORE);

    // Both hips are 1.3 from their targets, 0.35 beyond reach: the root eases a fifth of the way down.
    NextFrame();
    legs.UpdateIK();
    // Both legs ask for the same 0.35, and the root moves 0.2 * 0.35 = 0.07 once, not once per
    // leg.
    EXPECT_NEAR(solver.m_xHipOffset.y, kHipRate * 0.35f, 1e-3f);
    EXPECT_NEAR(legs.GetTweenStore().m_pxOutputFrames[0].m_xPos.y, kPelvisY + kHipRate * 0.35f, 1e-3f);
    EXPECT_GT(left.GetCurrentWeight(), 0.0f);
}

TEST_F(IKGroundProbeTest, NoFloorUnderTheFeetFadesTheLegsOut) {
    Tavik_Animation& legs = MakeLegs({40.0f, -0.3f, 0.0f});
    // The camera moves along with the legs. Left in the room it would be over 30 units away, and
    // the distance fade would stop the solver before any probe could miss.
    Tavik_Camera::s_pxCurrentCamera->m_xPosition.Set(40.0f, -1.0f, -4.0f);
    Tavik_Animation_IK_Chain_LOS left(0, Tavik_AVector3());
    Tavik_Animation_IK_Solver solver;
    SetUpProbe(left, ik_test::kLeftLeg, solver);
    legs.m_pxIKSolver = &solver;
    NextFrame();
    legs.UpdateIK();
    EXPECT_FLOAT_EQ(left.GetTargetWeight(), 0.0f);
    EXPECT_FLOAT_EQ(solver.m_xHipOffset.y, 0.0f);
}

TEST_F(IKGroundProbeTest, CollidingLinksSwingOutOfTheFloor) {
    // Sunk 0.3 into the floor with the knees bent: the shin crosses the floor, the thigh stays clear of it.
    Tavik_Animation& legs = MakeLegs({0.0f, 0.3f, 0.0f});
    BendKnees(legs, 0.6f);
    FixedTargetChain chain;
    chain.SetBonesArrays(ik_test::kLeftLeg, nullptr);
    ASSERT_TRUE(chain.GetBoneDataFromAnim(legs));
    ASSERT_TRUE(chain.SolveInitFunction());
    const Tavik_Vector_3 knee = chain.GetLink(1)->GetPosition();
    ASSERT_GT(chain.GetLink(2)->GetPosition().y, 0.0f) << "the ankle starts under the floor";

    EXPECT_FALSE(chain.CollideNodesWithEnvironment()) << "only with the collide flag";
    chain.m_uFlags |= Tavik_Animation_IK_Chain::FLAG_COLLIDE;
    EXPECT_TRUE(chain.CollideNodesWithEnvironment());
    ExpectNear(chain.GetLink(1)->GetPosition(), knee, "the knee stays");
    EXPECT_LT(chain.GetLink(2)->GetPosition().y, 0.0f) << "the ankle is back above the floor";
    // The shin keeps its length, so the ankle was swung around the knee rather than pushed
    // straight up.
    EXPECT_NEAR((chain.GetLink(2)->GetPosition() - knee).Length(), ik_test::kShin, 1e-4f);
    EXPECT_FALSE(chain.CollideNodesWithEnvironment()) << "nothing left in the floor";

    // A shin pointing straight into the floor has no side to swing to: it is left alone, without NaNs.
    Tavik_Animation& straight = MakeLegs({0.0f, 0.3f, 0.0f});
    FixedTargetChain upright;
    upright.SetBonesArrays(ik_test::kLeftLeg, nullptr);
    upright.m_uFlags |= Tavik_Animation_IK_Chain::FLAG_COLLIDE;
    ASSERT_TRUE(upright.GetBoneDataFromAnim(straight));
    ASSERT_TRUE(upright.SolveInitFunction());
    // The hip is at -0.75 and the straight leg is 1.0 long, so the ankle does lie 0.25 under the
    // floor. False here means that nothing was moved, not that nothing was in the floor.
    EXPECT_FALSE(upright.CollideNodesWithEnvironment());
    EXPECT_TRUE(ik_test::IsFinite(upright.GetLink(2)->GetPosition()));
}

}  // namespace Tavik_Animation_IK_Solver_test_scope
}  // namespace
