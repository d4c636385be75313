// Shared by the renderer tests: cameras put back at their defaults, three cameras on bands of the screen,
// and the recorder's log read as camera passes and draws.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/graphics_recorder.h"
#include "engine/render/Tavik_Camera.h"

namespace camera_test {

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

// The log as "camera N" for each camera drawn for (the last viewport set before a draw) and "draw" per
// display list; with markDepthPasses, also "depth" for a depth-only set-up (one combiner stage, no texture
// coordinates). Every list must decode completely.
inline std::vector<std::string> DrawLog(bool markDepthPasses) {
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
        } else if (markDepthPasses && command.op == gfx::Op::SetNumTevStages && noTexGens && command.i[0] == 1) {
            entries.push_back("depth");
        } else if (command.op == gfx::Op::CallDisplayList) {
            EXPECT_EQ(command.i[2], static_cast<int32_t>(gfx::DisplayListResult::Complete)) << command.Describe();
            entries.push_back("draw");
        }
    }
    return entries;
}

}  // namespace camera_test
