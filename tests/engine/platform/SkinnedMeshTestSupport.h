// Shared by the skinned-mesh renderer tests: a skeleton made current for drawing with its bones posed
// directly in world space, cameras put back at their defaults, and the recorder's log read as camera
// passes and draws.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/graphics_recorder.h"
#include "engine/animation/Tavik_Hierarchy_Skin.h"
#include "engine/animation/Tavik_Hierarchy_System.h"
#include "engine/render/Tavik_Camera.h"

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

// Every camera at its defaults, at the origin looking along +z and active; one camera, camera 0 current.
inline void ResetCameras() {
    for (uint32_t camera = Tavik_Camera::kNumCameras; camera-- > 0;) {
        Tavik_Camera::SetCurrentCamera(camera);
        Tavik_Camera::SetToDefaults();
        Tavik_Camera::SetPosition(Tavik_Vector_3());
        Tavik_Camera::SetOrientation(Tavik_Matrix_3x3());
        Tavik_Camera::s_pxCurrentCamera->m_bActive = true;
    }
    Tavik_Camera::SetNumberOfCameras(1);
}

// Three cameras, each on its own quarter-high band of the screen, so that a viewport's y says which
// camera a draw belongs to.
inline void ThreeCameras() {
    Tavik_Camera::SetNumberOfCameras(3);
    for (uint32_t camera = 0; camera < 3; ++camera) {
        Tavik_Camera::SetCurrentCamera(camera);
        Tavik_ViewingArea area;
        area.m_fHeight = 0.25f;
        area.m_fY = 0.25f * static_cast<float>(camera);
        Tavik_Camera::SetViewingArea(area);
    }
}

// The log as "camera N" for each camera drawn for, "depth" for a depth-only set-up (one combiner stage,
// no texture coordinates) and "draw" per display list; every list must decode completely.
inline std::vector<std::string> DrawLog() {
    namespace gfx = console::gfx;
    std::vector<std::string> entries;
    bool noTexGens = false;
    for (const gfx::Command& command : gfx::GetLog()) {
        if (command.op == gfx::Op::SetViewport) {
            if (!entries.empty() && entries.back().starts_with("camera")) {
                entries.pop_back();
            }
            entries.push_back("camera " + std::to_string(static_cast<int>(command.f[1]) / 120));
        } else if (command.op == gfx::Op::SetNumTexGens) {
            noTexGens = command.i[0] == 0;
        } else if (command.op == gfx::Op::SetNumTevStages && noTexGens && command.i[0] == 1) {
            entries.push_back("depth");
        } else if (command.op == gfx::Op::CallDisplayList) {
            EXPECT_EQ(command.i[2], static_cast<int32_t>(gfx::DisplayListResult::Complete)) << command.Describe();
            entries.push_back("draw");
        }
    }
    return entries;
}

}  // namespace skinned_mesh_test
