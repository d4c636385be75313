#include "engine/render/Tavik_Shadow_Instance.h"

#include <cmath>

#include "engine/render/Tavik_Camera.h"

Tavik_Vector_3 Tavik_Shadow_Instance::s_xCameraPosition;
Tavik_Quat Tavik_Shadow_Instance::s_xCameraOrientation;
Tavik_Quat Tavik_Shadow_Instance::s_xCameraInverseOrientation;
Tavik_Frustum Tavik_Shadow_Instance::s_xCameraFrustum;

namespace {

constexpr float kNearDistance = 0.1f;
// Square roots are taken only of values clear of zero, so a degenerate matrix gives no NaN.
constexpr float kSmallestRootable = 1e-15f;

float SafeRoot(float value) { return value > kSmallestRootable ? std::sqrt(value) : 0.0f; }

// The trace method: from the trace when it is positive, otherwise from the largest diagonal element.
Tavik_Quat QuatFromMatrix(const Tavik_Matrix_3x3& matrix) {
    const float (&m)[3][3] = matrix.m;
    Tavik_Quat result;
    const float trace = m[0][0] + m[1][1] + m[2][2];
    if (trace > 0.0f) {
        const float root = SafeRoot(trace + 1.0f);
        result.w = root * 0.5f;
        const float scale = root > 0.0f ? 0.5f / root : 0.0f;
        result.x = (m[2][1] - m[1][2]) * scale;
        result.y = (m[0][2] - m[2][0]) * scale;
        result.z = (m[1][0] - m[0][1]) * scale;
        return result;
    }
    int i = 0;
    if (m[1][1] > m[0][0]) {
        i = 1;
    }
    if (m[2][2] > m[i][i]) {
        i = 2;
    }
    static const int kNext[3] = {1, 2, 0};
    const int j = kNext[i];
    const int k = kNext[j];
    const float root = SafeRoot(m[i][i] - m[j][j] - m[k][k] + 1.0f);
    float q[3] = {};
    q[i] = root * 0.5f;
    const float scale = root > 0.0f ? 0.5f / root : 0.0f;
    result.w = (m[k][j] - m[j][k]) * scale;
    q[j] = (m[j][i] + m[i][j]) * scale;
    q[k] = (m[k][i] + m[i][k]) * scale;
    result.x = q[0];
    result.y = q[1];
    result.z = q[2];
    return result;
}

}  // namespace

void Tavik_Shadow_Instance::SetupCamera(unsigned cameraIndex, float farDistance) {
    if (cameraIndex >= Tavik_Camera::kNumCameras) {
        return;
    }
    const Tavik_CameraData& camera = Tavik_Camera::s_axCameraStorage[cameraIndex];
    s_xCameraPosition = camera.m_xPosition;
    s_xCameraOrientation = QuatFromMatrix(camera.m_xOrientation);
    s_xCameraInverseOrientation = s_xCameraOrientation.Conjugate();
    s_xCameraFrustum.SetForFOV(2.0f * camera.m_fHalfHorizontalFOV, camera.m_fAspectRatio, kNearDistance,
                               farDistance);
}
