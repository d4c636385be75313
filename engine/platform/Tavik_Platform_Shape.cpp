// The console half of shapes: materials, opacity, bounds and drawing come from the GPU shape renderer.
#include "engine/platform/Tavik_GX_ShapeRenderer.h"
#include "engine/render/Tavik_Material_System.h"
#include "engine/render/Tavik_Shape_Instance.h"
#include "engine/render/Tavik_Shape_System.h"

namespace {

// Material flags that make a shape translucent: blending, and the translucent mark.
constexpr uint32_t kMaterialBlends = 0x2;
constexpr uint32_t kMaterialTranslucent = 0x1000;

}  // namespace

int32_t Tavik_Shape::Platform_GetMaterialIdx() const { return Tavik_GX_ShapeRenderer::GetShapeMaterial(m_uHash); }

bool Tavik_Shape::Platform_IsOpaque() const {
    const Tavik_Material* const pxMaterial = Tavik_Material_System::GetMaterial(Platform_GetMaterialIdx());
    return pxMaterial == nullptr || (pxMaterial->m_uFlags & (kMaterialBlends | kMaterialTranslucent)) == 0;
}

void Tavik_Shape::Platform_Render(const Tavik_Shape_Instance* pxInstance, uint32_t /*uPackedColour*/,
                                  uint32_t uCameraMask) {
    if (pxInstance == nullptr) {
        return;
    }
    pxInstance->UpdateLighting();
    Tavik_GX_ShapeRenderer::RenderShape(pxInstance->GetShapeHash(), uCameraMask, pxInstance->GetPosition(),
                                        pxInstance->GetOrientation(), pxInstance->GetAlpha());
}

bool Tavik_Shape::Platform_GetMeshBox(uint32_t uHash, Tavik_Bounding_Box& xBox) {
    return Tavik_GX_ShapeRenderer::GetShapeBoundingBox(uHash, xBox);
}
