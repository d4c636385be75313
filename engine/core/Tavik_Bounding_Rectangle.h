// An axis-aligned screen rectangle: left, top, right, bottom (pixels or screen fractions, as the user
// of the rectangle says).
#pragma once

#include "engine/core/Tavik_Base.h"

struct Tavik_Bounding_Rectangle {
    float m_fLeft = 0.0f;
    float m_fTop = 0.0f;
    float m_fRight = 0.0f;
    float m_fBottom = 0.0f;

    float GetWidth() const { return m_fRight - m_fLeft; }
    float GetHeight() const { return m_fBottom - m_fTop; }
};
