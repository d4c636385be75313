// The transfers between a character's skeleton and its ragdoll: placing the nodes from the current pose,
// rebuilding the frames the swing limits measure against, and writing the nodes back into the bones.
// All three work in the bone evaluation's fixed workspace of 80 bones, so they refuse any skin it cannot
// hold, and any skin without the bones the description names.
#include "engine/physics/Tavik_Physics_Ragdoll.h"

#include <cmath>

#include "engine/animation/Tavik_Animation.h"
#include "engine/animation/Tavik_Hierarchy_Skin.h"
#include "engine/animation/Tavik_Hierarchy_System.h"
#include "engine/animation/Tavik_Hierarchy_Tween.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/physics/Tavik_Dynamics_System_Internal.h"
#include "engine/physics/Tavik_Physics_Ragdoll_Description.h"

namespace {

// Poses the bones only (no drawing) and evaluates them even when no camera sees the character.
constexpr uint32_t kPoseFlags =
    Tavik_Hierarchy_System::RENDERFLAG_BONES_ONLY | Tavik_Hierarchy_System::RENDERFLAG_ALWAYS_UPDATE_BONES;
// The frame's own game time step.
constexpr float kFrameTimeStep = -1.0f;
constexpr float kDamping = 0.98f;
using tavik_dynamics::kTinyLengthSquared;
using tavik_dynamics::SafeLength;
using tavik_dynamics::UnitOrUnchanged;

Tavik_Vector_3* BonePositions() { return Tavik_Hierarchy_System::s_axBonePos; }
Tavik_Matrix_3x3* BoneOrientations() { return Tavik_Hierarchy_System::s_axBoneOri; }

// How many bones of the skin the transfers may use: the skin's count when the workspace holds it, its
// arrays exist, every parent comes before its child, and it has every bone the description names;
// else 0, and the transfer does nothing.
int32_t UsableBoneCount(const Tavik_Hierarchy_Skin* skin, const Tavik_Physics_Ragdoll_Description& description) {
    if (skin == nullptr || skin->m_piParentIndices == nullptr || skin->m_pxRestFrames == nullptr) {
        return 0;
    }
    const int32_t boneCount = skin->m_iNumBones;
    if (boneCount <= 0 || boneCount > Tavik_Hierarchy_System::kMaxBones ||
        uint32_t(boneCount) < description.GetRequiredBoneCount()) {
        return 0;
    }
    for (int32_t bone = 1; bone < boneCount; ++bone) {
        const int32_t parent = skin->m_piParentIndices[bone];
        if (parent < 0 || parent >= bone) {
            return 0;
        }
    }
    return boneCount;
}

// The world pose of the first `count` bones from the tween store's output frames into the workspace.
// Parent-relative frames are placed under the instance's position and orientation; frames a write-back
// left in world space are taken as they are.
void WorldPoseFromTweens(const Tavik_Hierarchy_Skin& skin, const Tavik_Hierarchy_Tween& tween, int32_t count,
                         const Tavik_Vector_3& position, const Tavik_Matrix_3x3& orientation) {
    Tavik_Vector_3* const positions = BonePositions();
    Tavik_Matrix_3x3* const orientations = BoneOrientations();
    const Tavik_Hierarchy_Bone_RestFrame* const frames = tween.m_pxOutputFrames;
    const bool worldSpace = tween.BonesInWorldSpace();
    for (int32_t bone = 0; bone < count; ++bone) {
        const Tavik_Matrix_3x3 rotation = frames[bone].m_xOri.ToMatrix();
        const Tavik_Vector_3& offset = frames[bone].m_xPos;
        if (worldSpace) {
            orientations[bone] = rotation;
            positions[bone] = offset;
        } else if (bone == 0) {
            orientations[0] = orientation * rotation;
            positions[0] = position + orientation * offset;
        } else {
            const int32_t parent = skin.m_piParentIndices[bone];
            orientations[bone] = orientations[parent] * rotation;
            positions[bone] = positions[parent] + orientations[parent] * offset;
        }
    }
}

}  // namespace

void RotationFromAToB(const Tavik_Vector_3& xA, const Tavik_Vector_3& xB, Tavik_Quat& xOut) {
    const Tavik_Vector_3 axis = xA.Cross(xB);
    xOut.Set(axis.x, axis.y, axis.z, 1.0f + xA.Dot(xB));
    const float squared = xOut.LengthSquared();
    if (squared > kTinyLengthSquared) {
        const float scale = 1.0f / std::sqrt(squared);
        xOut.Set(xOut.x * scale, xOut.y * scale, xOut.z * scale, xOut.w * scale);
    }
}

bool Tavik_Physics_Ragdoll::InitialiseFromDescription(const Tavik_Physics_Ragdoll_Description& xDescription,
                                                      Tavik_Animation* pxAnimation, const Tavik_Vector_3& xPosition,
                                                      const Tavik_Matrix_3x3& xOrientation, bool bTakeMotion) {
    // Everything that can refuse is checked before the animation is touched.
    if (pxAnimation == nullptr || !xDescription.IsUsable()) {
        return false;
    }
    const Tavik_Hierarchy_Skin* const skin = pxAnimation->GetSkin();
    const int32_t boneCount = UsableBoneCount(skin, xDescription);
    if (boneCount == 0) {
        return false;
    }
    Tavik_Hierarchy_Tween& tween = pxAnimation->GetTweenStore();
    if (tween.m_pxOutputFrames == nullptr || tween.GetNumberOfBones() < uint32_t(boneCount)) {
        return false;
    }
    if (!CreateArrays(xDescription.m_uNumNodes, xDescription.m_uNumLinearConstraints)) {
        return false;
    }

    const int32_t posedCount =
        xDescription.m_uNumAnimNodes < uint32_t(boneCount) ? int32_t(xDescription.m_uNumAnimNodes) : boneCount;
    if (!tween.HoldsPose()) {
        pxAnimation->Update(xPosition, xOrientation, kFrameTimeStep, kPoseFlags);
    }
    WorldPoseFromTweens(*skin, tween, posedCount, xPosition, xOrientation);

    const Tavik_Vector_3* const workspace = BonePositions();
    m_pxAnimation = pxAnimation;
    m_uNodeCount = xDescription.m_uNumNodes;
    for (uint32_t node = 0; node < m_uNodeCount; ++node) {
        Tavik_Physics_Ragdoll_Node& target = m_pxNodes[node];
        target.m_xPosition = workspace[xDescription.m_pxNodes[node].m_uAnimNode];
        target.m_xPrevPosition = target.m_xPosition;
        target.m_xVelocity = Tavik_Vector_3();
    }

    if (bTakeMotion) {
        // The difference between two poses becomes each node's first carried motion.
        pxAnimation->Update(xPosition, xOrientation, kFrameTimeStep, kPoseFlags);
        WorldPoseFromTweens(*skin, tween, posedCount, xPosition, xOrientation);
        for (uint32_t node = 0; node < m_uNodeCount; ++node) {
            Tavik_Physics_Ragdoll_Node& target = m_pxNodes[node];
            const Tavik_Vector_3& second = workspace[xDescription.m_pxNodes[node].m_uAnimNode];
            target.m_xPrevPosition = target.m_xPosition - (second - target.m_xPosition);
        }
    }

    UpdateBoundingBox();

    m_aucAxisNodes[0] = uint8_t(xDescription.GetRagdollNodeFromAnimationNode(xDescription.m_xAxisA.m_uFromAnimNode));
    m_aucAxisNodes[1] = uint8_t(xDescription.GetRagdollNodeFromAnimationNode(xDescription.m_xAxisA.m_uToAnimNode));
    m_aucAxisNodes[2] = uint8_t(xDescription.GetRagdollNodeFromAnimationNode(xDescription.m_xAxisB.m_uFromAnimNode));
    m_aucAxisNodes[3] = uint8_t(xDescription.GetRagdollNodeFromAnimationNode(xDescription.m_xAxisB.m_uToAnimNode));
    m_pxDescription = &xDescription;
    m_xEnvironmentCache.Reset();

    for (int32_t bone = 1; bone < boneCount; ++bone) {
        const int node = xDescription.GetRagdollNodeFromAnimationNode(uint32_t(bone));
        if (node >= 0) {
            m_pxRestPose[node].m_xRestOffset = skin->m_pxRestFrames[bone].m_xPos;
        }
    }

    for (uint32_t link = 0; link < xDescription.m_uNumLinearConstraints; ++link) {
        const Tavik_Physics_Ragdoll_Description_LinearConstraint& constraint = xDescription.m_pxLinearConstraints[link];
        m_pfRestLengths[link] = SafeLength(workspace[constraint.m_uAnimNodeA] - workspace[constraint.m_uAnimNodeB]);
    }

    m_fDamping = kDamping;
    return true;
}

namespace {

// The skeleton's bones fitted to the ragdoll's nodes, into the workspace: the root frame from the body
// axes, every bone at its rest rotation under its parent, then each bone that carries a node with a child
// turned so it points at that child's node, slaves copying their masters. The caller has checked the skin.
void FitBonesToNodes(const Tavik_Hierarchy_Skin& skin, int32_t boneCount,
                     const Tavik_Physics_Ragdoll_Description& description, const Tavik_Physics_Ragdoll_Node* nodes,
                     const uint8_t (&axisNodes)[4]) {
    Tavik_Vector_3* const positions = BonePositions();
    Tavik_Matrix_3x3* const orientations = BoneOrientations();

    const Tavik_Vector_3 x = UnitOrUnchanged(nodes[axisNodes[1]].m_xPosition - nodes[axisNodes[0]].m_xPosition);
    const Tavik_Vector_3 roughY = UnitOrUnchanged(nodes[axisNodes[3]].m_xPosition - nodes[axisNodes[2]].m_xPosition);
    const Tavik_Vector_3 z = UnitOrUnchanged(x.Cross(roughY));
    const Tavik_Vector_3 y = UnitOrUnchanged(z.Cross(x));
    Tavik_Matrix_3x3 body;
    body.SetColumn(0, x);
    body.SetColumn(1, y);
    body.SetColumn(2, z);
    orientations[0] = body * skin.m_pxRestFrames[0].m_xOri.ToMatrix();
    positions[0] = nodes[0].m_xPosition;

    for (int32_t bone = 1; bone < boneCount; ++bone) {
        const int32_t parent = skin.m_piParentIndices[bone];
        orientations[bone] = orientations[parent] * skin.m_pxRestFrames[bone].m_xOri.ToMatrix();
        positions[bone] = positions[parent] + orientations[parent] * skin.m_pxRestFrames[bone].m_xPos;
    }

    // Parents come before children and masters before their slaves, so each reads finished values.
    for (int32_t bone = 1; bone < boneCount; ++bone) {
        const int32_t parent = skin.m_piParentIndices[bone];
        const int node = description.GetRagdollNodeFromAnimationNode(uint32_t(bone));
        if (node >= 0) {
            const uint32_t child = description.m_pxNodes[node].m_uChildAnimNode;
            if (child != 0) {
                const int childNode = description.GetRagdollNodeFromAnimationNode(child);
                const Tavik_Vector_3 from = UnitOrUnchanged(positions[child] - positions[bone]);
                const Tavik_Vector_3 to = UnitOrUnchanged(nodes[childNode].m_xPosition - nodes[node].m_xPosition);
                Tavik_Quat turn;
                RotationFromAToB(from, to, turn);
                orientations[bone] = turn.ToMatrix() * orientations[bone];
                continue;
            }
        } else {
            const int master = description.GetMasterOrientationAnimNode(uint32_t(bone));
            if (master >= 0) {
                orientations[bone] = orientations[master];
                continue;
            }
        }
        orientations[bone] = orientations[parent] * skin.m_pxRestFrames[bone].m_xOri.ToMatrix();
    }
}

// Fits the workspace skeleton to the nodes when the skin is usable; the number of bones fitted, 0 when
// the skin is not usable and nothing was fitted.
int32_t FitUsableBonesToNodes(const Tavik_Hierarchy_Skin* skin, const Tavik_Physics_Ragdoll_Description& description,
                              const Tavik_Physics_Ragdoll_Node* nodes, const uint8_t (&axisNodes)[4]) {
    const int32_t boneCount = UsableBoneCount(skin, description);
    if (boneCount > 0) {
        FitBonesToNodes(*skin, boneCount, description, nodes, axisNodes);
    }
    return boneCount;
}

}  // namespace

void Tavik_Physics_Ragdoll::CheckAnimationData() {
    if (m_pxAnimation == nullptr || m_pxDescription == nullptr || m_pxNodes == nullptr || m_pxRestPose == nullptr) {
        return;
    }
    const Tavik_Hierarchy_Skin* const skin = m_pxAnimation->GetSkin();
    const int32_t boneCount = FitUsableBonesToNodes(skin, *m_pxDescription, m_pxNodes, m_aucAxisNodes);
    if (boneCount == 0) {
        return;
    }

    const Tavik_Matrix_3x3* const orientations = BoneOrientations();
    for (int32_t bone = 1; bone < boneCount; ++bone) {
        const int node = m_pxDescription->GetRagdollNodeFromAnimationNode(uint32_t(bone));
        if (node >= 0) {
            const int32_t parent = skin->m_piParentIndices[bone];
            m_pxRestPose[node].m_xFrame = orientations[parent] * skin->m_pxRestFrames[bone].m_xOri.ToMatrix();
        }
    }
}

void Tavik_Physics_Ragdoll::UpdateAnimation() {
    if (m_pxAnimation == nullptr) {
        return;
    }
    if (m_bAsleep) {
        // The skeleton keeps the pose last written; the stamp keeps the bone evaluation from replacing it.
        m_pxAnimation->ForceLastBonesUpdateFrameStamp(Tavik_Timers::s_uFrameNumber);
        return;
    }
    m_pxAnimation->UpdateTimers(kFrameTimeStep);
    if (m_pxDescription == nullptr || m_pxNodes == nullptr) {
        return;
    }
    const Tavik_Hierarchy_Skin* const skin = m_pxAnimation->GetSkin();
    const int32_t boneCount = FitUsableBonesToNodes(skin, *m_pxDescription, m_pxNodes, m_aucAxisNodes);
    if (boneCount == 0) {
        return;
    }

    Tavik_Vector_3* const positions = BonePositions();
    const Tavik_Matrix_3x3* const orientations = BoneOrientations();
    for (int32_t bone = 1; bone < boneCount; ++bone) {
        const int node = m_pxDescription->GetRagdollNodeFromAnimationNode(uint32_t(bone));
        if (node >= 0) {
            positions[bone] = m_pxNodes[node].m_xPosition;
        } else {
            const int32_t parent = skin->m_piParentIndices[bone];
            positions[bone] = positions[parent] + orientations[parent] * skin->m_pxRestFrames[bone].m_xPos;
        }
    }

    Tavik_Hierarchy_Tween& tween = m_pxAnimation->GetTweenStore();
    if (tween.m_pxOutputFrames != nullptr && tween.GetNumberOfBones() > 0) {
        // Only as many bones as the tween store, the skin and the workspace all hold.
        uint32_t count = tween.GetNumberOfBones();
        if (count > uint32_t(boneCount)) {
            count = uint32_t(boneCount);
        }
        for (uint32_t bone = 0; bone < count; ++bone) {
            tween.m_pxOutputFrames[bone].m_xOri.FromMatrix(orientations[bone]);
            tween.m_pxOutputFrames[bone].m_xPos = positions[bone];
        }
        tween.m_uHeader |= Tavik_Hierarchy_Tween::HEADER_POSE_VALID | Tavik_Hierarchy_Tween::HEADER_WORLD_SPACE;
        m_pxAnimation->ForceLastBonesUpdateFrameStamp(Tavik_Timers::s_uFrameNumber);
    }
    Tavik_Hierarchy_System::s_bBonesInWorldspace = true;
}
