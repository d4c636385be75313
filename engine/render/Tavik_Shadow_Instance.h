// A shadow cast by a registered caster through the console's shadow passes, and the camera those passes
// look through. No caster registers on this console; the camera is still set up each frame.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Frustum.h"
#include "engine/core/Tavik_Quat.h"
#include "engine/core/Tavik_Vector_3.h"

class Tavik_Shadow_Instance {
public:
    virtual ~Tavik_Shadow_Instance() = default;
    // Works out m_fDistance (from the shadow camera) before the instances are sorted.
    virtual void UpdateDistance() {}

    // Takes camera cameraIndex's position, orientation (as a quaternion and its conjugate) and field of
    // view, with near distance 0.1 and the given far distance.
    static void SetupCamera(unsigned cameraIndex, float farDistance);

    float m_fDistance = 0.0f;

    static Tavik_Vector_3 s_xCameraPosition;
    static Tavik_Quat s_xCameraOrientation;
    static Tavik_Quat s_xCameraInverseOrientation;
    static Tavik_Frustum s_xCameraFrustum;
};
