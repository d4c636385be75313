#include "engine/platform/Tavik_GX_SmoothSkinRenderer.h"

#include "engine/platform/Tavik_GX_RecordedDraws.h"

void Tavik_GX_SmoothSkinRenderer::RenderSmoothSkin(uint32_t hash, uint32_t cameraMask, int32_t textureOverride,
                                                   float alpha) {
    Tavik_GX_RecordedDraw draw;
    draw.m_eKind = Tavik_GX_RecordedDraw::SMOOTH_SKIN;
    draw.m_uSkinHash = hash;
    draw.m_uCameraMask = cameraMask;
    draw.m_iTextureOverride = textureOverride;
    draw.m_fAlpha = alpha;
    Tavik_GX_RecordedDraws::Record(draw);
}

int32_t Tavik_GX_SmoothSkinRenderer::GetFirstMaterialIndex(uint32_t /*hash*/) { return -1; }

bool Tavik_GX_SmoothSkinRenderer::IsSkinOpaque(uint32_t /*hash*/) { return true; }
