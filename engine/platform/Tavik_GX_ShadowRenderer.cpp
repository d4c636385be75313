#include "engine/platform/Tavik_GX_ShadowRenderer.h"

#include "engine/platform/Tavik_GX_RecordedDraws.h"

uint32_t Tavik_GX_ShadowRenderer::s_uNumShadows = 0;
Tavik_GX_Shadow_Bone Tavik_GX_ShadowRenderer::s_axShadowBones[kMaxShadows];

void Tavik_GX_ShadowRenderer::BeginRender() { s_uNumShadows = 0; }

void Tavik_GX_ShadowRenderer::AddShadow(const Tavik_Vector_3& start, const Tavik_Vector_3& end, float width,
                                        float strength) {
    if (s_uNumShadows >= kMaxShadows) {
        return;
    }
    Tavik_GX_Shadow_Bone& shadow = s_axShadowBones[s_uNumShadows++];
    shadow.m_xStart = start;
    shadow.m_xEnd = end;
    shadow.m_fWidth = width;
    shadow.m_fStrength = strength;
}

void Tavik_GX_ShadowRenderer::EndRender(uint32_t cameraMask, bool wholeBody, const Tavik_Vector_3* reference) {
    for (uint32_t index = 0; index < s_uNumShadows; ++index) {
        const Tavik_GX_Shadow_Bone& shadow = s_axShadowBones[index];
        Tavik_GX_RecordedDraw draw;
        draw.m_eKind = Tavik_GX_RecordedDraw::SHADOW;
        draw.m_uCameraMask = cameraMask;
        draw.m_xStart = shadow.m_xStart;
        draw.m_xEnd = shadow.m_xEnd;
        draw.m_fWidth = shadow.m_fWidth;
        draw.m_fStrength = shadow.m_fStrength;
        draw.m_bWholeBody = wholeBody;
        draw.m_bHasReference = reference != nullptr;
        if (reference != nullptr) {
            draw.m_xReference = *reference;
        }
        Tavik_GX_RecordedDraws::Record(draw);
    }
}
