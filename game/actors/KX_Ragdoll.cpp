#include "game/actors/KX_Ragdoll.h"

#include <array>

#include "engine/animation/Tavik_Animation.h"
#include "engine/animation/Tavik_Hierarchy_Skin.h"
#include "game/core/KX_NameIDs.h"

namespace {

// The three skeletons share one ragdoll layout (17 nodes, 26 distance and 11 swing constraints) and differ
// only in which bone carries each node, so each description is generated from its bone list.
constexpr unsigned int kNodeCount = 17;
constexpr unsigned int kLinearCount = 26;
constexpr unsigned int kAngularCount = 11;
using NodeBones = std::array<uint8_t, kNodeCount>;

// The node whose bone each node's bone points at; -1 for the ends of limbs, the head and the pelvis.
constexpr int kChildNode[kNodeCount] = {-1, 2, 3, 4, -1, 6, 7, -1, 9, 10, -1, 12, 13, -1, 15, 16, -1};
// The knees' carried motion is halved while the body touches anything, so a fallen body stops sliding.
constexpr uint8_t kNodeFlags[kNodeCount] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                            Tavik_Physics_Ragdoll_Description_RagdollNode::FLAG_HALVE_MOTION_IN_CONTACT,
                                            0, 0,
                                            Tavik_Physics_Ragdoll_Description_RagdollNode::FLAG_HALVE_MOTION_IN_CONTACT,
                                            0};

// Node pairs held at their distance: the spine and head, the arms and legs, then the bracing of the hips,
// shoulders and chest against each other.
constexpr uint8_t kLinearNodes[kLinearCount][2] = {
    {0, 1},   {1, 2},   {2, 3},   {3, 4},  {3, 5},   {5, 6},   {6, 7},  {3, 8},  {8, 9},
    {9, 10},  {0, 11},  {11, 12}, {12, 13}, {0, 14}, {14, 15}, {15, 16}, {11, 14}, {11, 1},
    {14, 1},  {11, 5},  {14, 8},  {11, 8}, {14, 5},  {5, 8},   {5, 2},  {8, 2},
};

// Sines of half the largest swing allowed.
constexpr float kSin2_5 = 0.04361939f;
constexpr float kSin7_5 = 0.13052619f;
constexpr float kSin12_5 = 0.21643961f;
constexpr float kSin22_5 = 0.38268343f;
constexpr float kSin30 = 0.5f;
constexpr float kSin40 = 0.64278761f;
constexpr float kSin45 = 0.70710678f;
constexpr float kSin67_5 = 0.92387953f;

struct JointLimits {
    uint8_t m_uParentNode;
    uint8_t m_uChildNode;
    float m_fMinY;
    float m_fMaxY;
    float m_fMinZ;
    float m_fMaxZ;
};

constexpr JointLimits kJoints[kAngularCount] = {
    {3, 4, -kSin12_5, kSin12_5, -kSin12_5, kSin12_5},  // neck to head
    {1, 2, -kSin12_5, kSin12_5, -kSin12_5, kSin12_5},  // spine
    {2, 3, -kSin12_5, kSin12_5, -kSin12_5, kSin12_5},
    {5, 6, -kSin40, kSin40, -kSin22_5, kSin22_5},      // left shoulder
    {6, 7, 0.0f, 0.0f, 0.0f, kSin22_5},                // left elbow bends one way
    {8, 9, -kSin40, kSin40, -kSin22_5, kSin22_5},      // right shoulder
    {9, 10, 0.0f, 0.0f, -kSin22_5, 0.0f},              // right elbow, mirrored
    {11, 12, -kSin45, kSin30, 0.0f, kSin7_5},          // left hip
    {12, 13, kSin2_5, kSin67_5, 0.0f, 0.0f},           // left knee
    {14, 15, -kSin45, kSin30, -kSin7_5, 0.0f},         // right hip, mirrored
    {15, 16, kSin2_5, kSin67_5, 0.0f, 0.0f},           // right knee
};

// The body's axes: hip to hip, and neck to pelvis.
constexpr uint8_t kAxisANodes[2] = {11, 14};
constexpr uint8_t kAxisBNodes[2] = {3, 0};

constexpr std::array<Tavik_Physics_Ragdoll_Description_RagdollNode, kNodeCount> MakeNodes(const NodeBones& bones) {
    std::array<Tavik_Physics_Ragdoll_Description_RagdollNode, kNodeCount> nodes{};
    for (unsigned int node = 0; node < kNodeCount; ++node) {
        nodes[node] = {bones[node], kChildNode[node] < 0 ? uint8_t(0) : bones[unsigned(kChildNode[node])],
                       kNodeFlags[node]};
    }
    return nodes;
}

constexpr std::array<Tavik_Physics_Ragdoll_Description_LinearConstraint, kLinearCount> MakeLinear(
    const NodeBones& bones) {
    std::array<Tavik_Physics_Ragdoll_Description_LinearConstraint, kLinearCount> links{};
    for (unsigned int link = 0; link < kLinearCount; ++link) {
        links[link] = {bones[kLinearNodes[link][0]], bones[kLinearNodes[link][1]]};
    }
    return links;
}

constexpr std::array<Tavik_Physics_Ragdoll_Description_AngularConstraint, kAngularCount> MakeAngular(
    const NodeBones& bones) {
    std::array<Tavik_Physics_Ragdoll_Description_AngularConstraint, kAngularCount> joints{};
    for (unsigned int joint = 0; joint < kAngularCount; ++joint) {
        const JointLimits& limits = kJoints[joint];
        joints[joint] = {bones[limits.m_uParentNode], bones[limits.m_uChildNode], limits.m_fMinY, limits.m_fMaxY,
                         limits.m_fMinZ, limits.m_fMaxZ};
    }
    return joints;
}

constexpr Tavik_Physics_Ragdoll_Description_RagdollAxis AxisA(const NodeBones& bones) {
    return {bones[kAxisANodes[0]], bones[kAxisANodes[1]]};
}
constexpr Tavik_Physics_Ragdoll_Description_RagdollAxis AxisB(const NodeBones& bones) {
    return {bones[kAxisBNodes[0]], bones[kAxisBNodes[1]]};
}

// ---- The player's body: more bones, two of which copy the orientation of the middle arm bones ----
constexpr unsigned int kTolvoBones = 36;
constexpr NodeBones kTolvoNodeBones = {0, 3, 4, 5, 6, 8, 9, 10, 14, 15, 16, 19, 20, 21, 24, 25, 26};
constexpr auto kTolvoNodes = MakeNodes(kTolvoNodeBones);
constexpr auto kTolvoLinear = MakeLinear(kTolvoNodeBones);
constexpr auto kTolvoAngular = MakeAngular(kTolvoNodeBones);
constexpr Tavik_Physics_Ragdoll_Description_SlaveOriNode kTolvoSlaves[2] = {{12, 9}, {18, 15}};

// ---- Every other human ----
constexpr unsigned int kDefaultHumanBones = 23;
constexpr NodeBones kDefaultHumanNodeBones = {0, 3, 4, 5, 6, 8, 9, 10, 13, 14, 15, 17, 18, 19, 20, 21, 22};
constexpr auto kDefaultHumanNodes = MakeNodes(kDefaultHumanNodeBones);
constexpr auto kDefaultHumanLinear = MakeLinear(kDefaultHumanNodeBones);
constexpr auto kDefaultHumanAngular = MakeAngular(kDefaultHumanNodeBones);

// ---- The rider ----
constexpr unsigned int kDuzarerRiderBones = 27;
constexpr NodeBones kDuzarerRiderNodeBones = {0, 3, 4, 5, 6, 8, 9, 10, 14, 15, 16, 19, 20, 21, 22, 23, 24};
constexpr auto kDuzarerRiderNodes = MakeNodes(kDuzarerRiderNodeBones);
constexpr auto kDuzarerRiderLinear = MakeLinear(kDuzarerRiderNodeBones);
constexpr auto kDuzarerRiderAngular = MakeAngular(kDuzarerRiderNodeBones);

// The player characters' skins that no other entry names: "tolvo_skirmer", "GI_Dodeza" and "GI_Dazidi"
// (name hashes). The fourth, "GI_Zoru", is KX_NameID::kGIZoru and already listed.
constexpr uint32_t kSkinTolvoSkirmer = 0x29F74144u;
constexpr uint32_t kSkinGIDodeza = 0x9543DC70u;
constexpr uint32_t kSkinGIDazidi = 0x94889FEEu;

}  // namespace

const uint32_t KX_Ragdoll::g_auSupportedHashIDs[NUM_SUPPORTED_SKINS] = {
    KX_NameID::kRivu, KX_NameID::kRivuSarge, KX_NameID::kDovure, 0x6A8B70EB, 0x5BACCE4C, 0x69D43190,
    0x5F9B29BE, 0xE6AF521A, 0x4EC6F292, KX_NameID::kGIZoru, 0x2604CA93, 0x9ABB9DDC,
    0x91165A4F, 0x25F6D0A2, 0xCF2BDF2C, 0x09F47A99, 0x172C23CA, 0x208DB78B,
    kSkinTolvoSkirmer, kSkinGIDodeza, kSkinGIDazidi,
};

const Tavik_Physics_Ragdoll_Description KX_Ragdoll::g_xRagdollDesc_Tolvo(
    kTolvoBones, kNodeCount, kTolvoNodes.data(), kLinearCount, kTolvoLinear.data(), kAngularCount,
    kTolvoAngular.data(), AxisA(kTolvoNodeBones), AxisB(kTolvoNodeBones), 2, kTolvoSlaves);

const Tavik_Physics_Ragdoll_Description KX_Ragdoll::g_xRagdollDesc_DefaultHuman(
    kDefaultHumanBones, kNodeCount, kDefaultHumanNodes.data(), kLinearCount, kDefaultHumanLinear.data(), kAngularCount,
    kDefaultHumanAngular.data(), AxisA(kDefaultHumanNodeBones), AxisB(kDefaultHumanNodeBones), 0, nullptr);

const Tavik_Physics_Ragdoll_Description KX_Ragdoll::g_xRagdollDesc_DuzarerRider(
    kDuzarerRiderBones, kNodeCount, kDuzarerRiderNodes.data(), kLinearCount, kDuzarerRiderLinear.data(),
    kAngularCount, kDuzarerRiderAngular.data(), AxisA(kDuzarerRiderNodeBones), AxisB(kDuzarerRiderNodeBones), 0,
    nullptr);

bool KX_Ragdoll::DoesSkinSupportRagdoll(unsigned int skinHash) {
    for (const uint32_t supported : g_auSupportedHashIDs) {
        if (supported == skinHash) {
            return true;
        }
    }
    return false;
}

const Tavik_Physics_Ragdoll_Description& KX_Ragdoll::GetRagdollDescriptionForAnimation(const Tavik_Animation* animation) {
    const Tavik_Hierarchy_Skin* const skin = animation != nullptr ? animation->GetSkin() : nullptr;
    const uint32_t skinHash = skin != nullptr ? skin->m_uNameHash : 0;
    switch (skinHash) {
        case 0xE6AF521A:
        case KX_NameID::kGIZoru:
        case 0x9ABB9DDC:
        case 0x91165A4F:
        case 0x2604CA93:
        case 0x09F47A99:
        case kSkinTolvoSkirmer:
        case kSkinGIDodeza:
        case kSkinGIDazidi:
            return g_xRagdollDesc_Tolvo;
        case 0x25F6D0A2:
            return g_xRagdollDesc_DuzarerRider;
        default:
            return g_xRagdollDesc_DefaultHuman;
    }
}
