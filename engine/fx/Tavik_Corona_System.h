// Coronas: the glow of a light source, a camera-facing square drawn additively at a point, fading with
// distance, with the viewing angle of directional lights and as the camera comes close. Owners (lights,
// attachments, static coronas) create one by handle, set its fields each frame they need to and let the
// corona system cull it per camera and draw it.
#pragma once

#include <cmath>

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Vector_3.h"
#include "engine/core/Tavik_TrackingHandlePool.h"
#include "engine/render/Tavik_Camera.h"

class Tavik_Corona {
public:
    static constexpr uint32_t FLAG_HIDDEN = 0x80000000u;
    // Drawn only in frames in which its owner set FLAG_UPDATED_THIS_FRAME.
    static constexpr uint32_t FLAG_PLACED_BY_ATTACHMENT = 0x40000000u;
    // Refreshed this frame; every render pass clears it.
    static constexpr uint32_t FLAG_UPDATED_THIS_FRAME = 0x20000000u;
    static constexpr uint32_t FLAG_PLACED_BY_ATTACHMENT_THIS_FRAME = FLAG_UPDATED_THIS_FRAME;
    static constexpr uint32_t FLAG_DIRECTIONAL = 0x10000000u;
    static constexpr uint32_t FLAG_IGNORES_DISTANCE = 0x04000000u;
    static constexpr uint32_t FLAG_NO_NEAR_FADE = 0x02000000u;
    static constexpr uint32_t FLAG_LINKED_TO_MODULES = 0x01000000u;
    static constexpr uint32_t kMaxModules = 4;
    static constexpr float kMaxDistance = 75.0f;
    static constexpr float kFadeStartDistance = 60.0f;
    static constexpr float kBehindBrightness = 64.0f;

    // The level modules whose boxes hold the position; an empty list (0xFFFF first) when there are none
    // or more than four.
    void CalculateModuleList();
    // Moves the corona; one linked to level modules has its module list recomputed when it actually moved.
    void SetPosition(const Tavik_Vector_3& position);

    // The cameras (bit per camera) that see it: distance, module visibility, frustum. Always inline, as
    // is the brightness: the pass asks them of every corona every frame (the compiler otherwise keeps
    // them out of line), and most coronas are not linked to modules, whose test makes each camera
    // current in turn and stays out of line.
    [[gnu::always_inline]] uint32_t CalcCameraMask() {
        if ((m_uFlags & FLAG_LINKED_TO_MODULES) != 0) {
            return CalcCameraMaskThroughModules();
        }
        uint32_t mask = 0;
        const int32_t cameras = Tavik_Camera::s_iNumberOfCameras;
        for (int32_t camera = 0; camera < cameras && camera < static_cast<int32_t>(Tavik_Camera::kNumCameras); ++camera) {
            const Tavik_CameraData& data = Tavik_Camera::s_axCameraStorage[camera];
            const Tavik_Vector_3 offset = m_xPosition - data.m_xPosition;
            if (IsWithinDistance(offset) && IsInView(data, offset)) {
                mask |= 1u << camera;
            }
        }
        return mask;
    }
    // 0 to 255 for one camera: directional angle, distance fade from 60 to 75 units, near fade.
    [[gnu::always_inline]] float CalcBrightness(const Tavik_CameraData& camera) const {
        // One difference serves the distance, the angle and the depth: the way from the camera squares
        // to what the way to it does, and its negated dot with the direction is the angle's, but for
        // the sign of a zero, which leaves the brightness as it is.
        const Tavik_Vector_3 fromCamera = m_xPosition - camera.m_xPosition;
        const float distance = std::sqrt(fromCamera.Dot(fromCamera));
        float brightness = 255.0f;
        if ((m_uFlags & FLAG_DIRECTIONAL) != 0) {
            if (distance > 0.0f) {
                // Seen from behind a directional light still glows a little.
                const float facing = -m_xDirection.Dot(fromCamera) / distance;
                brightness = facing < 0.0f ? kBehindBrightness : kBehindBrightness + (255.0f - kBehindBrightness) * facing;
            } else {
                brightness = 0.0f;
            }
        }
        if ((m_uFlags & FLAG_IGNORES_DISTANCE) == 0 && distance > kFadeStartDistance) {
            brightness *= 1.0f - (distance - kFadeStartDistance) / (kMaxDistance - kFadeStartDistance);
        }
        if ((m_uFlags & FLAG_NO_NEAR_FADE) == 0) {
            const float depth = camera.m_xOrientation.GetColumn(2).Dot(fromCamera);
            if (depth < m_fSize) {
                brightness *= depth / m_fSize;
                if (brightness < 0.0f) {
                    brightness = 0.0f;
                }
            }
        }
        return brightness;
    }

    Tavik_Vector_3 m_xPosition;
    Tavik_Vector_3 m_xDirection;
    uint32_t m_uFlags = 0;
    float m_fSize = 0.0f;  // half the side of the square; also the culling radius and the near-fade distance
    int32_t m_iTextureIndex = 0;
    float m_afColour[3] = {};
    uint16_t m_ausModules[kMaxModules] = {0xFFFF, 0, 0, 0};
    int32_t m_iModuleHint = -1;

private:
    // The mask of a corona linked to level modules: each camera that passes the distance test is made
    // current for the module test (module visibility is kept per camera), and the current camera is
    // put back at the end.
    uint32_t CalcCameraMaskThroughModules();
    bool IsWithinDistance(const Tavik_Vector_3& offset) const {
        return (m_uFlags & FLAG_IGNORES_DISTANCE) != 0 || !(offset.Dot(offset) >= kMaxDistance * kMaxDistance);
    }
    // The frustum test of the corona's sphere on the camera's axes.
    bool IsInView(const Tavik_CameraData& camera, const Tavik_Vector_3& offset) const {
        const float x = camera.m_xOrientation.GetColumn(0).Dot(offset);
        const float y = camera.m_xOrientation.GetColumn(1).Dot(offset);
        const float z = camera.m_xOrientation.GetColumn(2).Dot(offset);
        const float radius = m_fSize;
        const float tanVertical = camera.m_fTanHalfHorizontalFOV * camera.m_fInvAspectRatio;
        return z + radius > 0.0f &&
               std::fabs(x) - z * camera.m_fTanHalfHorizontalFOV <= radius * camera.m_fOneOverCosHalfHorizontalFOV &&
               std::fabs(y) - z * tanVertical <= radius * camera.m_fOneOverCosHalfVerticalFOV;
    }
};

class Tavik_Corona_Handler {
public:
    static constexpr uint32_t kNodeSize = 16;

    // A zeroed corona's handle; -1 when memory ran out.
    int CreateCorona();
    // A new corona with the position, direction, flags, radius, texture and colour of the given one and
    // its module list computed; -1 when handle is not live or no corona could be made.
    int CopyCorona(int handle);
    // Frees the corona (a handle that is not live is ignored) and sets the handle to -1.
    void DestroyCorona(int& handle);
    // The record of a live handle; null for -1 or a freed handle.
    Tavik_Corona* GetCorona(int handle);
    // Frees every corona (between levels).
    void Reset();
    int GetNumLive() const;

    Tavik_TrackingHandlePool<Tavik_Corona> m_xPool{kNodeSize};
};

class Tavik_Corona_System {
public:
    static void Initialise();
    static void Shutdown();
    // Frees every corona (between levels).
    static void Reset();
    // Culls each corona per camera and draws the survivors.
    static void Render();

    // The console half.
    static void Platform_Initialise() {}
    static void Platform_Shutdown() {}
    static void Platform_RenderStart();
    static void Platform_RenderCorona(const Tavik_Corona& corona, uint32_t cameraMask);
    static void Platform_RenderEnd();

    static Tavik_Corona_Handler s_xHandler;
};
