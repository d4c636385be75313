// The console half of the skin: its texture and opacity come from the mesh renderer that draws it (the
// smooth-skin renderer for a skin with smooth-skin records, the hierarchy renderer otherwise).
#include "engine/animation/Tavik_Hierarchy_Skin.h"
#include "engine/platform/Tavik_GX_HierarchyRenderer.h"
#include "engine/platform/Tavik_GX_SmoothSkinRenderer.h"
#include "engine/render/Tavik_Material_System.h"

int32_t Tavik_Hierarchy_Skin::Platform_GetTextureIndex() const {
    const int32_t iMaterial = IsSmoothSkin() ? Tavik_GX_SmoothSkinRenderer::GetFirstMaterialIndex(m_uNameHash)
                                             : Tavik_GX_HierarchyRenderer::GetMaterialIndex(m_uNameHash);
    return Tavik_Material_System::GetTextureID(iMaterial, 0);
}

bool Tavik_Hierarchy_Skin::Platform_IsOpaque() const {
    return IsSmoothSkin() ? Tavik_GX_SmoothSkinRenderer::IsSkinOpaque(m_uNameHash)
                          : Tavik_GX_HierarchyRenderer::IsSkinOpaque(m_uNameHash);
}
