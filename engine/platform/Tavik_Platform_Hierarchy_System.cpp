// The console half of the bone evaluation: the skin and hierarchy draws, and the projected shadow under a
// smooth skin.
#include "engine/animation/Tavik_Animation.h"
#include "engine/animation/Tavik_Hierarchy_Skin.h"
#include "engine/animation/Tavik_Hierarchy_System.h"
#include "engine/platform/Tavik_GX_HierarchyRenderer.h"
#include "engine/platform/Tavik_GX_ShadowRenderer.h"
#include "engine/platform/Tavik_GX_SmoothSkinRenderer.h"
#include "engine/render/Tavik_Camera.h"

namespace {

// Beyond this distance from the one camera only a round shadow is drawn; from half of it on, the round
// shadow takes over from the limb shadows gradually.
constexpr float kLimbShadowFadeStart = 10.0f;
constexpr float kLimbShadowFadeLength = 10.0f;
constexpr float kBlobWidth = 0.6f;
constexpr float kBlobStrengthScale = 0.5f;
constexpr float kLimbStrengthScale = 0.375f;
// A bone this close to its parent (squared) adds nothing a limb shadow could show.
constexpr float kMinLimbLengthSquared = 0.04f;

void RenderBlobShadow(uint32_t cameraMask, float strength) {
    const Tavik_Vector_3 root = Tavik_Hierarchy_System::GetWorldspaceBonePos(0);
    Tavik_GX_ShadowRenderer::BeginRender();
    Tavik_GX_ShadowRenderer::AddShadow(root, root, kBlobWidth, kBlobStrengthScale * strength);
    const Tavik_Vector_3* reference =
        Tavik_Hierarchy_System::s_bBonesInWorldspace ? &root : Tavik_Hierarchy_System::s_pxPos;
    Tavik_GX_ShadowRenderer::EndRender(cameraMask, true, reference);
}

uint32_t MaskForDraw(uint32_t cameraMask) {
    return Tavik_Hierarchy_System::s_bJustRenderForCurCam ? (1u << Tavik_Camera::s_uCameraIndex) : cameraMask;
}

}  // namespace

void Tavik_Hierarchy_System::Platform_Initialise() {}
void Tavik_Hierarchy_System::Platform_Reset() {}
void Tavik_Hierarchy_System::Platform_Shutdown() {}

void Tavik_Hierarchy_System::Platform_RenderSkin(const Tavik_Animation* instance, float alpha, int32_t textureOverride,
                                                 uint32_t cameraMask, uint32_t flags, const Tavik_Vector_3& /*centre*/,
                                                 float /*radius*/) {
    if (instance == nullptr || instance->GetSkin() == nullptr) {
        return;
    }
    const uint32_t mask = MaskForDraw(cameraMask);
    // Drawing for the current camera alone (a picture-in-picture or reflection) casts no shadow.
    if (!s_bJustRenderForCurCam && (flags & RENDERFLAG_NO_SHADOW) == 0) {
        RenderGXShadow(mask, alpha);
    }
    Tavik_GX_SmoothSkinRenderer::RenderSmoothSkin(instance->GetSkin()->m_uNameHash, mask, textureOverride, alpha);
}

void Tavik_Hierarchy_System::Platform_RenderHierarchy(const Tavik_Animation* instance, uint32_t cameraMask,
                                                      uint32_t /*flags*/, const Tavik_Vector_3& /*centre*/,
                                                      float /*radius*/) {
    if (instance == nullptr || instance->GetSkin() == nullptr) {
        return;
    }
    Tavik_GX_HierarchyRenderer::RenderHierarchy(instance->GetSkin()->m_uNameHash, MaskForDraw(cameraMask),
                                                instance->GetAlpha());
}

void Tavik_Hierarchy_System::RenderGXShadow(uint32_t cameraMask, float alpha) {
    const Tavik_Hierarchy_Skin* const skin = s_pxSkin;
    if (skin == nullptr || skin->m_iNumBones <= 0) {
        return;
    }
    // Split screen: every player gets the cheap round shadow.
    if (Tavik_Camera::s_iNumberOfCameras > 1) {
        RenderBlobShadow(cameraMask, alpha);
        return;
    }
    Tavik_Camera::SetCurrentCamera(0);
    const Tavik_Vector_3 root = GetWorldspaceBonePos(0);
    const float distance = root.DistanceTo(Tavik_Camera::s_pxCurrentCamera->m_xPosition);
    if (distance >= kLimbShadowFadeStart + kLimbShadowFadeLength) {
        RenderBlobShadow(cameraMask, alpha);
        return;
    }
    float limbStrength = kLimbStrengthScale * alpha;
    if (distance > kLimbShadowFadeStart) {
        const float fade = (distance - kLimbShadowFadeStart) / kLimbShadowFadeLength;
        RenderBlobShadow(cameraMask, fade);
        limbStrength *= 1.0f - fade;
    }

    // Limb shadows need the parents' section boxes for their widths; a skin without section boxes
    // (a smooth skin whose boxes never loaded) has none to cast.
    if (skin->m_pxSectionBBs == nullptr || skin->m_piParentIndices == nullptr) {
        return;
    }
    int32_t boneCount = skin->m_iNumBones;
    if (boneCount > kMaxBones) {
        boneCount = kMaxBones;
    }
    Tavik_GX_ShadowRenderer::BeginRender();
    for (int32_t bone = 1; bone < boneCount; ++bone) {
        const int32_t parent = skin->m_piParentIndices[bone];
        const Tavik_Bounding_Box* const parentBox = skin->GetSectionBB(parent);
        if (parentBox == nullptr) {
            continue;
        }
        const Tavik_Vector_3 from = GetWorldspaceBonePos(bone);
        const Tavik_Vector_3 to = GetWorldspaceBonePos(parent);
        if (from.SqdDistanceTo(to) > kMinLimbLengthSquared) {
            Tavik_GX_ShadowRenderer::AddShadow(from, to, parentBox->maxZ - parentBox->minZ, limbStrength);
        }
    }
    Tavik_GX_ShadowRenderer::EndRender(cameraMask, false, nullptr);
}
