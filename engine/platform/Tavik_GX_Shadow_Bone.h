// One queued shadow: a segment on the ground with a width and a strength.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Vector_3.h"

struct Tavik_GX_Shadow_Bone {
    Tavik_Vector_3 m_xStart;
    Tavik_Vector_3 m_xEnd;
    float m_fWidth = 0.0f;
    float m_fStrength = 0.0f;  // the shadow's alpha
};
