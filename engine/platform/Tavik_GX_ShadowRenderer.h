// The console's shadow renderer: characters' round and limb shadows, each a segment on the ground with a
// width and a strength, queued between BeginRender and EndRender and painted onto the ground below.
// Queueing is built; the painting is not yet: EndRender records each queued shadow
// (Tavik_GX_RecordedDraws) in place of drawing it.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Vector_3.h"

// One queued shadow.
struct Tavik_GX_Shadow_Bone {
    Tavik_Vector_3 m_xStart;
    Tavik_Vector_3 m_xEnd;
    float m_fWidth = 0.0f;
    float m_fStrength = 0.0f;  // the shadow's alpha
};

class Tavik_GX_ShadowRenderer {
public:
    static constexpr uint32_t kMaxShadows = 32;

    static void BeginRender();
    // Queued while fewer than 32 are; further ones are ignored.
    static void AddShadow(const Tavik_Vector_3& start, const Tavik_Vector_3& end, float width, float strength);
    // Draws the queued shadows for every camera in the mask: one whole-body shadow about the reference
    // position, or limb shadows without one.
    static void EndRender(uint32_t cameraMask, bool wholeBody, const Tavik_Vector_3* reference);

    static uint32_t s_uNumShadows;
    static Tavik_GX_Shadow_Bone s_axShadowBones[kMaxShadows];
};
