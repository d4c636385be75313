// One corner of a painted shadow polygon as the GPU takes it directly in vertex format 3: position,
// colour (RGBA8, red in the top byte) and texture coordinate.
#pragma once

#include "engine/core/Tavik_Base.h"

struct Tavik_GX_Shadow_Vertex {
    float m_fX = 0.0f;
    float m_fY = 0.0f;
    float m_fZ = 0.0f;
    uint32_t m_uColour = 0;
    float m_fS = 0.0f;
    float m_fT = 0.0f;
};
static_assert(sizeof(Tavik_GX_Shadow_Vertex) == 24, "a shadow vertex is 24 bytes");
