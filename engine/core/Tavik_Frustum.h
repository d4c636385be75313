// A view volume as the renderer describes it: field of view, aspect ratio, near and far distances.
#pragma once

#include "engine/core/Tavik_Base.h"

class Tavik_Frustum {
public:
    void SetForFOV(float fFieldOfView, float fAspectRatio, float fNear, float fFar) {
        m_fFieldOfView = fFieldOfView;
        m_fAspectRatio = fAspectRatio;
        m_fNear = fNear;
        m_fFar = fFar;
    }

    float m_fFieldOfView = 0.0f;
    float m_fAspectRatio = 0.0f;
    float m_fNear = 0.0f;
    float m_fFar = 0.0f;
};
