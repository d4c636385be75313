// The current camera's culling planes.
// Not built yet: a shell with its real name; the cameras already mark it for rebuilding on every change.
#pragma once

#include "engine/core/Tavik_Base.h"

class Tavik_Frustum_Planes {
public:
    // Set by every change of the current camera; the culling code rebuilds the planes when it is set.
    bool m_bNeedsRebuild = true;
    float m_afPlanes[4][4] = {};

    void SetFromCurrentCamera() { m_bNeedsRebuild = false; }
};
