// Arithmetic on frames (a position and a rotation quaternion, the tween store's element): turning a point,
// composing a parent with a child, and the trace-method conversion from an orientation matrix that every
// instance and attachment uses, so that all of them round alike.
#pragma once

#include "engine/animation/Tavik_Hierarchy_Skin.h"
#include "engine/core/Tavik_Matrix_3x3.h"
#include "engine/core/Tavik_Quat.h"
#include "engine/core/Tavik_Vector_3.h"

struct Tavik_Bone_Frame {
    // v turned by q: 2(u . v)u + (s^2 - u . u)v + 2s(u x v), u the vector and s the scalar part.
    static Tavik_Vector_3 Rotate(const Tavik_Quat& rotation, const Tavik_Vector_3& point) {
        const Tavik_Vector_3 axis(rotation.x, rotation.y, rotation.z);
        const float scalar = rotation.w;
        return axis * (2.0f * axis.Dot(point)) + point * (scalar * scalar - axis.Dot(axis)) +
               axis.Cross(point) * (2.0f * scalar);
    }

    static Tavik_Vector_3 Apply(const Tavik_Hierarchy_Bone_RestFrame& frame, const Tavik_Vector_3& point) {
        return Rotate(frame.m_xOri, point) + frame.m_xPos;
    }

    // The child frame placed in the parent's: (Qp applied to Pc plus Pp, Qp x Qc).
    static Tavik_Hierarchy_Bone_RestFrame Compose(const Tavik_Hierarchy_Bone_RestFrame& parent,
                                                  const Tavik_Hierarchy_Bone_RestFrame& child) {
        return {Apply(parent, child.m_xPos), parent.m_xOri * child.m_xOri};
    }

    static Tavik_Hierarchy_Bone_RestFrame Make(const Tavik_Vector_3& position, const Tavik_Quat& rotation) {
        Tavik_Hierarchy_Bone_RestFrame frame;
        frame.m_xPos = position;
        frame.m_xOri = rotation;
        return frame;
    }

    // The trace method; when the trace is not positive, the largest diagonal element leads, ties keeping the
    // earlier index.
    static Tavik_Quat QuatFromMatrix(const Tavik_Matrix_3x3& orientation) {
        return Tavik_Quat::FromRotationMatrix(orientation);
    }
};
