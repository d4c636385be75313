// How one kind of decal looks: where its picture sits in its texture, how big its box is per unit of
// decal size, which texture it uses and how it is placed. The game supplies the table.
#pragma once

#include "engine/core/Tavik_Base.h"

struct Tavik_Decal_Template {
    // Turned by a random angle, whatever angle the caller passes.
    static constexpr uint32_t kFlagRandomRotation = 0x2;
    // Tinted by the precomputed lighting at the decal.
    static constexpr uint32_t kFlagLit = 0x4;
    // Carried in the table; nothing here reads it.
    static constexpr uint32_t kFlagCarried = 0x8;

    float m_fSOffset = 0.0f;
    float m_fTOffset = 0.0f;
    float m_fSScale = 1.0f;
    float m_fTScale = 1.0f;
    float m_fHalfWidthFactor = 0.0f;
    float m_fHalfHeightFactor = 0.0f;
    float m_fHalfDepthFactor = 0.0f;
    int32_t m_iTexture = -1;  // set when the game registers its textures
    uint32_t m_uFlags = 0;
};
