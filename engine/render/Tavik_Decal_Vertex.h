// One corner of a decal strip or of a polygon being clipped: a position and a texture coordinate. The
// shadow renderer's clipper works on these too (positions only).
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Vector_3.h"

struct Tavik_Decal_Vertex {
    Tavik_Vector_3 m_xPosition;
    float m_fS = 0.0f;
    float m_fT = 0.0f;

    // All five values: the ring uses this to find the join between two old strips.
    constexpr bool operator==(const Tavik_Decal_Vertex& xOther) const {
        return m_xPosition == xOther.m_xPosition && m_fS == xOther.m_fS && m_fT == xOther.m_fT;
    }
    constexpr bool operator!=(const Tavik_Decal_Vertex& xOther) const { return !(*this == xOther); }
};
static_assert(sizeof(Tavik_Decal_Vertex) == 20, "a decal vertex is five floats");
