// Ragdoll descriptions and the transfers between a skeleton and its ragdoll: the description's look-ups and
// the checks that keep a malformed one from being used, the shortest-turn quaternion, placing the nodes from
// a pose (with and without carried motion), the frames the swing limits measure against, and writing the
// nodes back into the bones, including every case where the transfer must refuse rather than index past
// the 80-bone workspace or the tween store.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/animation/Tavik_Hierarchy_System.h"
#include "engine/physics/Tavik_Physics_Ragdoll.h"
#include "engine/physics/Tavik_Physics_Ragdoll_Description.h"
#include "tests/engine/physics/RagdollTestSupport.h"

namespace {
namespace Tavik_Physics_Ragdoll_Description_test_scope {

using namespace ragdoll_test;

using RagdollNode = Tavik_Physics_Ragdoll_Description_RagdollNode;
using LinearConstraint = Tavik_Physics_Ragdoll_Description_LinearConstraint;
using AngularConstraint = Tavik_Physics_Ragdoll_Description_AngularConstraint;
using RagdollAxis = Tavik_Physics_Ragdoll_Description_RagdollAxis;
using SlaveOriNode = Tavik_Physics_Ragdoll_Description_SlaveOriNode;

// Compares component by component within an absolute tolerance, so a failure names the axis that
// differs. The label is built by the caller and usually carries the bone or node number, as most
// calls sit inside loops.
void ExpectNear(const Tavik_Vector_3& actual, const Tavik_Vector_3& expected, const std::string& what,
                float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

// Orientations are compared as matrices rather than quaternions, because a quaternion and its
// negation are the same rotation and would fail a component comparison.
void ExpectNear(const Tavik_Matrix_3x3& actual, const Tavik_Matrix_3x3& expected, const std::string& what,
                float tolerance = 1e-4f) {
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            EXPECT_NEAR(actual.m[row][column], expected.m[row][column], tolerance)
                << what << " [" << row << "][" << column << "]";
        }
    }
}

// The axis comes first and the angle is in degrees. The result multiplies column vectors from the
// left, so in a product such as Turned(...) * m_xFacing the facing is applied first and the turn
// second, in world space.
Tavik_Matrix_3x3 Turned(float x, float y, float z, float degrees) { return TurnAbout(x, y, z, degrees).ToMatrix(); }

// ---- Descriptions ----------------------------------------------------------------------------------------

TEST(RagdollDescription, TableAnswersNodesAndMastersAndRefusesBonesOutsideIt) {
    // Four bones, nodes on 0, 1 and 3; bone 2 copies bone 1's orientation.
    static const RagdollNode nodes[] = {{0, 1, 0}, {1, 3, 0}, {3, 0, 1}};
    static const LinearConstraint linear[] = {{0, 1}, {1, 3}};
    // The first number is the bone that copies and the second its master. Bone 2 carries no node
    // of its own, which is what allows it to be a slave.
    static const SlaveOriNode slaves[] = {{2, 1}};
    // Each table is preceded by its count: 3 nodes, 2 distances, 0 swing limits with a null table,
    // then the two axes and 1 slave. The leading 4 is the size of the bone table.
    const Tavik_Physics_Ragdoll_Description description(4, 3, nodes, 2, linear, 0, nullptr, RagdollAxis{0, 1},
                                                        RagdollAxis{1, 3}, 1, slaves);
    EXPECT_TRUE(description.IsUsable());
    // Bones 0 to 3 are named, so an instance needs at least four bones.
    EXPECT_EQ(description.GetRequiredBoneCount(), 4u);

    struct Row {
        unsigned int bone;
        int node;
        int master;
    };
    // The node column holds an index into the node table, not a bone number: bone 3 is the third
    // entry and answers 2. Bone 4 is the first one past the table, and the larger numbers must
    // also answer -1 from both look-ups.
    const Row rows[] = {{0, 0, -1}, {1, 1, -1}, {2, -1, 1}, {3, 2, -1}, {4, -1, -1}, {255, -1, -1}, {100000, -1, -1}};
    for (const Row& row : rows) {
        EXPECT_EQ(description.GetRagdollNodeFromAnimationNode(row.bone), row.node) << "bone " << row.bone;
        EXPECT_EQ(description.GetMasterOrientationAnimNode(row.bone), row.master) << "bone " << row.bone;
    }
}

TEST(RagdollDescription, HumanLayoutNeedsEveryBoneItNames) {
    const Tavik_Physics_Ragdoll_Description& human = HumanDescription();
    EXPECT_TRUE(human.IsUsable());
    // The layout's bones run from 0 to 22. Bone 18 carries node 12, bone 1 carries none, and bone
    // 23 is the first number past the end, which gives the same -1 as a bone without a node.
    EXPECT_EQ(human.GetRequiredBoneCount(), 23u);
    EXPECT_EQ(human.GetRagdollNodeFromAnimationNode(18), 12);
    EXPECT_EQ(human.GetRagdollNodeFromAnimationNode(1), -1);
    EXPECT_EQ(human.GetRagdollNodeFromAnimationNode(23), -1);
}

// Descriptions whose steps would meet a -1 node or write outside the table are never used.
TEST(RagdollDescription, MalformedDescriptionsAreNotUsable) {
    // The first field is the node's bone and the second the bone of its child: bone 0 leads to 1
    // and bone 1 to 2. Bone 3 fits in the table of four but has no node, so the malformed tables
    // below can point at it.
    static const RagdollNode threeNodes[] = {{0, 1, 0}, {1, 2, 0}, {2, 0, 0}};
    static const LinearConstraint goodLinear[] = {{0, 1}, {1, 2}};
    // Two bone numbers come first, followed by the limits of the swing as two minimum and maximum
    // pairs.
    static const AngularConstraint goodAngular[] = {{1, 2, -0.5f, 0.5f, -0.5f, 0.5f}};

    // Bone 7 cannot exist in a table of four bones.
    static const RagdollNode nodePastTable[] = {{0, 1, 0}, {1, 2, 0}, {7, 0, 0}};
    static const RagdollNode childWithoutNode[] = {{0, 1, 0}, {1, 3, 0}, {2, 0, 0}};
    // Bone 1 is claimed by nodes 1 and 2, while the look-up from bone to node can give only one
    // answer.
    static const RagdollNode twoNodesOneBone[] = {{0, 1, 0}, {1, 2, 0}, {1, 0, 0}};
    static const LinearConstraint linearToBoneWithoutNode[] = {{0, 1}, {1, 3}};
    static const AngularConstraint angularToBoneWithoutNode[] = {{3, 2, -0.5f, 0.5f, -0.5f, 0.5f}};
    // Bone 1 has a node that already decides its orientation, so it may not copy bone 0's as well.
    static const SlaveOriNode slaveOnNodeBone[] = {{1, 0}};
    // Here the slave, bone 3, is acceptable, but its master, bone 9, lies outside the four bones.
    static const SlaveOriNode masterPastTable[] = {{3, 9}};

    // There are no columns for the distance and swing counts: the loop passes 2 and 1 for each
    // row, so a new linear table needs two entries and a new angular table one.
    struct Row {
        const char* name;
        unsigned int animNodes;
        unsigned int nodeCount;
        const RagdollNode* nodes;
        const LinearConstraint* linear;
        const AngularConstraint* angular;
        RagdollAxis axisA;
        RagdollAxis axisB;
        unsigned int slaveCount;
        const SlaveOriNode* slaves;
        bool usable;
    };
    // The first row is the accepted baseline, and each later row replaces one part of it. The row
    // without nodes still passes a valid table, so it is the count of 0 that makes it unusable.
    // The last row names bone 200, which must be refused without reading the table at that index.
    const Row rows[] = {
        {"well formed", 4, 3, threeNodes, goodLinear, goodAngular, {0, 1}, {1, 2}, 0, nullptr, true},
        {"no nodes", 4, 0, threeNodes, goodLinear, goodAngular, {0, 1}, {1, 2}, 0, nullptr, false},
        {"node past the table", 4, 3, nodePastTable, goodLinear, goodAngular, {0, 1}, {1, 2}, 0, nullptr, false},
        {"child without a node", 4, 3, childWithoutNode, goodLinear, goodAngular, {0, 1}, {1, 2}, 0, nullptr, false},
        {"two nodes on one bone", 4, 3, twoNodesOneBone, goodLinear, goodAngular, {0, 1}, {1, 2}, 0, nullptr, false},
        {"distance to a bone without a node", 4, 3, threeNodes, linearToBoneWithoutNode, goodAngular, {0, 1}, {1, 2}, 0,
         nullptr, false},
        {"swing at a bone without a node", 4, 3, threeNodes, goodLinear, angularToBoneWithoutNode, {0, 1}, {1, 2}, 0,
         nullptr, false},
        {"axis to a bone without a node", 4, 3, threeNodes, goodLinear, goodAngular, {0, 1}, {1, 3}, 0, nullptr, false},
        {"slave on a node's bone", 4, 3, threeNodes, goodLinear, goodAngular, {0, 1}, {1, 2}, 1, slaveOnNodeBone,
         false},
        {"master past the table", 4, 3, threeNodes, goodLinear, goodAngular, {0, 1}, {1, 2}, 1, masterPastTable, false},
        {"axis past the table", 4, 3, threeNodes, goodLinear, goodAngular, {0, 1}, {1, 200}, 0, nullptr, false},
    };
    for (const Row& row : rows) {
        const Tavik_Physics_Ragdoll_Description description(row.animNodes, row.nodeCount, row.nodes, 2, row.linear, 1,
                                                            row.angular, row.axisA, row.axisB, row.slaveCount,
                                                            row.slaves);
        EXPECT_EQ(description.IsUsable(), row.usable) << row.name;
    }
}

// ---- RotationFromAToB ------------------------------------------------------------------------------------

TEST(RagdollRotationFromAToB, GivesTheShortestTurnAndZeroForOppositeVectors) {
    struct Row {
        const char* name;
        Tavik_Vector_3 a;
        Tavik_Vector_3 b;
        Tavik_Quat expected;
    };
    // A quarter turn has a half angle of 45 degrees, whose sine and cosine are both 0.7071, so the
    // axis component and w are equal.
    const float half = 0.70710678f;
    // The axis follows a cross b: x to y turns about +z, y to z about +x. Opposite vectors have no
    // single shortest turn, since each perpendicular axis would serve, and the expected answer is
    // four zeros instead of an arbitrary axis.
    const Row rows[] = {
        {"same", {0.0f, 1.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 1.0f}},
        {"opposite", {0.0f, 1.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 0.0f}},
        {"x to y", {1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, half, half}},
        {"y to z", {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, {half, 0.0f, 0.0f, half}},
    };
    for (const Row& row : rows) {
        // Starting from nines shows that all four components are written. With a zeroed start, the
        // opposite row would pass even if the function returned without touching the result.
        Tavik_Quat result(9.0f, 9.0f, 9.0f, 9.0f);
        RotationFromAToB(row.a, row.b, result);
        EXPECT_NEAR(result.x, row.expected.x, 1e-6f) << row.name;
        EXPECT_NEAR(result.y, row.expected.y, 1e-6f) << row.name;
        EXPECT_NEAR(result.z, row.expected.z, 1e-6f) << row.name;
        EXPECT_NEAR(result.w, row.expected.w, 1e-6f) << row.name;
    }

    // A general pair: the turn takes a onto b, and the zero quaternion's matrix is the identity.
    const Tavik_Vector_3 a = Tavik_Vector_3(0.3f, -0.8f, 0.52f).Normalised();
    const Tavik_Vector_3 b = Tavik_Vector_3(-0.6f, 0.1f, 0.79f).Normalised();
    Tavik_Quat turn;
    RotationFromAToB(a, b, turn);
    ExpectNear(turn.ToMatrix() * a, b, "a turned onto b", 1e-5f);
    // This is what makes the zero answer usable: converted to a matrix it turns nothing, so a
    // caller that meets opposite vectors keeps the orientation it had instead of collapsing it.
    ExpectNear(Tavik_Quat(0.0f, 0.0f, 0.0f, 0.0f).ToMatrix(), Tavik_Matrix_3x3(), "zero quaternion");
}

// ---- Transfers -------------------------------------------------------------------------------------------

class RagdollTransferTest : public RagdollSkeletonTest {
protected:
    // The world pose of the layout's tween frames as a write-back leaves it: position and orientation per bone.
    static void ExpectTweensAt(const Tavik_Animation& instance, const std::vector<Tavik_Vector_3>& positions,
                               const std::vector<Tavik_Matrix_3x3>& orientations, const std::string& what) {
        const Tavik_Hierarchy_Tween& tween = instance.GetTweenStore();
        // The positions decide how many bones are compared, so the orientations must be at least
        // as long and the tween store must hold that many frames.
        for (size_t bone = 0; bone < positions.size(); ++bone) {
            const std::string label = what + ", bone " + std::to_string(bone);
            ExpectNear(tween.m_pxOutputFrames[bone].m_xPos, positions[bone], label);
            ExpectNear(tween.m_pxOutputFrames[bone].m_xOri.ToMatrix(), orientations[bone], label);
        }
    }

    // A place away from the origin and a facing that is not the identity make a missing or doubled
    // world transform show up in the compared positions.
    const Tavik_Vector_3 m_xPlace{3.0f, -0.5f, -7.0f};
    const Tavik_Matrix_3x3 m_xFacing = Turned(0.0f, 1.0f, 0.0f, 35.0f);
};

TEST_F(RagdollTransferTest, MadeAtRestFromAnUnposedInstance) {
    Tavik_Animation& human = MakeHuman();
    // The instance must hold no pose at this point, otherwise the check after the initialisation
    // would not prove that the ragdoll posed it.
    ASSERT_FALSE(human.GetTweenStore().HoldsPose());
    const Tavik_Physics_Ragdoll_Description& description = HumanDescription();

    Tavik_Physics_Ragdoll ragdoll;
    ASSERT_TRUE(ragdoll.InitialiseFromDescription(description, &human, m_xPlace, m_xFacing, false));

    // The instance was posed (at rest, no clip playing) where the ragdoll was asked for.
    EXPECT_TRUE(human.GetTweenStore().HoldsPose());
    const std::vector<Tavik_Vector_3> world = WorldPositions(HumanLayout(), m_xPlace, m_xFacing);
    ASSERT_EQ(ragdoll.GetNodeCount(), 17u);
    for (uint32_t node = 0; node < 17; ++node) {
        // Nodes and bones are numbered separately, and kHumanRagdollAnimNodes leads from a node to
        // its bone in the 23-bone layout.
        const Tavik_Physics_Ragdoll_Node& target = ragdoll.GetNode(node);
        const std::string label = "node " + std::to_string(node);
        ExpectNear(target.GetPosition(), world[kHumanRagdollAnimNodes[node]], label);
        // With no motion carried, the previous position is an exact copy of the current one, so
        // the comparison has no tolerance.
        EXPECT_EQ(target.GetPrevPosition(), target.GetPosition()) << label << " starts at rest";
        EXPECT_EQ(target.GetVelocity(), Tavik_Vector_3()) << label;
    }
    // Rest lengths: distances in the pose; the rest offsets: the skin's parent-relative offsets.
    ASSERT_EQ(ragdoll.GetRestLengthCount(), 26u);
    // Rest lengths are stored in the order of the description's distance constraints, so these
    // indices change if that table is reordered.
    EXPECT_NEAR(ragdoll.GetRestLength(0), 0.2f, 1e-5f);   // pelvis to spine
    EXPECT_NEAR(ragdoll.GetRestLength(16), 0.24f, 1e-5f); // hip to hip
    EXPECT_NEAR(ragdoll.GetRestLength(23), 0.4f, 1e-5f);  // shoulder to shoulder
    const std::vector<Tavik_Hierarchy_Bone_RestFrame> rest = RestFrames(HumanLayout());
    // Node 0, the pelvis on bone 0, is left out of the comparison of parent-relative offsets.
    for (uint32_t node = 1; node < 17; ++node) {
        ExpectNear(ragdoll.GetRestPose(node).m_xRestOffset, rest[kHumanRagdollAnimNodes[node]].m_xPos,
                   "rest offset of node " + std::to_string(node));
    }
    // The getters return the very addresses passed in, not copies, so the description and the
    // instance have to outlive the ragdoll.
    EXPECT_EQ(ragdoll.GetDescription(), &description);
    EXPECT_EQ(ragdoll.GetAnimation(), &human);
    EXPECT_FLOAT_EQ(ragdoll.GetDamping(), 0.98f);
}

TEST_F(RagdollTransferTest, HeldPoseIsTakenAndTakeMotionCarriesTheDifferenceToTheNextPose) {
    // The left arm raised: the pose the instance holds, not yet evaluated this frame.
    Layout raised = HumanLayout();
    // World y grows downwards, so the more negative values lift bones 9 and 10.
    raised[9].position = {-0.3f, -1.75f, 0.0f};
    raised[10].position = {-0.4f, -1.95f, 0.0f};
    const std::vector<Tavik_Vector_3> raisedWorld = WorldPositions(raised, m_xPlace, m_xFacing);
    const std::vector<Tavik_Vector_3> restWorld = WorldPositions(HumanLayout(), m_xPlace, m_xFacing);

    struct Row {
        const char* name;
        bool takeMotion;
    };
    // Both rows start from a fresh instance holding the raised pose. The flag decides whether a
    // second pose is evaluated, and with no clip playing that one is the rest pose.
    for (const Row& row : {Row{"still", false}, Row{"moving", true}}) {
        Tavik_Animation& human = MakeHuman();
        Pose(human, RestFrames(raised));
        Tavik_Physics_Ragdoll ragdoll;
        ASSERT_TRUE(ragdoll.InitialiseFromDescription(HumanDescription(), &human, m_xPlace, m_xFacing, row.takeMotion));
        for (uint32_t node = 0; node < 17; ++node) {
            const uint8_t bone = kHumanRagdollAnimNodes[node];
            const std::string label = std::string(row.name) + ", node " + std::to_string(node);
            // The nodes stand in the held pose in both rows. Carried motion alters the previous
            // position, not the current one.
            ExpectNear(ragdoll.GetNode(node).GetPosition(), raisedWorld[bone], label);
            // Carried motion: the second pose (evaluated at rest) minus the first, so the previous position
            // is the first pose mirrored through the second.
            const Tavik_Vector_3 previous =
                row.takeMotion ? raisedWorld[bone] * 2.0f - restWorld[bone] : raisedWorld[bone];
            // Position minus previous equals rest minus raised, the step from the held pose to the
            // next. If a coordinate is 1.0 in the held pose and 1.5 in the next, the previous
            // value is 2 * 1.0 - 1.5 = 0.5, so the node goes on by +0.5.
            ExpectNear(ragdoll.GetNode(node).GetPrevPosition(), previous, label);
        }
        // Rest lengths come from the last pose taken: the forearm (constraint 5, bones 8-9).
        EXPECT_NEAR(ragdoll.GetRestLength(5), row.takeMotion ? 0.25f : raisedWorld[8].DistanceTo(raisedWorld[9]), 1e-5f)
            << row.name;
    }
}

TEST_F(RagdollTransferTest, RefusesWhatTheWorkspaceOrTheTweensCannotHold) {
    // The rows keep the address of this description, so it has to live as long as they do. It
    // needs three bones, which is why the chain of 2 is refused.
    ChainDescription chain(3);
    struct Row {
        const char* name;
        Layout layout;
        const Tavik_Physics_Ragdoll_Description* description;
        int32_t tweenBones;  // -1: as sized by the instance
        bool dropSkin;
        bool accepted;
    };
    // The bone count is tried on both sides of each limit: 80 fills the workspace and 81 exceeds
    // it, while the human description needs 23 bones, so 22 are too few and 30 are fine. Twelve
    // tweens cannot hold 23 bones.
    const Row rows[] = {
        {"chain of 80", ChainLayout(80), &chain.Get(), -1, false, true},
        {"chain of 81", ChainLayout(81), &chain.Get(), -1, false, false},
        {"no skin", HumanLayout(), &HumanDescription(), -1, true, false},
        {"no tween store", HumanLayout(), &HumanDescription(), 0, false, false},
        {"fewer tweens than bones", HumanLayout(), &HumanDescription(), 12, false, false},
        {"human of 22 bones", HumanLayout(22), &HumanDescription(), -1, false, false},
        {"human of 30 bones", HumanLayout(30), &HumanDescription(), -1, false, true},
        {"chain too short for its description", ChainLayout(2), &chain.Get(), -1, false, false},
    };
    int index = 0;
    for (const Row& row : rows) {
        Tavik_Animation& instance = MakeInstance("refusal_" + std::to_string(index++), row.layout);
        if (row.dropSkin) {
            instance.SetSkin(0u);
        }
        // Zero removes the store entirely, a positive number resizes it, and -1 leaves it as the
        // instance made it.
        if (row.tweenBones == 0) {
            instance.GetTweenStore().DeleteTweenStore();
        } else if (row.tweenBones > 0) {
            instance.GetTweenStore().SetNumberOfBones(uint32_t(row.tweenBones));
        }
        // Read after the skin and tween changes above, as those may alter the header themselves.
        const uint32_t headerBefore = instance.GetTweenStore().m_uHeader;

        Tavik_Physics_Ragdoll ragdoll;
        // Motion is requested, so an accepted row also goes through the second pose.
        EXPECT_EQ(ragdoll.InitialiseFromDescription(*row.description, &instance, m_xPlace, m_xFacing, true), row.accepted)
            << row.name;
        if (!row.accepted) {
            // A refused ragdoll stays empty. The unchanged header shows that the checks come
            // before the posing, so a refusal leaves the instance as it was.
            EXPECT_EQ(ragdoll.GetNodeCount(), 0u) << row.name;
            EXPECT_EQ(ragdoll.GetAnimation(), nullptr) << row.name;
            EXPECT_EQ(instance.GetTweenStore().m_uHeader, headerBefore) << row.name << ": the instance was not posed";
        }
    }
    Tavik_Physics_Ragdoll ragdoll;
    EXPECT_FALSE(ragdoll.InitialiseFromDescription(HumanDescription(), nullptr, m_xPlace, m_xFacing, false));
}

TEST_F(RagdollTransferTest, FramesFollowTheNodesDownEachLimb) {
    Tavik_Animation& human = MakeHuman();
    Tavik_Physics_Ragdoll ragdoll;
    ASSERT_TRUE(ragdoll.InitialiseFromDescription(HumanDescription(), &human, m_xPlace, m_xFacing, false));
    const std::vector<Tavik_Matrix_3x3> restOrientations = WorldOrientations(HumanLayout(), m_xFacing);

    // At rest every node's frame is its bone's own orientation (its rest rotation under its parent).
    ragdoll.CheckAnimationData();
    // Expected frames are looked up by bone and the ragdoll's by node. Node 0 is left out, as the
    // comparison covers nodes that hang from another.
    for (uint32_t node = 1; node < 17; ++node) {
        ExpectNear(ragdoll.GetRestPose(node).m_xFrame, restOrientations[kHumanRagdollAnimNodes[node]],
                   "rest frame of node " + std::to_string(node));
    }

    // Swing the left foot's node forwards: the shin (node 12, bone 18) turns to point at it, and the foot's
    // frame (node 13, bone 19) turns with the shin, while the thigh's stays.
    Tavik_Physics_Ragdoll_Node& shin = ragdoll.GetNode(12);
    Tavik_Physics_Ragdoll_Node& foot = ragdoll.GetNode(13);
    // Taken before the foot is moved, because the turn is measured from the rest direction to the
    // new one.
    const Tavik_Vector_3 restDirection = (foot.GetPosition() - shin.GetPosition()).Normalised();
    // GetPosition returns a reference, so this moves the node itself. The offset is 0.4 along the
    // body's own forward axis, turned into the world by the facing.
    foot.GetPosition() = shin.GetPosition() + m_xFacing * Tavik_Vector_3(0.0f, 0.0f, 0.4f);
    const Tavik_Vector_3 newDirection = (foot.GetPosition() - shin.GetPosition()).Normalised();
    Tavik_Quat turn;
    RotationFromAToB(restDirection, newDirection, turn);

    // Moving a node does not update the stored frames; they are worked out again from the node
    // positions here.
    ragdoll.CheckAnimationData();
    // The turn stands on the left because it is a world-space rotation added after the rest
    // orientation. A node's frame comes from its parent bone, so the foot's frame shows the shin's
    // turn while the shin's own frame still follows the unmoved thigh.
    ExpectNear(ragdoll.GetRestPose(13).m_xFrame, turn.ToMatrix() * restOrientations[19], "foot frame after the swing");
    ExpectNear(ragdoll.GetRestPose(12).m_xFrame, restOrientations[18], "shin frame hangs from the thigh");
    ExpectNear(ragdoll.GetRestPose(11).m_xFrame, restOrientations[17], "thigh frame");
}

TEST_F(RagdollTransferTest, WriteBackPutsEveryBoneInWorldSpace) {
    Tavik_Animation& human = MakeHuman();
    Tavik_Physics_Ragdoll ragdoll;
    ASSERT_TRUE(ragdoll.InitialiseFromDescription(HumanDescription(), &human, m_xPlace, m_xFacing, false));
    // Cleared so that the write-back itself has to set it.
    Tavik_Hierarchy_System::s_bBonesInWorldspace = false;
    Tavik_Timers::s_uFrameNumber = 5003;

    // Unmoved, the write-back gives back the pose the ragdoll was made from, bones without nodes included.
    ragdoll.UpdateAnimation();
    const Tavik_Hierarchy_Tween& tween = human.GetTweenStore();
    // Both bits must be set, which is why the mask is compared with itself and not merely tested
    // for non-zero.
    EXPECT_EQ(tween.m_uHeader & 0xC000u, 0xC000u);
    EXPECT_EQ(human.GetLastBonesUpdateFrameStamp(), 5003u);
    EXPECT_TRUE(Tavik_Hierarchy_System::s_bBonesInWorldspace);
    ExpectTweensAt(human, WorldPositions(HumanLayout(), m_xPlace, m_xFacing), WorldOrientations(HumanLayout(), m_xFacing),
                   "unmoved");

    // The whole body laid down a quarter turn about z around the pelvis: every bone follows, including the
    // collar bones and fingers that carry no node.
    const Tavik_Matrix_3x3 laid = Turned(0.0f, 0.0f, 1.0f, 90.0f) * m_xFacing;
    const Tavik_Vector_3 pelvis = ragdoll.GetNode(0).GetPosition();
    for (uint32_t node = 0; node < 17; ++node) {
        // A reference, so the assignment moves the node. The pelvis lies at the centre of the turn
        // and maps onto itself.
        Tavik_Vector_3& position = ragdoll.GetNode(node).GetPosition();
        position = pelvis + Turned(0.0f, 0.0f, 1.0f, 90.0f) * (position - pelvis);
    }
    ragdoll.UpdateAnimation();
    // The layout places its bones relative to the body's origin, but the turn was made about the
    // pelvis. Subtracting the turned offset of bone 0 gives the origin that puts the pelvis back
    // where it was, and the expected pose can then be built from the plain layout.
    const Tavik_Vector_3 laidPlace = pelvis - laid * HumanLayout()[0].position;
    ExpectTweensAt(human, WorldPositions(HumanLayout(), laidPlace, laid), WorldOrientations(HumanLayout(), laid), "laid");
}

TEST_F(RagdollTransferTest, SlaveBonesCopyTheirMastersOrientation) {
    // The human layout with the right collar bone (12) copying the left forearm (9).
    const Tavik_Physics_Ragdoll_Description& human = HumanDescription();
    // Bone 12 has no node in the human description, so it is free to be a slave; bone 9 is the
    // bone of node 6.
    static const SlaveOriNode slaves[] = {{12, 9}};
    // Everything but the slave table is borrowed from the human description, so a difference in
    // the result comes from the slave alone.
    const Tavik_Physics_Ragdoll_Description description(human.m_uNumAnimNodes, human.m_uNumNodes, human.m_pxNodes,
                                                        human.m_uNumLinearConstraints, human.m_pxLinearConstraints,
                                                        human.m_uNumAngularConstraints, human.m_pxAngularConstraints,
                                                        human.m_xAxisA, human.m_xAxisB, 1, slaves);
    ASSERT_TRUE(description.IsUsable());
    Tavik_Animation& instance = MakeHuman();
    Tavik_Physics_Ragdoll ragdoll;
    ASSERT_TRUE(ragdoll.InitialiseFromDescription(description, &instance, m_xPlace, m_xFacing, false));

    // Bend the left elbow so the forearm points down.
    Tavik_Physics_Ragdoll_Node& forearm = ragdoll.GetNode(6);
    // The body's y axis points down and the facing turns about y, so the next node along the arm
    // ends up straight below the forearm's.
    ragdoll.GetNode(7).GetPosition() = forearm.GetPosition() + m_xFacing * Tavik_Vector_3(0.0f, 0.25f, 0.0f);
    ragdoll.UpdateAnimation();

    const Tavik_Hierarchy_Tween& tween = instance.GetTweenStore();
    const Tavik_Matrix_3x3 forearmOrientation = tween.m_pxOutputFrames[9].m_xOri.ToMatrix();
    ExpectNear(tween.m_pxOutputFrames[12].m_xOri.ToMatrix(), forearmOrientation, "slave copies master");
    // Guards the comparison above: had the forearm kept its rest orientation, master and slave
    // might agree without a copy having been made.
    EXPECT_GT(std::fabs(forearmOrientation.m[1][1] - WorldOrientations(HumanLayout(), m_xFacing)[9].m[1][1]), 0.5f)
        << "the forearm did turn";
    // The right upper arm (node 8, bone 13) hangs from the slave, so its frame turns with the copied orientation.
    ragdoll.CheckAnimationData();
    const Tavik_Hierarchy_Bone_RestFrame restUpperArm = RestFrames(HumanLayout())[13];
    // The rest rotation is relative to the parent bone, so it is multiplied from the right onto
    // the orientation the slave has just copied.
    ExpectNear(ragdoll.GetRestPose(8).m_xFrame, forearmOrientation * restUpperArm.m_xOri.ToMatrix(),
               "frame under the slave");
}

TEST_F(RagdollTransferTest, WriteBackStopsAtTheSmallestOfTweensBonesAndWorkspace) {
    Tavik_Animation& human = MakeHuman();
    Tavik_Physics_Ragdoll ragdoll;
    ASSERT_TRUE(ragdoll.InitialiseFromDescription(HumanDescription(), &human, m_xPlace, m_xFacing, false));
    // A position far from the body's pose marks a frame as not written, so a plain comparison
    // shows which frames the write-back reached.
    const Tavik_Hierarchy_Bone_RestFrame untouched{{99.0f, 98.0f, 97.0f}, {}};

    // A tween store larger than the skin: the frames past the skin's bones keep what they held.
    human.GetTweenStore().SetNumberOfBones(40);
    // The marks are set after the resize, so they are in the store the write-back will use.
    for (uint32_t bone = 0; bone < 40; ++bone) {
        human.GetTweenStore().m_pxOutputFrames[bone] = untouched;
    }
    ragdoll.UpdateAnimation();
    // Bone 22 is the skin's last and must change; 23 is the first frame beyond the skin and 39 the
    // last of the store, and both must keep the mark.
    EXPECT_NE(human.GetTweenStore().m_pxOutputFrames[22].m_xPos, untouched.m_xPos);
    EXPECT_EQ(human.GetTweenStore().m_pxOutputFrames[23].m_xPos, untouched.m_xPos);
    EXPECT_EQ(human.GetTweenStore().m_pxOutputFrames[39].m_xPos, untouched.m_xPos);

    // A smaller one: only its own frames are written.
    human.GetTweenStore().SetNumberOfBones(10);
    for (uint32_t bone = 0; bone < 10; ++bone) {
        human.GetTweenStore().m_pxOutputFrames[bone] = untouched;
    }
    ragdoll.UpdateAnimation();
    // Frame 9 is the last of the ten, so the write-back fills the smaller store to its end
    // although the skin has 23 bones.
    EXPECT_NE(human.GetTweenStore().m_pxOutputFrames[9].m_xPos, untouched.m_xPos);

    // A skin swapped for one beyond the workspace: nothing is written.
    ASSERT_NE(AddSkin("too_many_bones", ChainLayout(81)), nullptr);
    human.SetSkin("too_many_bones");
    // Confirms that the swap took effect; with the old skin still in place, the checks below would
    // be about the wrong bone count.
    ASSERT_EQ(human.GetSkin()->m_iNumBones, 81);
    // The store's size is asked for rather than assumed to be 10, since the skin was swapped in
    // between.
    for (uint32_t bone = 0; bone < human.GetTweenStore().GetNumberOfBones(); ++bone) {
        human.GetTweenStore().m_pxOutputFrames[bone] = untouched;
    }
    // Earlier write-backs have set these bits. Clearing them first lets the final check show that
    // a refused write-back leaves the header alone too.
    human.GetTweenStore().m_uHeader &= ~0xC000u;
    ragdoll.UpdateAnimation();
    EXPECT_EQ(human.GetTweenStore().m_pxOutputFrames[0].m_xPos, untouched.m_xPos);
    EXPECT_EQ(human.GetTweenStore().m_uHeader & 0xC000u, 0u);
}

TEST_F(RagdollTransferTest, AsleepWriteBackOnlyRenewsTheBonesStamp) {
    Tavik_Animation& human = MakeHuman();
    Tavik_Physics_Ragdoll ragdoll;
    ASSERT_TRUE(ragdoll.InitialiseFromDescription(HumanDescription(), &human, m_xPlace, m_xFacing, false));
    ragdoll.Sleep();
    ASSERT_TRUE(ragdoll.IsAsleep());
    const Tavik_Hierarchy_Tween& tween = human.GetTweenStore();
    // A copy by value, since the tween reference shows the live store and would otherwise be
    // compared with itself. It needs a store of at least 23 frames.
    const std::vector<Tavik_Hierarchy_Bone_RestFrame> before(tween.m_pxOutputFrames, tween.m_pxOutputFrames + 23);

    // The node is moved by a full unit after falling asleep, so a write-back that still read the
    // nodes would change the frames compared below.
    ragdoll.GetNode(7).GetPosition() += Tavik_Vector_3(0.0f, -1.0f, 0.0f);
    Tavik_Timers::s_uFrameNumber = 5010;
    ragdoll.UpdateAnimation();
    // The stamp moves on although no bone does, which marks the frames already held as current for
    // this frame.
    EXPECT_EQ(human.GetLastBonesUpdateFrameStamp(), 5010u);
    for (uint32_t bone = 0; bone < 23; ++bone) {
        EXPECT_EQ(tween.m_pxOutputFrames[bone].m_xPos, before[bone].m_xPos) << "bone " << bone;
        EXPECT_EQ(tween.m_pxOutputFrames[bone].m_xOri, before[bone].m_xOri) << "bone " << bone;
    }
}

// After a write-back the tweens hold world-space bones; a new ragdoll made from them stands where the old one
// lay, not offset a second time by the position it is given.
TEST_F(RagdollTransferTest, NewRagdollFromWrittenBackBonesStandsWhereTheyAre) {
    Tavik_Animation& human = MakeHuman();
    Tavik_Physics_Ragdoll first;
    ASSERT_TRUE(first.InitialiseFromDescription(HumanDescription(), &human, m_xPlace, m_xFacing, false));
    // Moves one node off the rest pose. Otherwise a second ragdoll built from the rest pose at the
    // same place would match as well, and the written-back bones would not be shown to be its
    // source.
    first.GetNode(10).GetPosition() += Tavik_Vector_3(0.0f, 0.0f, 0.1f);
    first.UpdateAnimation();
    ASSERT_TRUE(human.GetTweenStore().BonesInWorldSpace());

    Tavik_Physics_Ragdoll second;
    // The same place and facing are passed again. The bones already contain both, so applying them
    // once more would shift and turn each node away from the first ragdoll's.
    ASSERT_TRUE(second.InitialiseFromDescription(HumanDescription(), &human, m_xPlace, m_xFacing, false));
    for (uint32_t node = 0; node < 17; ++node) {
        ExpectNear(second.GetNode(node).GetPosition(), first.GetNode(node).GetPosition(), "node " + std::to_string(node));
    }
}

}  // namespace Tavik_Physics_Ragdoll_Description_test_scope
}  // namespace
