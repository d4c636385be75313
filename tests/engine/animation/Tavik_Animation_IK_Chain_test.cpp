// Inverse-kinematics chains: building the links, the weight fade, the closed-form solve of a three-link leg
// (reach, clamping, bend hint, degenerate limbs), angle limits, and writing the result back into the pose.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/animation/Tavik_Animation_IK_Chain.h"
#include "engine/animation/Tavik_Animation_IK_Link.h"
#include "tests/engine/animation/IKLegsTestSupport.h"

namespace {
namespace Tavik_Animation_IK_Chain_test_scope {

using ik_test::AxisAngle;
using ik_test::ExpectNear;
using ik_test::ExpectSameRotation;
using ik_test::FixedTargetChain;
using ik_test::IsFinite;

// Follows the next pointers from the first link, so a broken or wrongly ordered list shows up as a
// wrong vector.
std::vector<int> Bones(const Tavik_Animation_IK_Chain& chain) {
    std::vector<int> bones;
    for (const Tavik_Animation_IK_Link* link = chain.GetFirstLink(); link != nullptr; link = link->GetNextLink()) {
        bones.push_back(link->m_iBone);
    }
    return bones;
}
// The same walk for the second bones, where -1 means that the link has none.
std::vector<int> SecondBones(const Tavik_Animation_IK_Chain& chain) {
    std::vector<int> bones;
    for (const Tavik_Animation_IK_Link* link = chain.GetFirstLink(); link != nullptr; link = link->GetNextLink()) {
        bones.push_back(link->m_iSecondBone);
    }
    return bones;
}

// ---- SetBonesArrays ------------------------------------------------------------------------------------------

struct BonesCall {
    std::vector<int> bones;        // empty: a null array
    std::vector<int> secondBones;  // empty: a null array
};
// Calls are made in order on one chain, so a later call meets the links an earlier one left. The
// expected vectors describe the list after the last call.
struct BonesArraysCase {
    const char* name;
    // Links the chain already has before the first call. With none, the first call creates them;
    // with some, the call only renumbers.
    unsigned linksAtStart;
    std::vector<BonesCall> calls;
    std::vector<int> bones;
    std::vector<int> secondBones;
};

class SetBonesArraysTest : public ::testing::TestWithParam<BonesArraysCase> {};

TEST_P(SetBonesArraysTest, LinksEndWithTheExpectedBones) {
    const BonesArraysCase& row = GetParam();
    FixedTargetChain target(row.linksAtStart);
    for (const BonesCall& call : row.calls) {
        // An empty vector is turned into an explicit null, since data() on an empty vector may or
        // may not return one.
        target.SetBonesArrays(call.bones.empty() ? nullptr : call.bones.data(),
                              call.secondBones.empty() ? nullptr : call.secondBones.data());
    }
    EXPECT_EQ(Bones(target), row.bones);
    EXPECT_EQ(SecondBones(target), row.secondBones);
    EXPECT_EQ(target.GetLinkCount(), row.bones.size());
    // back() on an empty vector is undefined, and a chain without links has no ends to look at.
    if (!row.bones.empty()) {
        EXPECT_EQ(target.GetLastLink()->m_iBone, row.bones.back());
        // Both ends must be closed, or a walk in either direction would run off the list.
        EXPECT_EQ(target.GetLastLink()->GetNextLink(), nullptr);
        EXPECT_EQ(target.GetFirstLink()->GetPrevLink(), nullptr);
    }
}

// The bone list ends at -1; the second list has no terminator of its own and is read at the same
// index, so it must be at least as long as the part used. A chain with links never grows: {7, -1}
// over 4, 5, 6 gives 7, 5, 6, and four entries over two links keep only the first two. A null
// second list leaves the old second bones in place.
INSTANTIATE_TEST_SUITE_P(
    IKChain, SetBonesArraysTest,
    ::testing::Values(
        BonesArraysCase{"EmptyChainGrowsOneLinkPerEntry", 0, {{{4, 5, 6, -1}, {}}}, {4, 5, 6}, {-1, -1, -1}},
        BonesArraysCase{"SecondBonesTakenAtTheSameIndex", 0, {{{4, 5, 6, -1}, {-1, 9, -1}}}, {4, 5, 6}, {-1, 9, -1}},
        BonesArraysCase{"RenumberingStopsAtTheTerminator", 0, {{{4, 5, 6, -1}, {}}, {{7, -1}, {}}}, {7, 5, 6},
                        {-1, -1, -1}},
        BonesArraysCase{"RenumberingStopsAtTheLastLink", 2, {{{1, 2, 3, 4, -1}, {8, 9, 10, 11}}}, {1, 2}, {8, 9}},
        BonesArraysCase{"NullSecondBonesKeepTheOldOnes", 0, {{{4, 5, 6, -1}, {3, 3, 3}}, {{1, 2, -1}, {}}},
                        {1, 2, 6}, {3, 3, 3}},
        BonesArraysCase{"TerminatorAloneMakesNoLinks", 0, {{{-1}, {}}}, {}, {}},
        BonesArraysCase{"NullBonesMakeNoLinks", 0, {{{}, {}}}, {}, {}}),
    [](const ::testing::TestParamInfo<BonesArraysCase>& info) { return std::string(info.param.name); });

// ---- Weight fade ---------------------------------------------------------------------------------------------

class IKChainWeightTest : public ik_test::IKLegsTest {};

// The second argument skips the fade, so the current weight jumps together with the target weight.
TEST_F(IKChainWeightTest, ImmediateWeightSetsBothAtOnce) {
    FixedTargetChain chain;
    chain.SetTargetLerp(0.5f, true);
    EXPECT_FLOAT_EQ(chain.GetCurrentWeight(), 0.5f);
    EXPECT_FLOAT_EQ(chain.GetTargetWeight(), 0.5f);
}

TEST_F(IKChainWeightTest, FadesTenPerSecondWithoutOvershootingOncePerFrame) {
    FixedTargetChain chain;
    chain.SetTargetLerp(0.0f, false);
    EXPECT_FLOAT_EQ(chain.GetCurrentWeight(), 1.0f) << "the fade starts on the next frame";
    // A chain counts as active while either weight is above zero, so that it can fade out over the
    // next frames instead of snapping back to the animation.
    EXPECT_TRUE(chain.IsActive()) << "still fading";

    const float expected[] = {0.5f, 0.0f, 0.0f};
    for (float weight : expected) {
        NextFrame();
        chain.UpdateLerpTimer();
        chain.UpdateLerpTimer();  // a second call in the same frame moves nothing
        EXPECT_FLOAT_EQ(chain.GetCurrentWeight(), weight);
    }
    EXPECT_FALSE(chain.IsActive());

    chain.SetTargetLerp(1.0f, false);
    // The current weight is still 0 here; the target weight of 1 is enough to make the chain
    // active before the fade has begun.
    EXPECT_TRUE(chain.IsActive()) << "wanted again";
    NextFrame();
    chain.UpdateLerpTimer();
    EXPECT_FLOAT_EQ(chain.GetCurrentWeight(), 0.5f);
}

TEST_F(IKChainWeightTest, DisableAndTheDisabledFlag) {
    FixedTargetChain chain;
    // Clears both weights at once, with no fade.
    chain.Disable(true);
    EXPECT_FLOAT_EQ(chain.GetCurrentWeight(), 0.0f);
    EXPECT_FLOAT_EQ(chain.GetTargetWeight(), 0.0f);

    FixedTargetChain flagged;
    // Unlike Disable, the flag leaves the target weight at 1. The chain turns inactive
    // immediately, while the current weight still goes down by the usual 0.5 per frame.
    flagged.m_uFlags |= Tavik_Animation_IK_Chain::FLAG_DISABLED;
    EXPECT_FALSE(flagged.IsActive()) << "the flag wins over a target weight of 1";
    NextFrame();
    flagged.UpdateLerpTimer();
    EXPECT_FLOAT_EQ(flagged.GetCurrentWeight(), 0.5f) << "and fades the weight out";
}

// The answer is kept for the frame together with its success value, so several callers in one
// frame cost one calculation. The counter goes 1 for the first two calls, 2 for the forced one and
// 3 after the next frame.
TEST_F(IKChainWeightTest, TargetIsCalculatedOncePerFrameUnlessForced) {
    FixedTargetChain chain;
    chain.m_xWanted.Set(1.0f, 2.0f, 3.0f);
    Tavik_AVector3 position;
    EXPECT_TRUE(chain.GetTarget(&position, nullptr, false));
    // Both outputs may be null when only the yes or no is wanted.
    EXPECT_TRUE(chain.GetTarget(nullptr, nullptr, false));
    EXPECT_EQ(chain.m_iCalculations, 1);
    ExpectNear(position, {1.0f, 2.0f, 3.0f});

    chain.m_bHasTarget = false;
    // The target has just been withdrawn, but the stored answer from earlier in the frame is still
    // returned.
    EXPECT_TRUE(chain.GetTarget(nullptr, nullptr, false)) << "the frame's answer stands";
    EXPECT_FALSE(chain.GetTarget(nullptr, nullptr, true));
    NextFrame();
    chain.m_bHasTarget = true;
    EXPECT_TRUE(chain.GetTarget(nullptr, nullptr, false));
    EXPECT_EQ(chain.m_iCalculations, 3);
}

// ---- Reading the pose ------------------------------------------------------------------------------------------

class IKChainSolveTest : public ik_test::IKLegsTest {
protected:
    // The left leg read from the instance.
    void ReadLeftLeg(FixedTargetChain& chain, Tavik_Animation& instance) {
        // Bones 1 to 3, hip, knee and ankle. An ASSERT in a helper leaves only the helper, so
        // after a failure here the calling test still runs on.
        chain.SetBonesArrays(ik_test::kLeftLeg, nullptr);
        ASSERT_TRUE(chain.GetBoneDataFromAnim(instance));
    }
    // Dereferences without a check, so the index must be below the link count.
    static Tavik_Animation_IK_Link& Link(FixedTargetChain& chain, unsigned index) { return *chain.GetLink(index); }
    // Looks at solved positions and rotations along the whole list; a single bad value in one link
    // would spread to the links after it.
    static void ExpectNoNaN(const Tavik_Animation_IK_Chain& chain, const std::string& what) {
        for (const Tavik_Animation_IK_Link* link = chain.GetFirstLink(); link != nullptr; link = link->GetNextLink()) {
            EXPECT_TRUE(IsFinite(link->GetPosition())) << what << ", bone " << link->m_iBone;
            EXPECT_TRUE(IsFinite(link->GetQuat())) << what << ", bone " << link->m_iBone;
        }
    }
};

// The instance is both moved and turned, so positions that were left in model space would not
// match. The lengths come out as the plain thigh and shin, because moving and turning keep
// distances.
TEST_F(IKChainSolveTest, ReadsWorldFramesAndLengthsFromThePose) {
    Tavik_Animation& legs = MakeLegs({1.0f, -0.5f, 2.0f}, AxisAngle({0.0f, 1.0f, 0.0f}, 0.5f));
    FixedTargetChain chain;
    ReadLeftLeg(chain, legs);
    for (unsigned index = 0; index < 3; ++index) {
        const int bone = ik_test::kLeftLeg[index];
        ExpectNear(Link(chain, index).GetAnimPosition(), BoneWorldPosition(legs, bone), "bone " + std::to_string(bone));
        ExpectNear(Link(chain, index).GetPosition(), BoneWorldPosition(legs, bone));
    }
    EXPECT_NEAR(Link(chain, 0).GetLength(), ik_test::kThigh, 1e-5f);
    EXPECT_NEAR(Link(chain, 1).GetLength(), ik_test::kShin, 1e-5f);
    EXPECT_NEAR(chain.m_fTotalLength, ik_test::kThigh + ik_test::kShin, 1e-5f);
    EXPECT_FLOAT_EQ(chain.m_fEndHeight, 0.0f);
    // Holds only because the pelvis has no turn of its own; with one, the base would differ from
    // the instance's orientation.
    ExpectSameRotation(chain.m_xBaseOrientation, legs.m_xOrientation, "the pelvis is not turned");
    EXPECT_FLOAT_EQ(chain.GetTargetWeight(), 1.0f);
}

// With the pose bit cleared there is nothing valid to read, so the read fails and drops both
// weights to 0 at once. The later Solve then declines instead of working on stale frames.
TEST_F(IKChainSolveTest, AnUnevaluatedPoseDropsTheWeights) {
    Tavik_Animation& legs = MakeLegs();
    legs.GetTweenStore().m_uHeader &= ~Tavik_Hierarchy_Tween::HEADER_POSE_VALID;
    FixedTargetChain chain;
    chain.SetBonesArrays(ik_test::kLeftLeg, nullptr);
    EXPECT_FALSE(chain.GetBoneDataFromAnim(legs));
    EXPECT_FLOAT_EQ(chain.GetCurrentWeight(), 0.0f);
    EXPECT_FLOAT_EQ(chain.GetTargetWeight(), 0.0f);
    EXPECT_FALSE(chain.Solve());
}

TEST_F(IKChainSolveTest, BonesPastTheSkinAreNeverReadOrWritten) {
    Tavik_Animation& legs = MakeLegs();
    // A copy taken before either chain runs, so the comparison at the end covers both of them.
    const std::vector<Tavik_Hierarchy_Bone_RestFrame> before(legs.GetTweenStore().m_pxOutputFrames,
                                                             legs.GetTweenStore().m_pxOutputFrames + ik_test::kLegBones);
    FixedTargetChain chain;
    // The last bone, 40, is beyond the skin's bones. One such entry makes the whole read fail,
    // even though 1 and 2 are good.
    const int outside[] = {1, 2, 40, -1};
    chain.SetBonesArrays(outside, nullptr);
    EXPECT_FALSE(chain.GetBoneDataFromAnim(legs));
    EXPECT_FLOAT_EQ(chain.GetTargetWeight(), 0.0f);
    // Even forced back on, the chain neither solves nor touches the pose.
    chain.SetTargetLerp(1.0f, true);
    chain.m_xWanted.Set(0.2f, -0.2f, 0.3f);
    EXPECT_FALSE(chain.Solve());
    EXPECT_FALSE(chain.PushBoneDataToAnim(legs, 1.0f));

    // A second bone outside the skin is skipped while the chain's own bones (1 to 3) are written.
    FixedTargetChain second;
    // Paired by index with the left leg, so only the ankle link has a second bone, and 75 lies
    // outside the skin. This costs just that one write; the chain itself still works.
    const int seconds[] = {-1, -1, 75};
    second.SetBonesArrays(ik_test::kLeftLeg, seconds);
    ASSERT_TRUE(second.GetBoneDataFromAnim(legs));
    // The leg runs along +y, so -0.3 in y pulls the ankle up towards the hip and makes the knee
    // bend.
    second.m_xWanted = BoneWorldPosition(legs, 3) + Tavik_Vector_3(0.0f, -0.3f, 0.1f);
    second.Solve();
    EXPECT_TRUE(second.PushBoneDataToAnim(legs, 1.0f));
    for (int bone = 0; bone < ik_test::kLegBones; ++bone) {
        if (bone < 1 || bone > 3) {
            // Compared exactly, not within a margin: an untouched bone must be identical, while 1
            // to 3 are left out because the chain writes them.
            EXPECT_EQ(legs.GetTweenStore().m_pxOutputFrames[bone].m_xOri, before[bone].m_xOri) << "bone " << bone;
        }
    }
}

// ---- The closed-form solve -----------------------------------------------------------------------------------

TEST_F(IKChainSolveTest, TargetAtTheEndLeavesRootAndMiddleAlone) {
    Tavik_Animation& legs = MakeLegs();
    BendKnees(legs, 0.6f);
    FixedTargetChain chain;
    ReadLeftLeg(chain, legs);
    chain.m_xWanted = Link(chain, 2).GetAnimPosition();
    chain.m_xWantedOrientation = AxisAngle({1.0f, 0.0f, 0.0f}, 0.3f);

    ASSERT_TRUE(chain.SolveInitFunction());
    EXPECT_TRUE(chain.SolveChain());
    for (unsigned index = 0; index < 2; ++index) {
        ExpectNear(Link(chain, index).GetPosition(), Link(chain, index).GetAnimPosition());
        // Exact equality, so even a tiny correction from rounding would fail. A limb at rest on
        // its target must not jitter.
        EXPECT_EQ(Link(chain, index).GetQuat(), Link(chain, index).GetAnimQuat()) << "link " << index;
    }
    ExpectNear(Link(chain, 2).GetPosition(), Link(chain, 2).GetAnimPosition());
    // The wanted orientation is multiplied in front of the animated one: it is a turn added to the
    // animation, not a final orientation.
    ExpectSameRotation(Link(chain, 2).GetQuat(), chain.m_xWantedOrientation * Link(chain, 2).GetAnimQuat());
}

// The knee may lie anywhere on a circle around the hip-ankle line and still meet the target. The
// pole vector picks the point on it, and a zero pole falls back to the side where the animated
// knee already is.
TEST_F(IKChainSolveTest, ReachableTargetIsMetWithTheKneeTowardThePole) {
    Tavik_Animation& legs = MakeLegs({3.0f, 0.0f, 1.0f});
    BendKnees(legs, 0.6f);
    struct PoleCase {
        const char* name;
        Tavik_Vector_3 pole;
        Tavik_Vector_3 kneeSide;  // the way the knee should stand out from the hip-ankle line
    };
    const PoleCase cases[] = {{"toward -z", {0.0f, 0.0f, -1.0f}, {0.0f, 0.0f, -1.0f}},
                              {"toward +z", {0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 1.0f}},
                              {"toward +x", {1.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}},
                              {"toward -x and a little +z", {-1.0f, 0.0f, 0.3f}, {-1.0f, 0.0f, 0.3f}},
                              {"no pole: the animated knee (out toward +z)", {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}}};
    for (const PoleCase& row : cases) {
        // A fresh chain per row, so no positions from the previous pole can influence the solve.
        FixedTargetChain chain;
        ReadLeftLeg(chain, legs);
        const Tavik_Vector_3 hip = Link(chain, 0).GetAnimPosition();
        // About 0.64 from the hip and off the y axis, so the limb line is not parallel to any of
        // the poles.
        chain.m_xWanted = hip + Tavik_Vector_3(0.1f, 0.6f, 0.2f);
        chain.m_xPoleVector = row.pole;

        ASSERT_TRUE(chain.SolveInitFunction());
        EXPECT_TRUE(chain.SolveChain()) << row.name;
        ExpectNear(Link(chain, 0).GetPosition(), hip, row.name);
        ExpectNear(Link(chain, 2).GetPosition(), chain.m_xWanted, row.name, 1e-3f);
        // Meeting the target by stretching a bone would also pass the check above, so both bone
        // lengths are measured.
        EXPECT_NEAR((Link(chain, 1).GetPosition() - hip).Length(), ik_test::kThigh, 1e-4f) << row.name;
        EXPECT_NEAR((Link(chain, 2).GetPosition() - Link(chain, 1).GetPosition()).Length(), ik_test::kShin, 1e-4f)
            << row.name;
        // The knee lies in the plane of the limb line and the hint, on the hint's side.
        const Tavik_Vector_3 line = (chain.m_xWanted - hip).Normalised();
        // Removing the part along the limb line leaves the direction in which the knee stands out.
        // The hint is treated the same way: for the pole (0, 0, -1) what remains is about (0.05,
        // 0.29, -0.90), so the knee is not expected straight along -z. A dot product above 0.999
        // allows roughly 2.6 degrees.
        const Tavik_Vector_3 knee = Link(chain, 1).GetPosition() - hip;
        const Tavik_Vector_3 off = (knee - line * knee.Dot(line)).Normalised();
        const Tavik_Vector_3 side = (row.kneeSide - line * row.kneeSide.Dot(line)).Normalised();
        EXPECT_GT(off.Dot(side), 0.999f) << row.name;
    }
}

// The offset (0, 2.4, 1.8) has length 3 and direction (0, 0.8, 0.6), so the clamped end is
// expected at that direction times the reach. False means the target was not met, yet the links
// are still placed as near as the limit allows.
TEST_F(IKChainSolveTest, UnreachableTargetIsClampedAndReportsFalse) {
    struct ReachCase {
        const char* name;
        float kneeBend;
        float reach;
    };
    // A bent leg stops 0.05 short of full stretch; a straight animated leg may reach as far as it already does.
    const ReachCase cases[] = {{"bent knee", 0.8f, ik_test::kThigh + ik_test::kShin - 0.05f},
                               {"straight animated leg", 0.0f, ik_test::kThigh + ik_test::kShin}};
    for (const ReachCase& row : cases) {
        Tavik_Animation& legs = MakeLegs();
        // A bend of 0 keeps the leg straight and raises the limit to the full length. Holding it
        // 0.05 short would make a straight animated leg buckle.
        BendKnees(legs, row.kneeBend);
        FixedTargetChain chain;
        ReadLeftLeg(chain, legs);
        const Tavik_Vector_3 hip = Link(chain, 0).GetAnimPosition();
        chain.m_xWanted = hip + Tavik_Vector_3(0.0f, 2.4f, 1.8f);  // 3 away

        ASSERT_TRUE(chain.SolveInitFunction());
        EXPECT_FALSE(chain.SolveChain()) << row.name;
        const Tavik_Vector_3 expected = hip + Tavik_Vector_3(0.0f, 0.8f, 0.6f) * row.reach;
        ExpectNear(Link(chain, 2).GetPosition(), expected, row.name, 1e-3f);
        ExpectNoNaN(chain, row.name);
    }
}

// A target on the hip gives a zero-length direction that cannot be normalised, so the solve has to
// give up without leaving NaN in the links.
TEST_F(IKChainSolveTest, MissingTargetDisablesAndTargetAtTheBaseFails) {
    Tavik_Animation& legs = MakeLegs();
    BendKnees(legs, 0.5f);
    FixedTargetChain chain;
    ReadLeftLeg(chain, legs);
    ASSERT_TRUE(chain.SolveInitFunction());
    chain.m_xWanted = Link(chain, 0).GetPosition();
    EXPECT_FALSE(chain.SolveChain()) << "no direction to reach in";
    ExpectNoNaN(chain, "target at the base");

    chain.m_bHasTarget = false;
    EXPECT_FALSE(chain.SolveChain());
    // Losing the target lowers only the target weight. The current weight is left for the
    // per-frame fade, unlike an unevaluated pose, which zeroes both.
    EXPECT_FLOAT_EQ(chain.GetTargetWeight(), 0.0f);
    EXPECT_FLOAT_EQ(chain.GetCurrentWeight(), 1.0f) << "fading out, not cut";
}

// Each row removes something the solve would divide by or normalise: the bend plane of a straight
// leg, or the length of one or both bones.
TEST_F(IKChainSolveTest, StraightAndZeroLengthLimbsGiveNoNaN) {
    struct DegenerateCase {
        const char* name;
        float thigh;
        float shin;
        Tavik_Vector_3 offset;  // target from the hip
    };
    const DegenerateCase cases[] = {
        {"straight leg, target along it", ik_test::kThigh, ik_test::kShin, {0.0f, 0.7f, 0.0f}},
        {"straight leg, target straight back up", ik_test::kThigh, ik_test::kShin, {0.0f, -0.7f, 0.0f}},
        {"zero-length thigh", 0.0f, ik_test::kShin, {0.0f, 0.3f, 0.3f}},
        {"zero-length shin", ik_test::kThigh, 0.0f, {0.2f, 0.3f, 0.0f}},
        {"all links at one point", 0.0f, 0.0f, {0.0f, 0.5f, 0.0f}},
    };
    for (const DegenerateCase& row : cases) {
        Tavik_Animation& legs = MakeLegs();
        // A bone's position is its offset from its parent, so the x of bone 2 is the thigh's
        // length and the x of bone 3 the shin's.
        legs.GetTweenStore().m_pxOutputFrames[2].m_xPos.Set(row.thigh, 0.0f, 0.0f);
        legs.GetTweenStore().m_pxOutputFrames[3].m_xPos.Set(row.shin, 0.0f, 0.0f);
        FixedTargetChain chain;
        ReadLeftLeg(chain, legs);
        // Also sends the solve through the angle limits, whose angles could go bad on the same
        // inputs.
        chain.m_uFlags |= Tavik_Animation_IK_Chain::FLAG_CONSTRAINED;
        chain.m_xWanted = Link(chain, 0).GetAnimPosition() + row.offset;
        // The result is not checked, since some rows cannot reach their target; only finite
        // numbers matter here.
        chain.Solve();
        ExpectNoNaN(chain, row.name);
        chain.PushBoneDataToAnim(legs, 1.0f);
        for (int bone = 0; bone < ik_test::kLegBones; ++bone) {
            // The whole skeleton is checked and not just the chain, as NaN in a pose would travel
            // to child bones.
            EXPECT_TRUE(IsFinite(legs.GetTweenStore().m_pxOutputFrames[bone].m_xOri)) << row.name << ", bone " << bone;
        }
    }
}

// ---- The whole solve, written back -----------------------------------------------------------------------------

TEST_F(IKChainSolveTest, SolvedLegIsWrittenIntoThePoseByWeight) {
    Tavik_Animation& legs = MakeLegs({-2.0f, 0.5f, 4.0f}, AxisAngle({0.0f, 1.0f, 0.0f}, 1.1f));
    BendKnees(legs, 0.6f);
    FixedTargetChain chain;
    ReadLeftLeg(chain, legs);
    const Tavik_Vector_3 hip = Link(chain, 0).GetAnimPosition();
    chain.m_xWanted = hip + Tavik_Vector_3(0.15f, 0.7f, -0.1f);
    chain.m_xWantedOrientation = AxisAngle({0.0f, 0.0f, 1.0f}, 0.2f);
    // Both are read before the write, because pushing the chain overwrites the pose they come
    // from.
    const Tavik_Quat ankleBefore = BoneWorldOrientation(legs, 3);
    const Tavik_Vector_3 rightAnkleBefore = BoneWorldPosition(legs, 6);

    EXPECT_TRUE(chain.Solve());
    EXPECT_TRUE(chain.PushBoneDataToAnim(legs, 1.0f));
    ExpectNear(BoneWorldPosition(legs, 1), hip, "the hip stays");
    ExpectNear(BoneWorldPosition(legs, 3), chain.m_xWanted, "the ankle meets the target", 1e-3f);
    // The turn is added in world space to the ankle's old orientation, although the instance
    // itself stands rotated by 1.1 about y.
    ExpectSameRotation(BoneWorldOrientation(legs, 3), chain.m_xWantedOrientation * ankleBefore);
    ExpectNear(BoneWorldPosition(legs, 6), rightAnkleBefore, "the other leg stays");

    // Half strength turns each bone halfway from the animation toward the solve.
    Tavik_Animation& halfLegs = MakeLegs({-2.0f, 0.5f, 4.0f}, AxisAngle({0.0f, 1.0f, 0.0f}, 1.1f));
    // The same placement and bend as the first leg, so the same world target gives the same solve,
    // and the weight is the only difference.
    BendKnees(halfLegs, 0.6f);
    const Tavik_Quat animatedHip = halfLegs.GetTweenStore().m_pxOutputFrames[1].m_xOri;
    const Tavik_Quat solvedHip = legs.GetTweenStore().m_pxOutputFrames[1].m_xOri;
    FixedTargetChain half;
    ReadLeftLeg(half, halfLegs);
    half.m_xWanted = chain.m_xWanted;
    half.m_xWantedOrientation = chain.m_xWantedOrientation;
    half.Solve();
    EXPECT_TRUE(half.PushBoneDataToAnim(halfLegs, 0.5f));
    const Tavik_Quat halfHip = halfLegs.GetTweenStore().m_pxOutputFrames[1].m_xOri;
    // Equal dot products mean equal angles to both ends, which is what halfway requires. The
    // absolute value is needed because q and -q are the same rotation.
    EXPECT_NEAR(std::fabs(halfHip.Dot(animatedHip)), std::fabs(halfHip.Dot(solvedHip)), 1e-4f);
    // Without this, the check above would also pass if nothing had moved at all.
    EXPECT_LT(std::fabs(halfHip.Dot(animatedHip)), 0.99999f) << "the half-strength pose did move";
}

// Bone 5 is paired with the knee, bone 2. The correction is the knee's new local rotation times
// the conjugate of its old one; applied in front of bone 5's old rotation it must give bone 5's
// new one.
TEST_F(IKChainSolveTest, SecondBoneTakesTheSameCorrection) {
    Tavik_Animation& legs = MakeLegs();
    BendKnees(legs, 0.6f);
    Tavik_Hierarchy_Bone_RestFrame* const frames = legs.GetTweenStore().m_pxOutputFrames;
    // Kept from before the solve, since the correction can only be worked out from the old and new
    // rotations together.
    const Tavik_Quat secondBefore = frames[5].m_xOri;
    const Tavik_Quat kneeBefore = frames[2].m_xOri;
    FixedTargetChain chain;
    const int seconds[] = {-1, 5, -1};
    chain.SetBonesArrays(ik_test::kLeftLeg, seconds);
    ASSERT_TRUE(chain.GetBoneDataFromAnim(legs));
    chain.m_xWanted = chain.GetLink(0)->GetAnimPosition() + Tavik_Vector_3(0.0f, 0.6f, 0.3f);
    chain.Solve();
    chain.PushBoneDataToAnim(legs, 1.0f);
    ExpectSameRotation(frames[5].m_xOri, (frames[2].m_xOri * kneeBefore.Conjugate()) * secondBefore);
    // Guards against a correction that is the identity, which the comparison above could not tell
    // from no write at all.
    EXPECT_LT(std::fabs(frames[2].m_xOri.Dot(kneeBefore)), 0.9999f) << "the knee did turn";
}

// The two targets lie 0.4 apart in z, one on each side of the hip, so a blended result is easy to
// tell from either. The solved pose is never pushed, so each new read finds the same animated leg.
TEST_F(IKChainSolveTest, SolveIsSmoothedAgainstTheLastFrame) {
    Tavik_Animation& legs = MakeLegs();
    BendKnees(legs, 0.6f);
    FixedTargetChain chain;
    ReadLeftLeg(chain, legs);
    const Tavik_Vector_3 hip = Link(chain, 0).GetAnimPosition();
    const Tavik_Vector_3 first = hip + Tavik_Vector_3(0.0f, 0.7f, 0.2f);
    const Tavik_Vector_3 second = hip + Tavik_Vector_3(0.0f, 0.7f, -0.2f);

    chain.m_xWanted = first;
    EXPECT_TRUE(chain.Solve());
    ExpectNear(Link(chain, 2).GetPosition(), first, "nothing to smooth against on the first frame", 1e-3f);

    // At 20 frames a second a fifth of the way back toward where the last frame's solve predicts.
    NextFrame();
    // Each frame reads the pose again before solving, which renews the animated frames while the
    // link's memory of the previous frame stays.
    ASSERT_TRUE(chain.GetBoneDataFromAnim(legs));
    chain.m_xWanted = second;
    EXPECT_TRUE(chain.Solve());
    const Tavik_Vector_3 end = Link(chain, 2).GetPosition();
    // Short of the new target, so smoothing took place, and yet off the first target by less than
    // the full 0.4, so the limb did move.
    EXPECT_GT((end - second).Length(), 0.01f);
    EXPECT_LT((end - first).Length(), (second - first).Length());
    // Blending positions alone would shorten the bones, so the lengths have to be restored
    // afterwards.
    EXPECT_NEAR((end - Link(chain, 1).GetPosition()).Length(), ik_test::kShin, 1e-4f) << "lengths kept";

    // The same target again settles where it was.
    NextFrame();
    ASSERT_TRUE(chain.GetBoneDataFromAnim(legs));
    chain.m_xWanted = first;
    chain.Solve();
    const Tavik_Vector_3 settled = Link(chain, 2).GetPosition();
    NextFrame();
    ASSERT_TRUE(chain.GetBoneDataFromAnim(legs));
    chain.Solve();
    // Solving for an unchanged target may bring the end closer but not push it away; the small
    // allowance covers rounding.
    EXPECT_LT((Link(chain, 2).GetPosition() - first).Length(), (settled - first).Length() + 1e-5f);
}

// A chain switched on again later would otherwise be smoothed against positions from long ago and
// sweep in from there.
TEST_F(IKChainSolveTest, InactiveChainForgetsItsPositions) {
    Tavik_Animation& legs = MakeLegs();
    FixedTargetChain chain;
    ReadLeftLeg(chain, legs);
    chain.m_xWanted = chain.GetLink(2)->GetAnimPosition();
    EXPECT_TRUE(chain.Solve());
    // Confirms there is something to forget, so the null checks after disabling mean something.
    EXPECT_FALSE(Tavik_Animation_IK_Link::IsNull(chain.GetLink(1)->m_xPrevPosition));
    chain.Disable(true);
    EXPECT_FALSE(chain.Solve());
    for (unsigned index = 0; index < 3; ++index) {
        EXPECT_TRUE(Tavik_Animation_IK_Link::IsNull(chain.GetLink(index)->GetPosition()));
        EXPECT_TRUE(Tavik_Animation_IK_Link::IsNull(chain.GetLink(index)->m_xPrevPosition));
    }
    // With its positions cleared, the chain has nothing to write, and the pose stays as animated.
    EXPECT_FALSE(chain.PushBoneDataToAnim(legs, 1.0f));
}

// ---- Links: angle limits and propagation --------------------------------------------------------------------

// Three links down the y axis, one apart, all turned by the orientation.
struct LinkRow {
    // The links point at one another's addresses inside this struct, so a LinkRow has to stay
    // where it was built; a copy's pointers would still lead into the original.
    Tavik_Animation_IK_Link first{1, -1};
    Tavik_Animation_IK_Link second{2, -1};
    Tavik_Animation_IK_Link third{3, -1};
    explicit LinkRow(const Tavik_Quat& orientation) {
        first.m_pxNextLink = &second;
        second.m_pxPrevLink = &first;
        second.m_pxNextLink = &third;
        third.m_pxPrevLink = &second;
        // Written directly, not through SetPosition, so that no propagation disturbs the row while
        // it is being laid out.
        first.m_xPosition.Set(0.0f, 0.0f, 0.0f);
        second.m_xPosition.Set(0.0f, 1.0f, 0.0f);
        third.m_xPosition.Set(0.0f, 2.0f, 0.0f);
        first.m_xOrientation = second.m_xOrientation = third.m_xOrientation = orientation;
    }
};

// ---- Child chains ---------------------------------------------------------------------------------------------

// A spine of seven bones read as two chains, bones 1-3 and the child 4-6 that hangs off bone 3. However
// the parent's end ends up away from its animated place, the child's animated frames follow it rigidly:
// moved by the end's offset and, for a turn that counts (|w| below 0.99), turned about the end.
TEST_F(IKChainSolveTest, ChildChainsFollowTheirParentsEnd) {
    // The skeleton is owned by the fixture's list. No row writes to its pose, so each one starts
    // from the same rest frames.
    m_xInstances.push_back(std::make_unique<Tavik_Animation>(ik_test::kSpineName));
    Tavik_Animation& spine = *m_xInstances.back();
    PoseRest(spine);
    const int parentBones[] = {1, 2, 3, -1};
    const int childBones[] = {4, 5, 6, -1};
    struct Case {
        const char* name;
        Tavik_Vector_3 offset;  // the parent's end: solved position - animated position
        Tavik_Quat turn;        // and solved orientation x conj(animated orientation)
        bool turned;            // whether the turn counts
    };
    const Case cases[] = {
        {"moved only", {0.1f, -0.05f, 0.2f}, Tavik_Quat(), false},
        {"a quarter turn about y", {}, AxisAngle({0.0f, 1.0f, 0.0f}, ik_test::kQuarterTurn), true},
        {"moved and turned about x", {0.0f, 0.1f, 0.0f}, AxisAngle({1.0f, 0.0f, 0.0f}, 0.8f), true},
        {"a turn too small to count moves only", {0.0f, 0.0f, 0.3f}, AxisAngle({0.0f, 0.0f, 1.0f}, 0.2f), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FixedTargetChain parent;
        FixedTargetChain child;
        parent.SetBonesArrays(parentBones, nullptr);
        child.SetBonesArrays(childBones, nullptr);
        // Linked before the read, because reading the parent also fills its children.
        parent.AddChildChain(child);
        ASSERT_TRUE(parent.GetBoneDataFromAnim(spine)) << "reading the parent reads its child too";
        ASSERT_LT(Link(child, 0).GetAnimPosition().x, 1e20f) << "the child's frames are set, not null";

        // Copies of the child's animated frames, which SolveChildChains overwrites and the
        // expected places are computed from.
        std::vector<Tavik_Vector_3> animPositions;
        std::vector<Tavik_Quat> animOrientations;
        for (unsigned index = 0; index < 3; ++index) {
            animPositions.push_back(Link(child, index).GetAnimPosition());
            animOrientations.push_back(Link(child, index).GetAnimQuat());
        }
        const Tavik_Vector_3 origin = child.m_xOrigin;
        // The parent is not solved; its end is placed by hand, so the row states exactly how far
        // the child must follow.
        Tavik_Animation_IK_Link& end = Link(parent, 2);
        const Tavik_Vector_3 pivot = end.GetAnimPosition() + c.offset;
        // False keeps the change on this link. Passing it on would swing the parent's own links as
        // well.
        end.SetPosition(pivot, false);
        end.SetQuat(c.turn * end.GetAnimQuat(), false);
        // Moves the point by the offset and then, if the turn counts, rotates it about the end's
        // new position. The limit is on w, the cosine of half the angle: 0.2 radians gives 0.995
        // and is ignored, 0.8 gives 0.921 and counts, a quarter turn gives 0.707.
        auto place = [&](const Tavik_Vector_3& point) {
            return c.turned ? pivot + c.turn.Rotate(point + c.offset - pivot) : point + c.offset;
        };
        // The child aims at where its moved end will be, so its own solve leaves the moved frames standing.
        child.m_xWanted = place(animPositions[2]);
        child.m_xWantedOrientation = Tavik_Quat();
        // Earlier steps may have asked for the target already, so only the increase matters.
        const int calculations = child.m_iCalculations;

        EXPECT_TRUE(parent.SolveChildChains());
        EXPECT_EQ(child.m_iCalculations, calculations + 1) << "the child's target is worked out again";
        ExpectNear(child.m_xOrigin, place(origin), "origin");
        for (unsigned index = 0; index < 3; ++index) {
            const std::string link = "link " + std::to_string(index);
            // The animated frames themselves are moved, not just the solved ones, so the child's
            // solve starts from its new place.
            ExpectNear(Link(child, index).GetAnimPosition(), place(animPositions[index]), link);
            ExpectSameRotation(Link(child, index).GetAnimQuat(),
                               c.turned ? c.turn * animOrientations[index] : animOrientations[index], link);
        }
        ExpectNear(Link(child, 2).GetPosition(), child.m_xWanted, "the child's solved end");
    }
}

// At the Euler pole different angle triples describe the same rotation, so rebuilding a quaternion
// from angles could change it. Exact equality shows that an unlimited link keeps its own
// quaternion, and false reports that nothing was clamped.
TEST(IKLink, DefaultLimitsNeverClamp) {
    const Tavik_Quat orientations[] = {
        {},
        AxisAngle({1.0f, 0.0f, 0.0f}, 1.5707963f),  // exactly at the Euler pole
        AxisAngle({0.0f, 1.0f, 0.0f}, 3.1f),
        AxisAngle(Tavik_Vector_3(1.0f, -2.0f, 0.5f).Normalised(), -2.5f),
    };
    for (const Tavik_Quat& orientation : orientations) {
        LinkRow row(orientation);
        EXPECT_FALSE(row.first.SatisfyAngularConstraints());
        EXPECT_EQ(row.first.GetQuat(), orientation);
        ExpectNear(row.second.GetPosition(), {0.0f, 1.0f, 0.0f});
    }
}

// The index picks the axis: 2 is z and 0 is x. A turn of 0.5 about z with a maximum of 0.2 is cut
// by 0.3, and the rest of the limb turns back by as much, which takes the second link from (0, 1,
// 0) to about (0.296, 0.955, 0).
TEST(IKLink, LimitClampsTheAngleAndCarriesTheFollowingLinks) {
    LinkRow row(AxisAngle({0.0f, 0.0f, 1.0f}, 0.5f));
    row.first.m_afMaxAngles[2] = 0.2f;
    EXPECT_TRUE(row.first.SatisfyAngularConstraints());
    ExpectSameRotation(row.first.GetQuat(), AxisAngle({0.0f, 0.0f, 1.0f}, 0.2f));
    // The rest of the limb swings back by 0.3 about z around the first link.
    const Tavik_Quat back = AxisAngle({0.0f, 0.0f, 1.0f}, -0.3f);
    ExpectNear(row.second.GetPosition(), back.Rotate({0.0f, 1.0f, 0.0f}));
    ExpectNear(row.third.GetPosition(), back.Rotate({0.0f, 2.0f, 0.0f}));
    // The third link had the same 0.5 and was turned by -0.3, so it also ends at 0.2 although it
    // has no limit itself.
    ExpectSameRotation(row.third.GetQuat(), AxisAngle({0.0f, 0.0f, 1.0f}, 0.2f));

    LinkRow below(AxisAngle({1.0f, 0.0f, 0.0f}, -0.7f));
    // The lower limit works the same way from the other side: -0.7 is raised to -0.4.
    below.first.m_afMinAngles[0] = -0.4f;
    EXPECT_TRUE(below.first.SatisfyAngularConstraints());
    ExpectSameRotation(below.first.GetQuat(), AxisAngle({1.0f, 0.0f, 0.0f}, -0.4f));
}

// With propagation on, the request sets a direction, not a distance: the previous link turns
// towards the point and the links behind swing along. Going from +y to +z is a quarter turn about
// x.
TEST(IKLink, PropagatedPositionSwingsTheLimbRigidly) {
    LinkRow row({});
    // Asking the second link to (0, 0, 3) aims the first link at it; the length to it stays 1.
    row.second.SetPosition(Tavik_AVector3(0.0f, 0.0f, 3.0f), true);
    ExpectNear(row.second.GetPosition(), {0.0f, 0.0f, 1.0f});
    ExpectNear(row.third.GetPosition(), {0.0f, 0.0f, 2.0f});
    ExpectSameRotation(row.first.GetQuat(), AxisAngle({1.0f, 0.0f, 0.0f}, 1.5707963f));

    // Onto the previous link's own position: no direction, no NaN, nothing moves.
    LinkRow still({});
    // Asking for the previous link's own position leaves no direction to normalise, so the call
    // must leave the row as it is.
    still.second.SetPosition(Tavik_AVector3(0.0f, 0.0f, 0.0f), true);
    ExpectNear(still.second.GetPosition(), {0.0f, 1.0f, 0.0f});
    EXPECT_TRUE(IsFinite(still.first.GetQuat()));
}

// Works from the base outwards and carries the rest along. Link 1 is pulled from 1.5 to 1, and
// link 2 moves down with it to (1, 1, 0) before being pulled in to 0.5. Without the carrying, link
// 2 would be approached at a slant and miss (0.5, 1, 0).
TEST(IKLink, LengthRestorationPullsLinksBackToTheirLengths) {
    FixedTargetChain chain;
    const int bones[] = {1, 2, 3, -1};
    chain.SetBonesArrays(bones, nullptr);
    Tavik_Animation_IK_Link* const links[] = {chain.GetLink(0), chain.GetLink(1), chain.GetLink(2)};
    links[0]->m_xPosition.Set(0.0f, 0.0f, 0.0f);
    links[1]->m_xPosition.Set(0.0f, 1.5f, 0.0f);
    links[2]->m_xPosition.Set(1.0f, 1.5f, 0.0f);
    // A link's length is the distance to the link after it, so the last one needs none.
    links[0]->m_fLength = 1.0f;
    links[1]->m_fLength = 0.5f;
    EXPECT_TRUE(chain.RestoreLengths());
    ExpectNear(links[1]->GetPosition(), {0.0f, 1.0f, 0.0f});
    ExpectNear(links[2]->GetPosition(), {0.5f, 1.0f, 0.0f});
    // The return value tells whether something was moved, so false on the second call shows that
    // one pass was enough.
    EXPECT_FALSE(chain.RestoreLengths()) << "nothing left to correct";
}

}  // namespace Tavik_Animation_IK_Chain_test_scope
}  // namespace
