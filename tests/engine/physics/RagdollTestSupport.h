// Skeletons for ragdoll tests: skins built in memory from a readable layout (model-space bone positions and
// orientations; the builder works out the parent-relative rest frames), entered in the animation registry,
// and instances of them whose tween store holds a pose, so a test can make a ragdoll at any position.
//
// Two layouts (y points down, so "above" is -y):
// - Human: 23 bones numbered as the human ragdoll description expects them (see kHumanRagdollAnimNodes);
//   standing on the instance position with the pelvis (bone 0) 1.0 above it, the feet 0.15 above it, the
//   left limbs towards -x and the right ones towards +x, facing +z. The hips run along +x and the neck to
//   the pelvis along +y, so the ragdoll's body frame at rest is the instance's own. Arm and leg bones are
//   turned away from their parents, so parent-relative frames are not all the identity.
// - Chain: N bones, each the child of the one before, spaced along +x with every even bone after the first
//   0.05 lower (+y); bone i is turned 10 x i degrees about y. The chain description puts a node on every
//   bone and takes its axes from nodes 0 -> 1 (along +x) and 1 -> 2 (down and along), so its body frame at
//   rest is also the instance's.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/animation/Tavik_Animation.h"
#include "engine/animation/Tavik_Animation_System.h"
#include "engine/animation/Tavik_Hierarchy_Skin.h"
#include "engine/animation/Tavik_Hierarchy_Tween.h"
#include "engine/core/Tavik_Matrix_3x3.h"
#include "engine/core/Tavik_Quat.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/core/Tavik_Vector_3.h"
#include "engine/physics/Tavik_Physics_Ragdoll_Description.h"

namespace ragdoll_test {

// One bone of a layout, in model space.
struct Bone {
    int32_t parent;  // -1 for the root
    Tavik_Vector_3 position;
    Tavik_Quat orientation;
};
using Layout = std::vector<Bone>;

inline Tavik_Quat TurnAbout(float x, float y, float z, float degrees) {
    Tavik_Quat result;
    result.FromAxisAngle(Tavik_Vector_3(x, y, z), degrees * 3.14159265f / 180.0f);
    return result;
}

inline constexpr int32_t kHumanBones = 23;

// Bones that are not ragdoll nodes in the human description: 1, 2 (lower spine), 7, 12 (collar bones),
// 11, 16 (fingers). Extra bones asked for beyond 23 hang from the head, 0.05 above each other.
inline Layout HumanLayout(int32_t boneCount = kHumanBones) {
    const Tavik_Quat none;
    const Tavik_Quat leftArm = TurnAbout(0.0f, 0.0f, 1.0f, 90.0f);
    const Tavik_Quat rightArm = TurnAbout(0.0f, 0.0f, 1.0f, -90.0f);
    const Tavik_Quat leg = TurnAbout(1.0f, 0.0f, 0.0f, 180.0f);
    const Tavik_Quat head = TurnAbout(1.0f, 0.0f, 0.0f, 20.0f);
    Layout layout = {
        {-1, {0.0f, -1.0f, 0.0f}, none},       // 0 pelvis
        {0, {0.0f, -1.1f, 0.0f}, none},        // 1 lower spine
        {1, {0.0f, -1.15f, 0.0f}, none},       // 2 middle spine
        {2, {0.0f, -1.2f, 0.0f}, none},        // 3 spine
        {3, {0.0f, -1.4f, 0.0f}, none},        // 4 chest
        {4, {0.0f, -1.6f, 0.0f}, none},        // 5 neck
        {5, {0.0f, -1.8f, 0.0f}, head},        // 6 head
        {5, {-0.1f, -1.55f, 0.0f}, leftArm},   // 7 left collar
        {7, {-0.2f, -1.55f, 0.0f}, leftArm},   // 8 left upper arm
        {8, {-0.45f, -1.55f, 0.0f}, leftArm},  // 9 left forearm
        {9, {-0.7f, -1.55f, 0.0f}, leftArm},   // 10 left hand
        {10, {-0.8f, -1.55f, 0.0f}, leftArm},  // 11 left fingers
        {5, {0.1f, -1.55f, 0.0f}, rightArm},   // 12 right collar
        {12, {0.2f, -1.55f, 0.0f}, rightArm},  // 13 right upper arm
        {13, {0.45f, -1.55f, 0.0f}, rightArm}, // 14 right forearm
        {14, {0.7f, -1.55f, 0.0f}, rightArm},  // 15 right hand
        {15, {0.8f, -1.55f, 0.0f}, rightArm},  // 16 right fingers
        {0, {-0.12f, -0.95f, 0.0f}, leg},      // 17 left thigh
        {17, {-0.12f, -0.55f, 0.0f}, leg},     // 18 left shin
        {18, {-0.12f, -0.15f, 0.0f}, leg},     // 19 left foot
        {0, {0.12f, -0.95f, 0.0f}, leg},       // 20 right thigh
        {20, {0.12f, -0.55f, 0.0f}, leg},      // 21 right shin
        {21, {0.12f, -0.15f, 0.0f}, leg},      // 22 right foot
    };
    layout.resize(boneCount < kHumanBones ? size_t(boneCount) : layout.size());
    for (int32_t bone = kHumanBones; bone < boneCount; ++bone) {
        const int32_t parent = bone == kHumanBones ? 6 : bone - 1;
        layout.push_back({parent, layout[size_t(parent)].position + Tavik_Vector_3(0.0f, -0.05f, 0.0f), none});
    }
    return layout;
}

inline Layout ChainLayout(int32_t boneCount, float spacing = 0.25f) {
    Layout layout;
    for (int32_t bone = 0; bone < boneCount; ++bone) {
        const float drop = (bone > 0 && bone % 2 == 0) ? 0.05f : 0.0f;
        layout.push_back({bone - 1, {spacing * float(bone), drop, 0.0f}, TurnAbout(0.0f, 1.0f, 0.0f, 10.0f * float(bone))});
    }
    return layout;
}

// The parent-relative rest frames of a layout.
inline std::vector<Tavik_Hierarchy_Bone_RestFrame> RestFrames(const Layout& layout) {
    std::vector<Tavik_Hierarchy_Bone_RestFrame> frames(layout.size());
    for (size_t bone = 0; bone < layout.size(); ++bone) {
        const Bone& self = layout[bone];
        if (self.parent < 0) {
            frames[bone].m_xPos = self.position;
            frames[bone].m_xOri = self.orientation;
            continue;
        }
        const Bone& parent = layout[size_t(self.parent)];
        const Tavik_Quat inverse = parent.orientation.Conjugate();
        frames[bone].m_xPos = inverse.Rotate(self.position - parent.position);
        frames[bone].m_xOri = inverse * self.orientation;
    }
    return frames;
}

// Where the layout's bones stand when its instance is placed at (position, orientation).
inline std::vector<Tavik_Vector_3> WorldPositions(const Layout& layout, const Tavik_Vector_3& position,
                                                  const Tavik_Matrix_3x3& orientation = {}) {
    std::vector<Tavik_Vector_3> positions;
    for (const Bone& bone : layout) {
        positions.push_back(position + orientation * bone.position);
    }
    return positions;
}
inline std::vector<Tavik_Matrix_3x3> WorldOrientations(const Layout& layout, const Tavik_Matrix_3x3& orientation = {}) {
    std::vector<Tavik_Matrix_3x3> orientations;
    for (const Bone& bone : layout) {
        orientations.push_back(orientation * bone.orientation.ToMatrix());
    }
    return orientations;
}

// A skin of the layout entered in the animation registry under the name (the registry owns it and
// Tavik_Animation_System::Reset frees it); null when the name is taken.
inline Tavik_Hierarchy_Skin* AddSkin(const std::string& name, const Layout& layout) {
    auto* skin = new Tavik_Hierarchy_Skin;
    const std::vector<Tavik_Hierarchy_Bone_RestFrame> frames = RestFrames(layout);
    skin->m_iNumBones = int32_t(layout.size());
    skin->m_piParentIndices = new int32_t[layout.size()];
    skin->m_pxRestFrames = new Tavik_Hierarchy_Bone_RestFrame[layout.size()];
    for (size_t bone = 0; bone < layout.size(); ++bone) {
        skin->m_piParentIndices[bone] = layout[bone].parent;
        skin->m_pxRestFrames[bone] = frames[bone];
    }
    skin->m_fRadius = 2.0f;
    skin->m_xBB = Tavik_Bounding_Box(-1.0f, 1.0f, -2.0f, 0.0f, -1.0f, 1.0f);
    if (!Tavik_Animation_System::s_xHandler.AddSkin(name.c_str(), skin)) {
        delete skin;
        return nullptr;
    }
    return skin;
}

// ---- Descriptions ----------------------------------------------------------------------------------------
// The human description over HumanLayout: 17 nodes, 26 distance and 11 swing constraints.
inline constexpr uint8_t kHumanRagdollAnimNodes[17] = {0, 3, 4, 5, 6, 8, 9, 10, 13, 14, 15, 17, 18, 19, 20, 21, 22};

inline const Tavik_Physics_Ragdoll_Description& HumanDescription() {
    static const Tavik_Physics_Ragdoll_Description_RagdollNode nodes[17] = {
        {0, 0, 0},   {3, 4, 0},   {4, 5, 0},   {5, 6, 0},   {6, 0, 0},   {8, 9, 0},
        {9, 10, 0},  {10, 0, 0},  {13, 14, 0}, {14, 15, 0}, {15, 0, 0},  {17, 18, 0},
        {18, 19, 1}, {19, 0, 0},  {20, 21, 0}, {21, 22, 1}, {22, 0, 0},
    };
    // By ragdoll node: 0-1, 1-2, 2-3, 3-4, 3-5, 5-6, 6-7, 3-8, 8-9, 9-10, 0-11, 11-12, 12-13, 0-14, 14-15,
    // 15-16, 11-14, 11-1, 14-1, 11-5, 14-8, 11-8, 14-5, 5-8, 5-2, 8-2.
    static const Tavik_Physics_Ragdoll_Description_LinearConstraint linear[26] = {
        {0, 3},   {3, 4},   {4, 5},   {5, 6},   {5, 8},   {8, 9},   {9, 10},  {5, 13},  {13, 14},
        {14, 15}, {0, 17},  {17, 18}, {18, 19}, {0, 20},  {20, 21}, {21, 22}, {17, 20}, {17, 3},
        {20, 3},  {17, 8},  {20, 13}, {17, 13}, {20, 8},  {8, 13},  {8, 4},   {13, 4},
    };
    static const Tavik_Physics_Ragdoll_Description_AngularConstraint angular[11] = {
        {5, 6, -0.21644f, 0.21644f, -0.21644f, 0.21644f},    {3, 4, -0.21644f, 0.21644f, -0.21644f, 0.21644f},
        {4, 5, -0.21644f, 0.21644f, -0.21644f, 0.21644f},    {8, 9, -0.64279f, 0.64279f, -0.38268f, 0.38268f},
        {9, 10, 0.0f, 0.0f, 0.0f, 0.38268f},                 {13, 14, -0.64279f, 0.64279f, -0.38268f, 0.38268f},
        {14, 15, 0.0f, 0.0f, -0.38268f, 0.0f},               {17, 18, -0.70711f, 0.5f, 0.0f, 0.13053f},
        {18, 19, 0.04362f, 0.92388f, 0.0f, 0.0f},            {20, 21, -0.70711f, 0.5f, -0.13053f, 0.0f},
        {21, 22, 0.04362f, 0.92388f, 0.0f, 0.0f},
    };
    static const Tavik_Physics_Ragdoll_Description description(kHumanBones, 17, nodes, 26, linear, 11, angular, {17, 20},
                                                               {5, 0}, 0, nullptr);
    return description;
}

// A description with a node on every bone of a chain of nodeCount bones (at least 3): distance
// constraints between neighbours, and swing limits of +-0.5 on both axes at every joint from bone 1 on
// (the root's node has no frame to measure a swing in).
class ChainDescription {
public:
    explicit ChainDescription(uint32_t nodeCount) {
        for (uint32_t node = 0; node < nodeCount; ++node) {
            m_xNodes.push_back({uint8_t(node), uint8_t(node + 1 < nodeCount ? node + 1 : 0), 0});
            if (node + 1 < nodeCount) {
                m_xLinear.push_back({uint8_t(node), uint8_t(node + 1)});
            }
            if (node + 2 < nodeCount) {
                m_xAngular.push_back({uint8_t(node + 1), uint8_t(node + 2), -0.5f, 0.5f, -0.5f, 0.5f});
            }
        }
        m_pxDescription = std::make_unique<Tavik_Physics_Ragdoll_Description>(
            nodeCount, nodeCount, m_xNodes.data(), uint32_t(m_xLinear.size()), m_xLinear.data(),
            uint32_t(m_xAngular.size()), m_xAngular.data(), Tavik_Physics_Ragdoll_Description_RagdollAxis{0, 1},
            Tavik_Physics_Ragdoll_Description_RagdollAxis{1, 2}, 0, nullptr);
    }
    const Tavik_Physics_Ragdoll_Description& Get() const { return *m_pxDescription; }

private:
    std::vector<Tavik_Physics_Ragdoll_Description_RagdollNode> m_xNodes;
    std::vector<Tavik_Physics_Ragdoll_Description_LinearConstraint> m_xLinear;
    std::vector<Tavik_Physics_Ragdoll_Description_AngularConstraint> m_xAngular;
    std::unique_ptr<Tavik_Physics_Ragdoll_Description> m_pxDescription;
};

// ---- Fixture --------------------------------------------------------------------------------------------
// Starts the animation registries, owns the instances it makes, and restores the frame number. Skins are
// freed by the registry reset in TearDown, after the instances.
class RagdollSkeletonTest : public ::testing::Test {
protected:
    void SetUp() override {
        Tavik_Animation_System::Initialise();
        m_uSavedFrame = Tavik_Timers::s_uFrameNumber;
        Tavik_Timers::s_uFrameNumber = 5000;
    }
    void TearDown() override {
        m_xInstances.clear();
        Tavik_Timers::s_uFrameNumber = m_uSavedFrame;
        Tavik_Animation_System::Reset();
    }

    // An instance of a new skin of the layout (the name must be new in this test); its tween store is sized
    // to the skin and holds no pose yet, so the first ragdoll made from it poses it at rest.
    Tavik_Animation& MakeInstance(const std::string& skinName, const Layout& layout) {
        EXPECT_NE(AddSkin(skinName, layout), nullptr) << skinName;
        m_xInstances.push_back(std::make_unique<Tavik_Animation>(skinName.c_str()));
        return *m_xInstances.back();
    }
    Tavik_Animation& MakeHuman(int32_t boneCount = kHumanBones) {
        return MakeInstance("ragdoll_human_" + std::to_string(m_xInstances.size()), HumanLayout(boneCount));
    }
    Tavik_Animation& MakeChain(int32_t boneCount) {
        return MakeInstance("ragdoll_chain_" + std::to_string(m_xInstances.size()), ChainLayout(boneCount));
    }

    // Writes parent-relative frames into the output frames as a finished bone evaluation leaves them and marks
    // the pose valid, so a ragdoll made now takes this pose without evaluating the skeleton.
    static void Pose(Tavik_Animation& instance, const std::vector<Tavik_Hierarchy_Bone_RestFrame>& frames) {
        Tavik_Hierarchy_Tween& tween = instance.GetTweenStore();
        ASSERT_GE(tween.GetNumberOfBones(), frames.size());
        for (size_t bone = 0; bone < frames.size(); ++bone) {
            tween.m_pxOutputFrames[bone] = frames[bone];
        }
        tween.m_uHeader |= Tavik_Hierarchy_Tween::HEADER_POSE_VALID;
        tween.m_uHeader &= ~Tavik_Hierarchy_Tween::HEADER_WORLD_SPACE;
    }
    static void PoseAtRest(Tavik_Animation& instance, const Layout& layout) { Pose(instance, RestFrames(layout)); }

    std::vector<std::unique_ptr<Tavik_Animation>> m_xInstances;
    uint32_t m_uSavedFrame = 0;
};

}  // namespace ragdoll_test
