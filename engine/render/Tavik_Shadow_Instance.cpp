/*
 * Keeps one shadow camera, shared by all instances, which SetupCamera overwrites from the stored
 * camera data.
 */
#include "engine/render/Tavik_Shadow_Instance.h"

#include <cmath>

#include "engine/render/Tavik_Camera.h"

Tavik_Vector_3 Tavik_Shadow_Instance::s_xCameraPosition;
Tavik_Quat Tavik_Shadow_Instance::s_xCameraOrientation;
Tavik_Quat Tavik_Shadow_Instance::s_xCameraInverseOrientation;
Tavik_Frustum Tavik_Shadow_Instance::s_xCameraFrustum;

namespace {

constexpr float kNearDistance = 0.1f;

}  // namespace

void Tavik_Shadow_Instance::SetupCamera(unsigned cameraIndex, float farDistance) {
    // An index out of range leaves the previous shadow camera in place.
    if (cameraIndex >= Tavik_Camera::kNumCameras) {
        return;
    }
    const Tavik_CameraData& camera = Tavik_Camera::s_axCameraStorage[cameraIndex];
    s_xCameraPosition = camera.m_xPosition;
    s_xCameraOrientation = Tavik_Quat::FromRotationMatrix(camera.m_xOrientation);
    // The conjugate equals the inverse only for a unit quaternion, which a pure rotation matrix
    // gives.
    s_xCameraInverseOrientation = s_xCameraOrientation.Conjugate();
    // The camera stores half the angle, so 0.5 goes in as 1.0.
    s_xCameraFrustum.SetForFOV(2.0f * camera.m_fHalfHorizontalFOV, camera.m_fAspectRatio, kNearDistance,
                               farDistance);
}
