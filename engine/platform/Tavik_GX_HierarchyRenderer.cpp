#include "engine/platform/Tavik_GX_HierarchyRenderer.h"

#include "engine/platform/Tavik_GX_RecordedDraws.h"

void Tavik_GX_HierarchyRenderer::RenderHierarchy(uint32_t hash, uint32_t cameraMask, float alpha) {
    Tavik_GX_RecordedDraw draw;
    draw.m_eKind = Tavik_GX_RecordedDraw::HIERARCHY;
    draw.m_uSkinHash = hash;
    draw.m_uCameraMask = cameraMask;
    draw.m_fAlpha = alpha;
    Tavik_GX_RecordedDraws::Record(draw);
}

int32_t Tavik_GX_HierarchyRenderer::GetMaterialIndex(uint32_t /*hash*/) { return -1; }

bool Tavik_GX_HierarchyRenderer::IsSkinOpaque(uint32_t /*hash*/) { return true; }
