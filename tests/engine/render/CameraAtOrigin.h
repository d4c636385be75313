// Camera 0 as the only camera, with its defaults, at the origin and looking down +z; the cameras as they
// were come back when it goes.
#pragma once

#include <cstdint>

#include "engine/render/Tavik_Camera.h"

class OneCameraAtOrigin {
public:
    OneCameraAtOrigin() : savedCount_(Tavik_Camera::s_iNumberOfCameras), saved_(Tavik_Camera::s_axCameraStorage[0]) {
        Tavik_Camera::SetNumberOfCameras(1);
        Tavik_Camera::SetCurrentCamera(0);
        Tavik_Camera::SetToDefaults();
        Tavik_Camera::s_axCameraStorage[0].m_xPosition = Tavik_Vector_3(0.0f, 0.0f, 0.0f);
        Tavik_Camera::s_axCameraStorage[0].m_xOrientation = Tavik_Matrix_3x3();
    }
    ~OneCameraAtOrigin() {
        Tavik_Camera::s_axCameraStorage[0] = saved_;
        Tavik_Camera::s_iNumberOfCameras = savedCount_;
    }
    OneCameraAtOrigin(const OneCameraAtOrigin&) = delete;
    OneCameraAtOrigin& operator=(const OneCameraAtOrigin&) = delete;

private:
    int32_t savedCount_;
    Tavik_CameraData saved_;
};
