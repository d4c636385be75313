// Drawing repeated for each camera the level draws for, and the projection under which a flat overlay
// (a shadow, a decal) lying on a surface wins the depth test against it.
#pragma once

#include <cstdint>
#include <cstring>

#include "console/graphics.h"
#include "engine/platform/Tavik_GX.h"
#include "engine/render/Tavik_Camera.h"
#include "engine/render/Tavik_Render.h"

class Tavik_GX_Cameras {
public:
    // Every camera that is active.
    static constexpr uint32_t kAllCameras = 0xFFFFFFFFu;

    // Each active camera whose bit is in the mask, lowest index first, is made current and set up, then
    // drawn for.
    template <typename DrawForCamera>
    static void ForEachActive(uint32_t cameraMask, DrawForCamera&& drawForCamera) {
        int32_t cameras = Tavik_Camera::s_iNumberOfCameras;
        if (cameras > static_cast<int32_t>(Tavik_Camera::kNumCameras)) {
            cameras = static_cast<int32_t>(Tavik_Camera::kNumCameras);
        }
        for (int32_t camera = 0; camera < cameras; ++camera) {
            if ((cameraMask & (1u << camera)) == 0 || !Tavik_Camera::s_axCameraStorage[camera].m_bActive) {
                continue;
            }
            Tavik_Camera::SetCurrentCamera(static_cast<uint32_t>(camera));
            Tavik_Render::Platform_ApplyCameraSettings();
            drawForCamera();
        }
    }

    // Without its depth scale the projection puts everything a little nearer the viewer than the
    // surfaces drawn under the plain one.
    static void LoadPulledProjection() {
        float pulled[4][4];
        std::memcpy(pulled, Tavik_GX::s_xProjMatrix, sizeof pulled);
        pulled[2][2] = 0.0f;
        console::gfx::LoadProjection(pulled, console::gfx::ProjectionType::Perspective);
    }

    static void LoadPlainProjection() {
        console::gfx::LoadProjection(Tavik_GX::s_xProjMatrix, console::gfx::ProjectionType::Perspective);
    }
};
