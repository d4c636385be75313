// The game's ragdoll shapes: the three descriptions' tables, which skins may become ragdolls, the
// description chosen for a skin, and a ragdoll made from a human description on a skeleton numbered for it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/animation/Tavik_Animation.h"
#include "engine/animation/Tavik_Hierarchy_Skin.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/physics/Tavik_Physics_Ragdoll.h"
#include "game/actors/KX_Ragdoll.h"
#include "game/core/KX_NameIDs.h"
#include "tests/engine/physics/RagdollTestSupport.h"

namespace {
namespace KX_Ragdoll_test_scope {

using Description = Tavik_Physics_Ragdoll_Description;

// Ragdoll node pairs held at their distance, in order, and the swing-limited joints (parent, child) with
// their limits, shared by all three descriptions.
constexpr int kLinearNodePairs[26][2] = {
    {0, 1},  {1, 2},  {2, 3},   {3, 4},   {3, 5},  {5, 6},   {6, 7},   {3, 8},   {8, 9},  {9, 10}, {0, 11}, {11, 12}, {12, 13},
    {0, 14}, {14, 15}, {15, 16}, {11, 14}, {11, 1}, {14, 1}, {11, 5}, {14, 8}, {11, 8}, {14, 5}, {5, 8},  {5, 2},   {8, 2},
};
// Parent and child are ragdoll node numbers, not bones; the test maps them through each skeleton's
// bone list. Equal limits, such as 0 and 0, leave no swing about that axis.
struct Joint {
    int parent;
    int child;
    float minY;
    float maxY;
    float minZ;
    float maxZ;
};
// The two arms and the two legs mirror each other in z: joint 6 to 7 allows 0 to 0.38268 and joint
// 9 to 10 allows -0.38268 to 0. A changed limit on one side normally needs its opposite on the
// other.
constexpr Joint kJoints[11] = {
    {3, 4, -0.21644f, 0.21644f, -0.21644f, 0.21644f},   {1, 2, -0.21644f, 0.21644f, -0.21644f, 0.21644f},
    {2, 3, -0.21644f, 0.21644f, -0.21644f, 0.21644f},   {5, 6, -0.64279f, 0.64279f, -0.38268f, 0.38268f},
    {6, 7, 0.0f, 0.0f, 0.0f, 0.38268f},                 {8, 9, -0.64279f, 0.64279f, -0.38268f, 0.38268f},
    {9, 10, 0.0f, 0.0f, -0.38268f, 0.0f},               {11, 12, -0.70711f, 0.5f, 0.0f, 0.13053f},
    {12, 13, 0.04362f, 0.92388f, 0.0f, 0.0f},           {14, 15, -0.70711f, 0.5f, -0.13053f, 0.0f},
    {15, 16, 0.04362f, 0.92388f, 0.0f, 0.0f},
};
// Gives the next node along each chain, indexed by node. -1 marks the ends of the chains and node
// 0, where several chains meet.
constexpr int kChildNode[17] = {-1, 2, 3, 4, -1, 6, 7, -1, 9, 10, -1, 12, 13, -1, 15, 16, -1};

// Holds what differs between the skeletons. Links, joints and child nodes are shared, so the bone
// list is enough to work out the rest of a description.
struct Expected {
    const char* name;
    const Description* description;
    unsigned int animNodes;
    std::vector<int> nodeBones;  // the bone of each of the 17 nodes
    unsigned int slaves;
};

// The same node lands on different bones: node 12 is bone 18 on the human and bone 20 on the other
// two.
std::vector<Expected> ExpectedDescriptions() {
    return {
        {"DefaultHuman", &KX_Ragdoll::g_xRagdollDesc_DefaultHuman, 23,
         {0, 3, 4, 5, 6, 8, 9, 10, 13, 14, 15, 17, 18, 19, 20, 21, 22}, 0},
        {"Tolvo", &KX_Ragdoll::g_xRagdollDesc_Tolvo, 36, {0, 3, 4, 5, 6, 8, 9, 10, 14, 15, 16, 19, 20, 21, 24, 25, 26}, 2},
        {"DuzarerRider", &KX_Ragdoll::g_xRagdollDesc_DuzarerRider, 27,
         {0, 3, 4, 5, 6, 8, 9, 10, 14, 15, 16, 19, 20, 21, 22, 23, 24}, 0},
    };
}

TEST(KXRagdollDescriptions, TablesHoldTheSharedLayoutOnEachSkeleton) {
    for (const Expected& expected : ExpectedDescriptions()) {
        const Description& description = *expected.description;
        SCOPED_TRACE(expected.name);
        EXPECT_TRUE(description.IsUsable());
        // The counts are asserted because the loops below index the tables up to them; a shorter
        // table would be read past its end.
        ASSERT_EQ(description.m_uNumAnimNodes, expected.animNodes);
        ASSERT_EQ(description.m_uNumNodes, 17u);
        ASSERT_EQ(description.m_uNumLinearConstraints, 26u);
        ASSERT_EQ(description.m_uNumAngularConstraints, 11u);
        EXPECT_EQ(description.m_uNumSlaves, expected.slaves);

        const std::vector<int>& bones = expected.nodeBones;
        for (int node = 0; node < 17; ++node) {
            const Tavik_Physics_Ragdoll_Description_RagdollNode& entry = description.m_pxNodes[node];
            EXPECT_EQ(entry.m_uAnimNode, bones[node]) << "node " << node;
            // On the human, node 11 has child node 12 and so stores bone 18. A node without a
            // child stores 0, which is also the number of the root bone, so 0 here means none.
            EXPECT_EQ(entry.m_uChildAnimNode, kChildNode[node] < 0 ? 0 : bones[kChildNode[node]]) << "node " << node;
            // Nodes 12 and 15 are the middle joints of the two legs, the knees, and are the only
            // ones flagged.
            EXPECT_EQ(entry.m_uFlags, (node == 12 || node == 15) ? 1 : 0) << "node " << node;
            // Checks the reverse direction: the bone stored for a node has to lead back to that
            // same node.
            EXPECT_EQ(description.GetRagdollNodeFromAnimationNode(bones[node]), node) << "node " << node;
        }
        for (int link = 0; link < 26; ++link) {
            // Link 0 joins nodes 0 and 1, stored as bones 0 and 3 on all three skeletons, because
            // the tables name bones and not nodes.
            EXPECT_EQ(description.m_pxLinearConstraints[link].m_uAnimNodeA, bones[kLinearNodePairs[link][0]]) << "link " << link;
            EXPECT_EQ(description.m_pxLinearConstraints[link].m_uAnimNodeB, bones[kLinearNodePairs[link][1]]) << "link " << link;
        }
        for (int joint = 0; joint < 11; ++joint) {
            const Tavik_Physics_Ragdoll_Description_AngularConstraint& entry = description.m_pxAngularConstraints[joint];
            const Joint& want = kJoints[joint];
            EXPECT_EQ(entry.m_uParentAnimNode, bones[want.parent]) << "joint " << joint;
            EXPECT_EQ(entry.m_uChildAnimNode, bones[want.child]) << "joint " << joint;
            EXPECT_NEAR(entry.m_fMinY, want.minY, 1e-5f) << "joint " << joint;
            EXPECT_NEAR(entry.m_fMaxY, want.maxY, 1e-5f) << "joint " << joint;
            EXPECT_NEAR(entry.m_fMinZ, want.minZ, 1e-5f) << "joint " << joint;
            EXPECT_NEAR(entry.m_fMaxZ, want.maxZ, 1e-5f) << "joint " << joint;
        }
        // Axis A from node 11 to node 14 (hip to hip), B from node 3 to node 0 (neck to pelvis).
        EXPECT_EQ(description.m_xAxisA.m_uFromAnimNode, bones[11]);
        EXPECT_EQ(description.m_xAxisA.m_uToAnimNode, bones[14]);
        // Written as plain numbers since node 3 is bone 5 and node 0 is bone 0 in all three lists.
        EXPECT_EQ(description.m_xAxisB.m_uFromAnimNode, 5);
        EXPECT_EQ(description.m_xAxisB.m_uToAnimNode, 0);
        // Bones count from 0, so the bone count itself is the first number outside the table and
        // must give -1.
        EXPECT_EQ(description.GetRagdollNodeFromAnimationNode(expected.animNodes), -1);
    }
}

TEST(KXRagdollDescriptions, LookUpsByBone) {
    struct Row {
        const char* name;
        const Description* description;
        unsigned int bone;
        // -1 when the bone has no ragdoll node of its own.
        int node;
        // The bone whose orientation this one copies, or -1 if it is not a slave. Tolvo bone 12
        // follows bone 9, while bone 9 itself follows none.
        int master;
    };
    // Each skeleton is also asked for a bone just past its table, which must answer -1 for both
    // lookups instead of reading beyond the array.
    const Row rows[] = {
        {"human knee", &KX_Ragdoll::g_xRagdollDesc_DefaultHuman, 18, 12, -1},
        {"human bone without node", &KX_Ragdoll::g_xRagdollDesc_DefaultHuman, 12, -1, -1},
        {"human past the table", &KX_Ragdoll::g_xRagdollDesc_DefaultHuman, 23, -1, -1},
        {"Tolvo slave 12", &KX_Ragdoll::g_xRagdollDesc_Tolvo, 12, -1, 9},
        {"Tolvo slave 18", &KX_Ragdoll::g_xRagdollDesc_Tolvo, 18, -1, 15},
        {"Tolvo master 9", &KX_Ragdoll::g_xRagdollDesc_Tolvo, 9, 6, -1},
        {"Tolvo last bone", &KX_Ragdoll::g_xRagdollDesc_Tolvo, 35, -1, -1},
        {"Tolvo past the table", &KX_Ragdoll::g_xRagdollDesc_Tolvo, 36, -1, -1},
        {"rider foot", &KX_Ragdoll::g_xRagdollDesc_DuzarerRider, 24, 16, -1},
        {"rider past the table", &KX_Ragdoll::g_xRagdollDesc_DuzarerRider, 27, -1, -1},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(row.description->GetRagdollNodeFromAnimationNode(row.bone), row.node) << row.name;
        EXPECT_EQ(row.description->GetMasterOrientationAnimNode(row.bone), row.master) << row.name;
    }
    EXPECT_EQ(KX_Ragdoll::g_xRagdollDesc_DefaultHuman.GetRequiredBoneCount(), 23u);
    // The required count is the highest bone used plus one, not the table's size: Tolvo's last
    // node is on bone 26, giving 27 although its table covers 36 bones. For the rider it is 24 + 1
    // = 25 out of 27.
    EXPECT_EQ(KX_Ragdoll::g_xRagdollDesc_Tolvo.GetRequiredBoneCount(), 27u);
    EXPECT_EQ(KX_Ragdoll::g_xRagdollDesc_DuzarerRider.GetRequiredBoneCount(), 25u);
}

TEST(KXRagdollSkins, SupportedListIsTheDataSkinsThenThePlayerSkinsInOrder) {
    // Eighteen ids are given as numbers and three as hashed names, which makes the 21 in the list.
    const uint32_t supported[21] = {0x0033AFC3, 0x24725446, 0xBC234B98, 0x6A8B70EB, 0x5BACCE4C, 0x69D43190,
                                    0x5F9B29BE, 0xE6AF521A, 0x4EC6F292, 0x013A387B, 0x2604CA93, 0x9ABB9DDC,
                                    0x91165A4F, 0x25F6D0A2, 0xCF2BDF2C, 0x09F47A99, 0x172C23CA, 0x208DB78B,
                                    Tavik_GetHashID("tolvo_skirmer"), Tavik_GetHashID("GI_Dodeza"),
                                    Tavik_GetHashID("GI_Dazidi")};
    // Asserted first, as the loop indexes the game's array up to 21.
    ASSERT_EQ(KX_Ragdoll::NUM_SUPPORTED_SKINS, 21u);
    for (unsigned int index = 0; index < 21; ++index) {
        // Comparing by index fixes the order as well as the contents, so a new skin inserted in
        // the middle fails here.
        EXPECT_EQ(KX_Ragdoll::g_auSupportedHashIDs[index], supported[index]) << index;
        EXPECT_TRUE(KX_Ragdoll::DoesSkinSupportRagdoll(supported[index])) << std::hex << supported[index];
    }
    // Every skin a player character wears falls as a ragdoll; the hash of "GI_Zoru"'s text is no skin.
    for (const uint32_t player : {Tavik_GetHashID("tolvo_skirmer"), KX_NameID::kGIZoru, Tavik_GetHashID("GI_Dodeza"),
                                  Tavik_GetHashID("GI_Dazidi")}) {
        // GI_Zoru is accepted by its KX_NameID and refused by the hash of its text, so callers
        // must pass the id used in the data.
        EXPECT_TRUE(KX_Ragdoll::DoesSkinSupportRagdoll(player)) << std::hex << player;
    }
    // 0x0033AFC2 is one below the first supported id, so a match has to be exact.
    for (const uint32_t other : {0u, 0x12345678u, 0xFFFFFFFFu, 0x0033AFC2u, Tavik_GetHashID("GI_Zoru")}) {
        EXPECT_FALSE(KX_Ragdoll::DoesSkinSupportRagdoll(other)) << std::hex << other;
    }
}

TEST(KXRagdollSkins, DescriptionChosenBySkinHashFallsBackToTheHuman) {
    struct Row {
        uint32_t hash;
        const Description* expected;
    };
    // The row 0x12345678 is not a supported skin and still gets the human description, so the
    // choice does not check support; callers have to ask DoesSkinSupportRagdoll separately.
    const Row rows[] = {
        {0xE6AF521A, &KX_Ragdoll::g_xRagdollDesc_Tolvo},        {0x013A387B, &KX_Ragdoll::g_xRagdollDesc_Tolvo},
        {0x9ABB9DDC, &KX_Ragdoll::g_xRagdollDesc_Tolvo},        {0x91165A4F, &KX_Ragdoll::g_xRagdollDesc_Tolvo},
        {0x2604CA93, &KX_Ragdoll::g_xRagdollDesc_Tolvo},        {0x09F47A99, &KX_Ragdoll::g_xRagdollDesc_Tolvo},
        {0x25F6D0A2, &KX_Ragdoll::g_xRagdollDesc_DuzarerRider}, {0x0033AFC3, &KX_Ragdoll::g_xRagdollDesc_DefaultHuman},
        {0x208DB78B, &KX_Ragdoll::g_xRagdollDesc_DefaultHuman}, {0x12345678, &KX_Ragdoll::g_xRagdollDesc_DefaultHuman},
        // The player characters' own skins take the player's skeleton.
        {Tavik_GetHashID("tolvo_skirmer"), &KX_Ragdoll::g_xRagdollDesc_Tolvo},
        {Tavik_GetHashID("GI_Dodeza"), &KX_Ragdoll::g_xRagdollDesc_Tolvo},
        {Tavik_GetHashID("GI_Dazidi"), &KX_Ragdoll::g_xRagdollDesc_Tolvo},
    };
    Tavik_Animation animation(static_cast<const char*>(nullptr));
    ASSERT_EQ(animation.GetSkin(), nullptr);
    // Addresses are compared because the function returns a reference to one of the global
    // descriptions, not a copy. An animation without a skin and a null animation both fall back to
    // the human.
    EXPECT_EQ(&KX_Ragdoll::GetRagdollDescriptionForAnimation(&animation), &KX_Ragdoll::g_xRagdollDesc_DefaultHuman);
    EXPECT_EQ(&KX_Ragdoll::GetRagdollDescriptionForAnimation(nullptr), &KX_Ragdoll::g_xRagdollDesc_DefaultHuman);

    Tavik_Hierarchy_Skin skin;
    animation.m_pxSkin = &skin;
    for (const Row& row : rows) {
        // One skin object is reused and only its hash changes, so the result can depend on nothing
        // else about the skin.
        skin.m_uNameHash = row.hash;
        EXPECT_EQ(&KX_Ragdoll::GetRagdollDescriptionForAnimation(&animation), row.expected) << std::hex << row.hash;
    }
    // Locals are destroyed in reverse order, so the skin goes before the animation. Clearing the
    // pointer keeps the animation's destructor from seeing a skin that no longer exists.
    animation.m_pxSkin = nullptr;
}

// The human description on a skeleton numbered as it expects; the player's description needs bones a
// 23-bone skeleton does not have and is refused.
class KXRagdollOnSkeleton : public ragdoll_test::RagdollSkeletonTest {};

TEST_F(KXRagdollOnSkeleton, HumanBuildsAndPlayerBodyIsRefusedOnTooFewBones) {
    Tavik_Animation& human = MakeHuman();
    const Tavik_Vector_3 place(0.0f, -2.0f, 4.0f);
    Tavik_Physics_Ragdoll ragdoll;
    // Asserted because the check below reads node 12, which exists only if the ragdoll was built.
    ASSERT_TRUE(ragdoll.InitialiseFromDescription(KX_Ragdoll::g_xRagdollDesc_DefaultHuman, &human, place,
                                                  Tavik_Matrix_3x3(), false));
    const std::vector<Tavik_Vector_3> world = ragdoll_test::WorldPositions(ragdoll_test::HumanLayout(), place);
    // Node 12 of the human is bone 18, so its height must equal that bone's place in the test
    // layout moved to the chosen position.
    EXPECT_NEAR(ragdoll.GetNode(12).GetPosition().y, world[18].y, 1e-5f);

    Tavik_Physics_Ragdoll refused;
    // The Tolvo description needs 27 bones and this skeleton has 23, so bones such as 24 to 26 do
    // not exist and the build has to fail.
    EXPECT_FALSE(refused.InitialiseFromDescription(KX_Ragdoll::g_xRagdollDesc_Tolvo, &human, place, Tavik_Matrix_3x3(),
                                                   false));
    // A refused ragdoll stays empty, with no nodes left from a partial build.
    EXPECT_EQ(refused.GetNodeCount(), 0u);
}

}  // namespace KX_Ragdoll_test_scope
}  // namespace
