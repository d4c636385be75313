// Arithmetic on frames (a position and a rotation quaternion, the tween store's element): turning a point,
// composing a parent with a child, and the trace-method conversion from an orientation matrix that every
// instance and attachment uses, so that all of them round alike.
#pragma once

#include <cmath>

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
        const float(&m)[3][3] = orientation.m;
        const float trace = m[0][0] + m[1][1] + m[2][2];
        if (trace > 0.0f) {
            const float root = std::sqrt(trace + 1.0f);
            const float scale = 0.5f / root;
            return {(m[2][1] - m[1][2]) * scale, (m[0][2] - m[2][0]) * scale, (m[1][0] - m[0][1]) * scale,
                    0.5f * root};
        }
        int i = 0;
        if (m[1][1] > m[i][i]) {
            i = 1;
        }
        if (m[2][2] > m[i][i]) {
            i = 2;
        }
        const int j = (i + 1) % 3;
        const int k = (j + 1) % 3;
        const float root = std::sqrt(m[i][i] - m[j][j] - m[k][k] + 1.0f);
        float q[3];
        q[i] = 0.5f * root;
        const float scale = root != 0.0f ? 0.5f / root : 0.0f;
        q[j] = (m[j][i] + m[i][j]) * scale;
        q[k] = (m[k][i] + m[i][k]) * scale;
        return {q[0], q[1], q[2], (m[k][j] - m[j][k]) * scale};
    }
};
