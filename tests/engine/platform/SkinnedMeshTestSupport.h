// Shared by the skinned-mesh renderer tests: a skeleton made current for drawing with its bones posed
// directly in world space, and the camera helpers the renderer tests share.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/animation/Tavik_Hierarchy_Skin.h"
#include "engine/animation/Tavik_Hierarchy_System.h"
#include "engine/render/Tavik_Camera.h"
#include "tests/engine/render/CameraTestSupport.h"

namespace skinned_mesh_test {

// A skeleton of unrotated bones whose rest positions are given in model space; made the skeleton being
// drawn, at position with the identity orientation, every bone posed at its rest frame in world space.
class CurrentSkeleton {
public:
    CurrentSkeleton(const std::vector<Tavik_Vector_3>& restPositions, const Tavik_Vector_3& position)
        : position_(position) {
        const int32_t count = static_cast<int32_t>(restPositions.size());
        skin_.m_iNumBones = count;
        skin_.m_piParentIndices = new int32_t[count];
        skin_.m_pxRestFrames = new Tavik_Hierarchy_Bone_RestFrame[count];
        skin_.m_pxRestPos = new Tavik_Vector_3[count];
        skin_.m_pxRestOri = new Tavik_Matrix_3x3[count];
        for (int32_t bone = 0; bone < count; ++bone) {
            skin_.m_piParentIndices[bone] = bone == 0 ? -1 : 0;
            skin_.m_pxRestPos[bone] = restPositions[bone];
        }
        Tavik_Hierarchy_System::s_pxSkin = &skin_;
        Tavik_Hierarchy_System::s_pxPos = &position_;
        Tavik_Hierarchy_System::s_pxOri = &orientation_;
        Tavik_Hierarchy_System::s_bBonesInWorldspace = true;
        for (int32_t bone = 0; bone < count && bone < Tavik_Hierarchy_System::kMaxBones; ++bone) {
            Pose(bone, position + restPositions[bone], Tavik_Matrix_3x3());
        }
    }
    ~CurrentSkeleton() {
        Tavik_Hierarchy_System::s_pxSkin = nullptr;
        Tavik_Hierarchy_System::s_pxPos = nullptr;
        Tavik_Hierarchy_System::s_pxOri = nullptr;
        Tavik_Hierarchy_System::s_bBonesInWorldspace = false;
    }
    CurrentSkeleton(const CurrentSkeleton&) = delete;
    CurrentSkeleton& operator=(const CurrentSkeleton&) = delete;

    static void Pose(int32_t bone, const Tavik_Vector_3& worldPosition, const Tavik_Matrix_3x3& worldOrientation) {
        Tavik_Hierarchy_System::s_axBonePos[bone] = worldPosition;
        Tavik_Hierarchy_System::s_axBoneOri[bone] = worldOrientation;
    }
    Tavik_Hierarchy_Skin& Skin() { return skin_; }

private:
    Tavik_Hierarchy_Skin skin_;
    Tavik_Vector_3 position_;
    Tavik_Matrix_3x3 orientation_;
};

// The skinned meshes' draws are read with their depth-only passes marked.
using camera_test::ResetCameras;
using camera_test::ThreeCameras;
inline std::vector<std::string> DrawLog() { return camera_test::DrawLog(true); }

}  // namespace skinned_mesh_test
