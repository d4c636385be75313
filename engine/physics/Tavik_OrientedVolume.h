// A box turned about its centre by a quaternion, with a point-inside test: the shape of volume
// triggers, zones and usable objects.
#pragma once

#include "engine/core/Tavik_Base.h"

#include "engine/core/Tavik_Bounding_Box.h"
#include "engine/core/Tavik_Quat.h"
#include "engine/core/Tavik_Vector_3.h"

class Tavik_OrientedVolume {
public:
    // The axis-aligned box before turning.
    Tavik_Bounding_Box m_xBox;
    // A unit quaternion turning the box about its centre.
    Tavik_Quat m_xOrientation;

    Tavik_OrientedVolume() = default;
    Tavik_OrientedVolume(const Tavik_Bounding_Box& xBox, const Tavik_Quat& xOrientation)
        : m_xBox(xBox), m_xOrientation(xOrientation) {}

    void Set(const Tavik_Bounding_Box& xBox, const Tavik_Quat& xOrientation) {
        m_xBox = xBox;
        m_xOrientation = xOrientation;
    }

    // True when the point is inside the turned box; points on a face are inside.
    bool Contains(const Tavik_Vector_3& xPoint) const;
};
