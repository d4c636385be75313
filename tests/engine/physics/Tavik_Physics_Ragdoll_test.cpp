/*
 * Tests how a ragdoll falls, collides, sleeps, takes impulses and keeps its limits, first on tiny
 * hand-made descriptions and then on a human skeleton built through the ragdoll system. Many tests
 * place nodes with Make, adjust their state and call Frame, which runs one physics step for each
 * 0.02 s of game time; others call a single stage, such as SatisfyContacts, on its own. Speed is
 * the gap between a node's current and previous positions, so tests set or read it there. The y
 * axis points down: the floor is at y = 0 and a node's sphere, radius 0.15, touches it at y =
 * -0.15.
 */
#include "engine/physics/Tavik_Physics_Ragdoll.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "engine/physics/Tavik_Physics_Contact.h"
#include "engine/physics/Tavik_Physics_Ragdoll_Description.h"
#include "engine/physics/Tavik_Physics_Ragdoll_System.h"
#include "engine/physics/Tavik_Physics_System.h"
#include "tests/engine/physics/PhysicsLevelTestSupport.h"
#include "tests/engine/physics/RagdollTestSupport.h"

namespace {
namespace Tavik_Physics_Ragdoll_test_scope {

using physics_test::ExpectVector;
using physics_test::PhysicsLevelTest;

constexpr float kPi = 3.14159265f;

// Small descriptions for the step mechanics: one node; two nodes with nothing between them; two nodes
// joined by a distance constraint with a swing limit of 12.5° either way on both axes.
const Tavik_Physics_Ragdoll_Description& OneNode() {
    // Function-local statics keep the arrays and the description alive for the whole run, so the
    // reference handed back stays valid after the call.
    static const Tavik_Physics_Ragdoll_Description_RagdollNode nodes[1] = {{0, 0, 0}};
    static const Tavik_Physics_Ragdoll_Description description(1, 1, nodes, 0, nullptr, 0, nullptr, {0, 0}, {0, 0}, 0,
                                                               nullptr);
    return description;
}
const Tavik_Physics_Ragdoll_Description& LoosePair() {
    static const Tavik_Physics_Ragdoll_Description_RagdollNode nodes[2] = {{0, 0, 0}, {1, 0, 0}};
    static const Tavik_Physics_Ragdoll_Description description(2, 2, nodes, 0, nullptr, 0, nullptr, {0, 1}, {1, 0}, 0,
                                                               nullptr);
    return description;
}
const Tavik_Physics_Ragdoll_Description& LimitedPair() {
    static const Tavik_Physics_Ragdoll_Description_RagdollNode nodes[2] = {{0, 1, 0}, {1, 0, 0}};
    static const Tavik_Physics_Ragdoll_Description_LinearConstraint linear[1] = {{0, 1}};
    // Each limit is the sine of half the swing angle, as in the vector part of a quaternion: sin
    // 12.5° = 0.21644, so the bone may swing up to 25° from its rest direction.
    static const Tavik_Physics_Ragdoll_Description_AngularConstraint angular[1] = {
        {0, 1, -0.21644f, 0.21644f, -0.21644f, 0.21644f}};
    static const Tavik_Physics_Ragdoll_Description description(2, 2, nodes, 1, linear, 1, angular, {0, 1}, {1, 0}, 0,
                                                               nullptr);
    return description;
}

// Ragdolls made here bypass CreateRagdoll and so need no skeleton, yet they sit in the system's
// pool, so Frame steps them like any other.
class RagdollStep : public PhysicsLevelTest {
protected:
    // A ragdoll in the system's pool, at rest at the positions.
    Tavik_Physics_Ragdoll& Make(const Tavik_Physics_Ragdoll_Description& description,
                                const std::vector<Tavik_Vector_3>& positions) {
        Tavik_Physics_Ragdoll* ragdoll =
            Tavik_Physics_Ragdoll_System::GetRagdoll(Tavik_Physics_Ragdoll_System::s_xFactory.AllocateHandle());
        EXPECT_NE(ragdoll, nullptr);
        // Needs one position per node of the description. The checks are EXPECT because ASSERT can
        // only be used in functions that return void.
        EXPECT_TRUE(ragdoll->InitialiseFromPositions(description, positions.data()));
        return *ragdoll;
    }
    // A face key counts two halves per polygon, so the floor's single quad in module 0 has keys 0
    // and 1.
    static Tavik_Physics_FaceKey FloorKeyUnder(float x, float z) {
        // The floor quad's diagonal runs along x = z: its first triangle holds x > z, the second the rest.
        return x > z ? 0 : 1;
    }
};

// ---- Free fall ----------------------------------------------------------------------------------------

TEST_F(RagdollStep, FirstStepMovesNodeZeroTwiceAsFar) {
    // Side by side, the constraint barely acts: node 0 falls two gravity steps, node 1 one.
    Tavik_Physics_Ragdoll& sideBySide = Make(LimitedPair(), {{0, -10, 0}, {1, -10, 0}});
    // One above the other, the distance constraint shares the difference: both fall 0.012.
    Tavik_Physics_Ragdoll& stacked = Make(LimitedPair(), {{5, -11, 0}, {5, -10, 0}});
    // The rest offset runs from node 0 to node 1, here straight down, which matches the layout.
    // The bone therefore shows no swing and only the distance constraint acts.
    stacked.GetRestPose(1).m_xRestOffset = {0, 1, 0};
    Frame(0.02f);

    EXPECT_NEAR(sideBySide.GetNode(0).GetPosition().y, -10.0f + 0.016f, 1e-4f);
    EXPECT_NEAR(sideBySide.GetNode(1).GetPosition().y, -10.0f + 0.008f, 1e-4f);
    // The velocity is the step's own displacement, before the constraints.
    ExpectVector(sideBySide.GetNode(0).GetVelocity(), {0, 0.016f, 0}, 1e-5f);
    ExpectVector(sideBySide.GetNode(1).GetVelocity(), {0, 0.008f, 0}, 1e-5f);
    // Unconstrained, node 0 would move 0.016 and node 1 0.008, leaving the pair 0.008 too close.
    // Each gives way by half of that: 0.016 - 0.004 = 0.008 + 0.004 = 0.012.
    EXPECT_NEAR(stacked.GetNode(0).GetPosition().y, -11.0f + 0.012f, 1e-5f);
    EXPECT_NEAR(stacked.GetNode(1).GetPosition().y, -10.0f + 0.012f, 1e-5f);

    // The box spans the current and the previous positions.
    sideBySide.UpdateBoundingBox();
    const Tavik_Bounding_Box& box = sideBySide.GetBoundingBox();
    // These are exact because they come from the previous positions: the constraint has drawn the
    // current ones slightly inwards in x, and both nodes have moved down from -10. The sphere's
    // radius is not part of the box.
    EXPECT_EQ(box.minX, 0.0f);
    EXPECT_EQ(box.maxX, 1.0f);
    EXPECT_EQ(box.minY, -10.0f);
    EXPECT_NEAR(box.maxY, -10.0f + 0.016f, 1e-4f);
    Tavik_Vector_3 rendering;
    sideBySide.GetRenderingPosition(rendering);
    // The whole ragdoll is drawn from the position of node 0.
    EXPECT_EQ(rendering, sideBySide.GetNode(0).GetPosition());
}

// ---- Floor contacts -----------------------------------------------------------------------------------

TEST_F(RagdollStep, FallingNodeLandsWithOneContactJustAboveTheFloor) {
    LoadFloor();
    // Falling 0.01 a step, 0.01 above touching: this step takes it 0.016 into the floor.
    Tavik_Physics_Ragdoll& ragdoll = Make(OneNode(), {{1, -0.16f, 2}});
    // Setting the previous position gives the node its speed. The step carries 0.98 × 0.01 and
    // adds 0.016 of gravity, so without the floor the centre would reach about -0.134.
    ragdoll.GetNode(0).GetPrevPosition() = {1, -0.17f, 2};
    Frame(0.02f);

    const Tavik_Physics_Ragdoll_Node& node = ragdoll.GetNode(0);
    // A landing node stops 0.00002 short of touching, which is why other tests start their resting
    // nodes at y = -0.15002.
    ExpectVector(node.GetPosition(), {1, -0.15002f, 2}, 1e-6f);
    ASSERT_EQ(node.GetNumberOfContacts(), 1u);
    // At x = 1, z = 2 the node is over the half where x is not greater than z, so the key is 1.
    EXPECT_EQ(node.GetContacts()->m_uFaceKey, FloorKeyUnder(1, 2));
    // The contact remembers the node's centre, not the spot on the floor beneath it.
    // SatisfyContacts later measures slides and lifts from this point.
    EXPECT_EQ(node.GetContacts()->m_xPoint, node.GetPosition());
    EXPECT_FALSE(ragdoll.IsAsleep());

    // Further steps hold it there with the same contact.
    Frame(0.06f);
    ExpectVector(node.GetPosition(), {1, -0.15002f, 2}, 1e-6f);
    EXPECT_EQ(node.GetNumberOfContacts(), 1u);
}

TEST_F(RagdollStep, NodeSunkIntoTheFloorIsPushedOutWithAContact) {
    LoadFloor();
    // Moving sideways (never towards the face), 0.05 into the floor: the push-out along the normal.
    Tavik_Physics_Ragdoll& ragdoll = Make(OneNode(), {{-2, -0.1f, 1}});
    ragdoll.GetNode(0).GetPrevPosition() = {-2.02f, -0.108f, 1};
    Tavik_Physics_Ragdoll_Node& node = ragdoll.GetNode(0);
    // The order matters: the box must be current before the cache gathers the faces around it, and
    // the collision then works from those cached faces.
    ragdoll.UpdateBoundingBox();
    ragdoll.GetEnvironmentCache().Update(ragdoll.GetBoundingBox(), Tavik_Physics_Ragdoll::kCacheMargin);
    ragdoll.CollideNodesWithEnvironment();
    // A push-out leaves the sphere exactly touching at -0.15, without the small gap a landing
    // leaves.
    ExpectVector(node.GetPosition(), {-2, -0.15f, 1}, 1e-6f);
    ASSERT_EQ(node.GetNumberOfContacts(), 1u);
    // The depth is how far the sphere reached past the floor: -0.1 + 0.15 = 0.05.
    EXPECT_NEAR(node.GetContacts()->m_fDepth, 0.05f, 1e-6f);
}

struct HoldCase {
    const char* name;
    Tavik_Vector_3 offset;  // moved from the contact point (y down: -y lifts off the floor)
    bool held;
    Tavik_Vector_3 endOffset;  // where it ends, from the contact point
    float depthAfter;          // when held
};

class RagdollContactHold : public RagdollStep, public ::testing::WithParamInterface<HoldCase> {};

// With depth 0.01 the contact holds slides up to 0.002 + 0.8 × 0.01 = 0.01.
TEST_P(RagdollContactHold, HoldsSmallSlidesAndReleasesLifts) {
    // One step on the floor yields a real contact. The test then sets its depth, moves the node
    // away from the contact point by hand and runs only the contact stage, so neither gravity nor
    // collision blurs the result.
    const HoldCase& hold = GetParam();
    LoadFloor();
    Tavik_Physics_Ragdoll& ragdoll = Make(OneNode(), {{1, -0.15002f, 2}});
    Frame(0.02f);
    Tavik_Physics_Ragdoll_Node& node = ragdoll.GetNode(0);
    ASSERT_EQ(node.GetNumberOfContacts(), 1u);
    Tavik_Physics_Contact* contact = node.GetContacts();
    // The depth decides how far a slide may go before the contact lets go, so it is fixed here to
    // make the thresholds in the cases exact.
    contact->m_fDepth = 0.01f;
    const Tavik_Vector_3 point = contact->m_xPoint;
    node.GetPosition() = point + hold.offset;

    ragdoll.SatisfyContacts();
    ExpectVector(node.GetPosition(), point + hold.endOffset, 1e-6f);
    ASSERT_EQ(node.GetNumberOfContacts(), hold.held ? 1u : 0u);
    if (hold.held) {
        EXPECT_NEAR(node.GetContacts()->m_fDepth, hold.depthAfter, 1e-6f);
    }
}

// Pressing in deeper than the stored depth replaces it: in PressedDeepHoldsFurther 0.03 beats
// 0.01, the hold grows to 0.002 + 0.8 × 0.03 = 0.026 and the 0.02 slide is undone. A held contact
// keeps 0.8 of its depth, here 0.024. A shallower press changes nothing, so
// SlidAndPressedBeyondHold is still limited to 0.01 and breaks; the node keeps its slide but is
// lifted back out of the floor. Lifts are never undone, and break the contact past 0.002.
INSTANTIATE_TEST_SUITE_P(
    Cases, RagdollContactHold,
    ::testing::Values(HoldCase{"SlideWithinHold", {0.0095f, 0, 0}, true, {0, 0, 0}, 0.008f},
                      HoldCase{"SlideBeyondHold", {0.0105f, 0, 0}, false, {0.0105f, 0, 0}, 0},
                      HoldCase{"PressedInAndSlid", {0.005f, 0.003f, 0}, true, {0, 0, 0}, 0.008f},
                      HoldCase{"PressedDeepHoldsFurther", {0.02f, 0.03f, 0}, true, {0, 0, 0}, 0.024f},
                      HoldCase{"SlidAndPressedBeyondHold", {0.03f, 0.002f, 0}, false, {0.03f, 0, 0}, 0},
                      HoldCase{"LiftedWithinRelease", {0, -0.0019f, 0}, true, {0, -0.0019f, 0}, 0.008f},
                      HoldCase{"LiftedBeyondRelease", {0, -0.0021f, 0}, false, {0, -0.0021f, 0}, 0}),
    [](const ::testing::TestParamInfo<HoldCase>& info) { return std::string(info.param.name); });

TEST_F(RagdollStep, RagdollsPassThroughSurfacesOfThePassThroughMaterial) {
    Load({physics_test::FloorModule({0, 0, 0}, 5.0f, 0, kPassThroughFile)});
    Tavik_Physics_Ragdoll& ragdoll = Make(OneNode(), {{1, -0.16f, 2}});
    ragdoll.GetNode(0).GetPrevPosition() = {1, -0.17f, 2};
    // Four steps are enough for the centre to sink below the floor's plane at y = 0, since y grows
    // downwards.
    Frame(0.08f);
    EXPECT_GT(ragdoll.GetNode(0).GetPosition().y, 0.0f);
    EXPECT_FALSE(ragdoll.GetNode(0).HasContact());
}

// ---- Sleep --------------------------------------------------------------------------------------------

TEST_F(RagdollStep, StillRagdollSleepsAtTheEndOfItsTwentyFifthStillStep) {
    LoadFloor();
    Tavik_Physics_Ragdoll& ragdoll = Make(OneNode(), {{1, -0.15002f, 2}});
    // Twenty-five steps of 0.02 s make 0.5 s of stillness. Stepping one frame at a time pins the
    // exact step at which sleep begins.
    for (int32_t step = 1; step <= 24; ++step) {
        Frame(0.02f);
        ASSERT_FALSE(ragdoll.IsAsleep()) << "step " << step;
    }
    EXPECT_TRUE(ragdoll.GetNode(0).HasContact());
    EXPECT_EQ(Tavik_Physics_Ragdoll_System::GetNumberOfActiveRagdolls(), 1);
    Frame(0.02f);
    EXPECT_TRUE(ragdoll.IsAsleep());
    // Falling asleep gives back the contacts and empties the face cache, so a sleeping ragdoll
    // holds nothing but its pool entry.
    EXPECT_FALSE(ragdoll.GetNode(0).HasContact());
    EXPECT_EQ(Tavik_Physics_Contact::GetNumberInUse(), 0u);
    EXPECT_EQ(ragdoll.GetEnvironmentCache().GetFirstFace(), nullptr);
    EXPECT_EQ(Tavik_Physics_Ragdoll_System::GetNumberOfActiveRagdolls(), 0);

    // Asleep, it is not stepped.
    const Tavik_Vector_3 resting = ragdoll.GetNode(0).GetPosition();
    Frame(0.08f);
    EXPECT_EQ(ragdoll.GetNode(0).GetPosition(), resting);
}

TEST_F(RagdollStep, MovingRagdollInContactSleepsAfterOneHundredAndOneSteps) {
    LoadFloor();
    // Node 0 lies on the floor; node 1 falls freely far beside it, so the ragdoll never counts as still.
    Tavik_Physics_Ragdoll& ragdoll = Make(LoosePair(), {{1, -0.15002f, 2}, {40, -10, 0}});
    // The filler at index 0 lets the step number serve as the index.
    std::vector<float> speed(1, 0.0f);
    std::vector<float> touchBefore(1, 0.0f);
    for (int32_t step = 1; step <= 100; ++step) {
        // Read before the frame, because a step damps with the touch time it starts with.
        touchBefore.push_back(ragdoll.GetTouchTime());
        Frame(0.02f);
        ASSERT_FALSE(ragdoll.IsAsleep()) << "step " << step;
        speed.push_back(ragdoll.GetNode(1).GetVelocity().y);
    }
    // Still time has stayed at zero, so only the time in contact can cause the sleep that follows.
    EXPECT_EQ(ragdoll.GetStillTime(), 0.0f);
    Frame(0.02f);
    EXPECT_TRUE(ragdoll.IsAsleep());

    // Until touch time passes 1.0 the carried motion is damped by 0.98 alone; later by 0.98 × (2 − touch
    // time), so over the second second of contact the motion dies down to little more than gravity's.
    EXPECT_NEAR(speed[40], 0.98f * speed[39] + 0.008f, 1e-6f);
    EXPECT_LT(touchBefore[70], 2.0f);
    EXPECT_GT(touchBefore[70], 1.0f);
    // By step 70 touch time is about 1.4, so only about 0.6 of the previous speed is carried over
    // before gravity adds its 0.008.
    EXPECT_NEAR(speed[70], 0.98f * (2.0f - touchBefore[70]) * speed[69] + 0.008f, 1e-6f);
    EXPECT_LT(speed[100], 0.0085f);
}

TEST_F(RagdollStep, SleepFlushesCacheAndContactsAtOnce) {
    LoadFloor();
    Tavik_Physics_Ragdoll& ragdoll = Make(LoosePair(), {{1, -0.15002f, 2}, {-1, -0.15002f, 2}});
    Frame(0.02f);
    // One contact for each of the two resting nodes; the pool's counts cover all ragdolls
    // together.
    ASSERT_EQ(Tavik_Physics_Contact::GetNumberInUse(), 2u);
    ASSERT_NE(ragdoll.GetEnvironmentCache().GetFirstFace(), nullptr);
    ragdoll.Sleep();
    EXPECT_TRUE(ragdoll.IsAsleep());
    EXPECT_EQ(Tavik_Physics_Contact::GetNumberInUse(), 0u);
    EXPECT_EQ(ragdoll.GetEnvironmentCache().GetFirstFace(), nullptr);
}

TEST_F(RagdollStep, DestroyGivesItsContactsBackAndFreesTheHandle) {
    LoadFloor();
    ragdoll_test::ChainDescription chain(3);
    const int32_t handle = Tavik_Physics_Ragdoll_System::s_xFactory.AllocateHandle();
    Tavik_Physics_Ragdoll* ragdoll = Tavik_Physics_Ragdoll_System::GetRagdoll(handle);
    ASSERT_NE(ragdoll, nullptr);
    const Tavik_Vector_3 positions[3] = {{-1, -0.15002f, 2}, {-0.75f, -0.15002f, 2}, {-0.5f, -0.15002f, 2}};
    ASSERT_TRUE(ragdoll->InitialiseFromPositions(chain.Get(), positions));
    Frame(0.02f);
    ASSERT_EQ(Tavik_Physics_Contact::GetNumberInUse(), 3u);

    Tavik_Physics_Ragdoll_System::DestroyRagdoll(handle);
    EXPECT_EQ(Tavik_Physics_Contact::GetNumberInUse(), 0u);
    // Three contacts fit in one block of eight, and a block is released as soon as its last
    // contact goes.
    EXPECT_EQ(Tavik_Physics_Contact::GetNumberOfBlocks(), 0u);
    EXPECT_EQ(Tavik_Physics_Ragdoll_System::GetRagdoll(handle), nullptr);
    EXPECT_EQ(Tavik_Physics_Ragdoll_System::GetNumberOfRagdolls(), 0);
    // The freed entry is the next one handed out, and it starts empty.
    EXPECT_EQ(Tavik_Physics_Ragdoll_System::s_xFactory.AllocateHandle(), handle);
    EXPECT_EQ(Tavik_Physics_Ragdoll_System::GetRagdoll(handle)->GetNodeCount(), 0u);
}

// ---- Impulses -----------------------------------------------------------------------------------------

TEST_F(RagdollStep, ImpulseWakesASleepingRagdollAndShowsInTheNextStep) {
    Tavik_Physics_Ragdoll& ragdoll = Make(LoosePair(), {{0, -10, 0}, {3, -10, 0}});
    ragdoll.Sleep();
    const Tavik_Vector_3 impulse(0.01f, 0, 0);
    // The point is about 1.1 from node 1 and 2.7 from node 0, so node 1 takes the whole impulse.
    ragdoll.ApplyImpulseToNearestNode(impulse, {2.5f, -9, 0});
    EXPECT_FALSE(ragdoll.IsAsleep());
    // Both timers restart on waking. Otherwise a long touch time would still damp the new motion,
    // or send the ragdoll back to sleep early.
    EXPECT_EQ(ragdoll.GetStillTime(), 0.0f);
    EXPECT_EQ(ragdoll.GetTouchTime(), 0.0f);
    // An impulse moves the previous position backwards and leaves the current one alone, so the
    // motion appears only when the next step carries it on.
    ExpectVector(ragdoll.GetNode(1).GetPrevPosition(), {3 - 0.01f, -10, 0}, 1e-6f);
    ExpectVector(ragdoll.GetNode(0).GetPrevPosition(), {0, -10, 0}, 0.0f);

    Frame(0.02f);
    // Carried motion: the impulse × 50 × 0.02, damped by 0.98.
    EXPECT_NEAR(ragdoll.GetNode(1).GetPosition().x, 3.0f + 0.98f * 0.01f, 1e-6f);
    EXPECT_EQ(ragdoll.GetNode(0).GetPosition().x, 0.0f);
}

TEST_F(RagdollStep, ImpulseToAllSharesItOverTheNodes) {
    Tavik_Physics_Ragdoll& ragdoll = Make(LoosePair(), {{0, -10, 0}, {3, -10, 0}});
    ragdoll.Sleep();
    ragdoll.ApplyImpulseToAll({0, 0, 0.5f});
    EXPECT_FALSE(ragdoll.IsAsleep());
    // The impulse is divided by the number of nodes: 0.5 / 2 = 0.25 each.
    ExpectVector(ragdoll.GetNode(0).GetPrevPosition(), {0, -10, -0.25f}, 1e-6f);
    ExpectVector(ragdoll.GetNode(1).GetPrevPosition(), {3, -10, -0.25f}, 1e-6f);
}

TEST_F(RagdollStep, NearestNodeTieGoesToTheFirst) {
    Tavik_Physics_Ragdoll& ragdoll = Make(LoosePair(), {{-1, -10, 0}, {1, -10, 0}});
    // Both nodes are 1 away, and a later node replaces an earlier one only if it is strictly
    // nearer. At x = 0.1 the distances are 1.1 and 0.9, so node 1 wins.
    EXPECT_EQ(ragdoll.FindNearestNode({0, -10, 0}), 0);
    EXPECT_EQ(ragdoll.FindNearestNode({0.1f, -10, 0}), 1);
}

struct NearbyCase {
    const char* name;
    uint32_t hitNode;
    // The nodes joined to the struck node by a distance constraint. The struck node is not among
    // them, as it gets no push itself.
    std::set<uint32_t> pushed;
};

class RagdollNearbyImpulse : public RagdollStep, public ::testing::WithParamInterface<NearbyCase> {};

TEST_P(RagdollNearbyImpulse, ReachesOnlyTheNeighboursAlongDistanceConstraints) {
    const NearbyCase& nearby = GetParam();
    const ragdoll_test::Layout layout = ragdoll_test::HumanLayout();
    std::vector<Tavik_Vector_3> positions;
    // Ragdoll nodes are fewer than the skeleton's bones; this table gives the bone for each node,
    // in node order.
    for (const uint8_t bone : ragdoll_test::kHumanRagdollAnimNodes) {
        positions.push_back(layout[bone].position);
    }
    Tavik_Physics_Ragdoll& ragdoll = Make(ragdoll_test::HumanDescription(), positions);
    ragdoll.Sleep();
    const Tavik_Vector_3 impulse(0, 0, 0.2f);
    // The point is 0.01 off the node's centre, still much nearer to it than to any other node.
    ragdoll.ApplyImpulseToNearbyNodes(impulse, positions[nearby.hitNode] + Tavik_Vector_3(0, 0, 0.01f));
    EXPECT_FALSE(ragdoll.IsAsleep());
    for (uint32_t node = 0; node < ragdoll.GetNodeCount(); ++node) {
        // Each neighbour receives the full impulse, not a share of it, unlike ApplyImpulseToAll.
        const float expected = nearby.pushed.count(node) != 0 ? -0.2f : 0.0f;
        EXPECT_NEAR(ragdoll.GetNode(node).GetPrevPosition().z - positions[node].z, expected, 1e-6f) << "node " << node;
    }
}

INSTANTIATE_TEST_SUITE_P(Human, RagdollNearbyImpulse,
                         ::testing::Values(NearbyCase{"Pelvis", 0, {1, 11, 14}},
                                           NearbyCase{"Neck", 3, {2, 4, 5, 8}},
                                           NearbyCase{"Hand", 7, {6}}),
                         [](const ::testing::TestParamInfo<NearbyCase>& info) { return std::string(info.param.name); });

// ---- Swing limits -------------------------------------------------------------------------------------

struct SwingCase {
    const char* name;
    Tavik_Vector_3 direction;  // of the child from the parent; the bone's rest direction is +x
    Tavik_Vector_3 limited;    // the direction the limit allows nearest to it
    bool corrected;
};

class RagdollSwingLimit : public RagdollStep, public ::testing::WithParamInterface<SwingCase> {};

// The limit is sin 12.5° on both axes, a swing of 25° at most.
TEST_P(RagdollSwingLimit, MovesTheChildAQuarterTowardsTheLimit) {
    const SwingCase& swing = GetParam();
    const Tavik_Vector_3 parent(0, -5, 0);
    const Tavik_Vector_3 child = parent + swing.direction * 0.5f;
    Tavik_Physics_Ragdoll& ragdoll = Make(LimitedPair(), {parent, child});
    // The rest direction is +x, and the length of 0.5 matches the distance at which the child is
    // placed.
    ragdoll.GetRestPose(1).m_xRestOffset = {0.5f, 0, 0};
    ragdoll.SatisfyAngularConstraints();

    const Tavik_Vector_3 target = parent + swing.limited * 0.5f;
    // Parent and child each move a quarter of the gap in opposite directions, so one pass closes
    // half of it and leaves their midpoint in place. From 60° the bone comes to about 42.5°,
    // halfway between 60° and the 25° limit.
    const Tavik_Vector_3 share = swing.corrected ? (child - target) * 0.25f : Tavik_Vector_3();
    ExpectVector(ragdoll.GetNode(1).GetPosition(), child - share, 1e-5f);
    ExpectVector(ragdoll.GetNode(0).GetPosition(), parent + share, 1e-5f);
}

const float kLimit = 25.0f * kPi / 180.0f;
const float kSixty = 60.0f * kPi / 180.0f;
const float kTen = 10.0f * kPi / 180.0f;

// A positive turn about y takes +x towards -z, hence the minus signs in BeyondAboutY. WithinLimits
// leaves its limited direction empty because it is not used when nothing is corrected.
INSTANTIATE_TEST_SUITE_P(
    Cases, RagdollSwingLimit,
    ::testing::Values(
        SwingCase{"WithinLimits", {std::cos(kTen), std::sin(kTen), 0}, {}, false},
        SwingCase{"BeyondAboutZ", {std::cos(kSixty), std::sin(kSixty), 0}, {std::cos(kLimit), std::sin(kLimit), 0}, true},
        SwingCase{"BeyondAboutY", {std::cos(kSixty), 0, -std::sin(kSixty)}, {std::cos(kLimit), 0, -std::sin(kLimit)},
                  true}),
    [](const ::testing::TestParamInfo<SwingCase>& info) { return std::string(info.param.name); });

// ---- The ragdoll system with characters ---------------------------------------------------------------

class RagdollSystem : public ragdoll_test::RagdollSkeletonTest, public physics_test::PhysicsLevel {
protected:
    // Overriding SetUp hides the skeleton fixture's own, so it must be called here by name.
    // TearDown undoes the two in reverse order.
    void SetUp() override {
        RagdollSkeletonTest::SetUp();
        SetUpLevel();
    }
    void TearDown() override {
        TearDownLevel();
        RagdollSkeletonTest::TearDown();
    }
};

TEST_F(RagdollSystem, CreateRefusesWhatItCannotBuildAndKeepsNothing) {
    // A chain of three bones is far short of the 23 the human description names.
    Tavik_Animation& chain = MakeChain(3);
    // A failed creation returns -1 and leaves no entry behind in the pool.
    EXPECT_EQ(Tavik_Physics_Ragdoll_System::CreateRagdoll(ragdoll_test::HumanDescription(), &chain, {}, {}, false), -1);
    EXPECT_EQ(Tavik_Physics_Ragdoll_System::GetNumberOfRagdolls(), 0);
    EXPECT_EQ(Tavik_Physics_Ragdoll_System::GetRagdoll(-1), nullptr);

    Tavik_Animation& human = MakeHuman();
    const int32_t handle =
        Tavik_Physics_Ragdoll_System::CreateRagdoll(ragdoll_test::HumanDescription(), &human, {0, -3, 0}, {}, false);
    ASSERT_GE(handle, 0);
    Tavik_Physics_Ragdoll* ragdoll = Tavik_Physics_Ragdoll_System::GetRagdoll(handle);
    ASSERT_NE(ragdoll, nullptr);
    EXPECT_EQ(ragdoll->GetNodeCount(), 17u);
    EXPECT_FALSE(ragdoll->IsAsleep());
    EXPECT_EQ(ragdoll->GetDamping(), 0.98f);
    EXPECT_EQ(Tavik_Physics_Ragdoll_System::GetNumberOfActiveRagdolls(), 1);

    Tavik_Physics_Ragdoll_System::DestroyRagdoll(handle);
    Tavik_Physics_Ragdoll_System::DestroyRagdoll(handle);  // a second time changes nothing
    EXPECT_EQ(Tavik_Physics_Ragdoll_System::GetRagdoll(handle), nullptr);
    EXPECT_EQ(Tavik_Physics_Ragdoll_System::GetNumberOfRagdolls(), 0);
}

TEST_F(RagdollSystem, PoolGrowsABlockOfSixteenAtATimeAndCountsOnlyAwakeRagdolls) {
    Tavik_Animation& human = MakeHuman();
    std::set<int32_t> handles;
    for (int32_t count = 0; count < 17; ++count) {
        const int32_t handle = Tavik_Physics_Ragdoll_System::CreateRagdoll(
            ragdoll_test::HumanDescription(), &human, {float(count) * 3.0f, -20, 0}, {}, false);
        ASSERT_GE(handle, 0);
        handles.insert(handle);
    }
    EXPECT_EQ(handles.size(), 17u);
    // Sixteen ragdolls fill the first block and the seventeenth opens a second.
    EXPECT_EQ(Tavik_Physics_Ragdoll_System::s_xFactory.GetNumberOfBlocks(), 2);
    Tavik_Physics_Ragdoll_System::GetRagdoll(*handles.begin())->Sleep();
    // A sleeping ragdoll leaves the active count but keeps its entry, so the total stays at 17.
    EXPECT_EQ(Tavik_Physics_Ragdoll_System::GetNumberOfActiveRagdolls(), 16);
    EXPECT_EQ(Tavik_Physics_Ragdoll_System::GetNumberOfRagdolls(), 17);
}

TEST_F(RagdollSystem, CharacterFallsOntoTheFloorAndComesToRest) {
    LoadFloor();
    Tavik_Animation& human = MakeHuman();
    // Standing 0.5 above the floor, at rest; it folds up on landing. The feet meet the floor falling
    // 0.085 a step, more than half a sphere's radius.
    const int32_t handle =
        Tavik_Physics_Ragdoll_System::CreateRagdoll(ragdoll_test::HumanDescription(), &human, {0, -0.5f, 0}, {}, false);
    ASSERT_GE(handle, 0);
    Tavik_Physics_Ragdoll* ragdoll = Tavik_Physics_Ragdoll_System::GetRagdoll(handle);
    int32_t frames = 0;
    // With y pointing down, the lowest point is the greatest y, so the search starts from a huge
    // negative value and takes the maximum.
    float lowestEver = -1.0e30f;
    // The limit of 600 frames, 20 s of game time, ends the loop if the ragdoll never settles. A
    // frame of 1/30 s is not a whole number of steps, so frames run one or two steps and carry the
    // rest over.
    while (!ragdoll->IsAsleep() && frames < 600) {
        Frame(1.0f / 30.0f);
        ++frames;
        for (uint32_t node = 0; node < ragdoll->GetNodeCount(); ++node) {
            const Tavik_Vector_3& position = ragdoll->GetNode(node).GetPosition();
            // Checked before the maximum is taken, because std::max would pass over a NaN here and
            // hide it.
            ASSERT_TRUE(std::isfinite(position.x) && std::isfinite(position.y) && std::isfinite(position.z))
                << "node " << node << " frame " << frames;
            lowestEver = std::max(lowestEver, position.y);
        }
    }
    EXPECT_TRUE(ragdoll->IsAsleep()) << "still moving after " << frames << " frames";
    EXPECT_EQ(Tavik_Physics_Contact::GetNumberInUse(), 0u);
    // It lies on the floor: its lowest node rests just above it.
    float lowest = -1.0e30f;
    for (uint32_t node = 0; node < ragdoll->GetNodeCount(); ++node) {
        lowest = std::max(lowest, ragdoll->GetNode(node).GetPosition().y);
    }
    // The tolerance of 0.01 allows for the small gap of a landing and for what the constraints
    // still press in during the last step.
    EXPECT_NEAR(lowest, -0.15f, 0.01f);
    // The constraints that follow collision within a step may press a sphere into the floor for a
    // step, but no node's centre ever passes through it.
    EXPECT_LT(lowestEver, 0.0f);
}

}  // namespace Tavik_Physics_Ragdoll_test_scope
}  // namespace
