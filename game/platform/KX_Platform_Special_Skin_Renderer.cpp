// The console half of the special skins. Translucent draws are the normal skin and hierarchy draws with
// their alpha; depth-only and destructible draws are empty on this console. A hologram lays down its depth
// first (so that only its nearest surface shows), then adds its texture's colour unlit, through the
// frame's flicker stretch when one is on.
#include "console/graphics.h"
#include "engine/animation/Tavik_Animation.h"
#include "engine/animation/Tavik_Hierarchy_Skin.h"
#include "engine/animation/Tavik_Hierarchy_System.h"
#include "engine/core/Tavik_Round.h"
#include "engine/platform/Tavik_GX.h"
#include "engine/platform/Tavik_GX_HierarchyRenderer.h"
#include "engine/platform/Tavik_GX_MeshSupport.h"
#include "engine/platform/Tavik_GX_RecordedDraws.h"
#include "engine/platform/Tavik_GX_SmoothSkinRenderer.h"
#include "engine/platform/Tavik_GX_Texture_Management.h"
#include "engine/render/Tavik_Camera.h"
#include "engine/render/Tavik_Material_System.h"
#include "engine/render/Tavik_Render.h"
#include "engine/render/Tavik_TextureAnimation_System.h"
#include "game/fx/KX_Special_Skin_Renderer.h"

namespace gfx = console::gfx;

namespace {

using C = gfx::TevColourArg;
using A = gfx::TevAlphaArg;

// The renderers' triangle counters of smooth skins and of hierarchies.
constexpr uint32_t kSkinTriangleCounter = 4;
constexpr uint32_t kHierarchyTriangleCounter = 3;
constexpr uint8_t kAlphaConstant = 0;

// With a, b and c all Zero, as every call here has it, the stage's blend drops out and the result
// is just d times the scale. It is clamped and left in Prev, where a following stage can pick it
// up.
void ColourStage(uint8_t stage, C a, C b, C c, C d, gfx::TevScale scale = gfx::TevScale::One) {
    gfx::SetTevColourIn(stage, a, b, c, d);
    gfx::SetTevColourOp(stage, gfx::TevOp::Add, gfx::TevBias::Zero, scale, true, gfx::TevRegister::Prev);
}

// The alpha twin of ColourStage, fixed at scale One, so a doubled colour in the same stage does
// not double its alpha.
void AlphaStage(uint8_t stage, A a, A b, A c, A d) {
    gfx::SetTevAlphaIn(stage, a, b, c, d);
    gfx::SetTevAlphaOp(stage, gfx::TevOp::Add, gfx::TevBias::Zero, gfx::TevScale::One, true, gfx::TevRegister::Prev);
}

// With justCurrentCamera the caller's mask is ignored and replaced by a single bit: camera 2 gives
// 1 << 2, which is 4.
uint32_t MaskForDraw(uint32_t cameraMask, bool justCurrentCamera) {
    return justCurrentCamera ? (1u << Tavik_Camera::s_uCameraIndex) : cameraMask;
}

// The count is held to the size of the camera storage, because UseCamera indexes that array with
// every number below it. A count of zero is harmless: the camera loops start at count - 1 and then
// run no turns.
int32_t CameraCount() {
    const int32_t cameras = Tavik_Camera::s_iNumberOfCameras;
    return cameras > static_cast<int32_t>(Tavik_Camera::kNumCameras) ? static_cast<int32_t>(Tavik_Camera::kNumCameras)
                                                                      : cameras;
}

// Makes the camera current and applies its view when it is in the mask and active.
bool UseCamera(int32_t camera, uint32_t mask) {
    // A refused camera changes nothing: the camera that was current stays current and its view
    // stays applied. Callers must skip the draw on false, or it would land in the previous
    // camera's view.
    if ((mask & (1u << camera)) == 0 || !Tavik_Camera::s_axCameraStorage[camera].m_bActive) {
        return false;
    }
    // The order matters: the settings applied next are those of the current camera.
    Tavik_Camera::SetCurrentCamera(static_cast<uint32_t>(camera));
    Tavik_Render::Platform_ApplyCameraSettings();
    return true;
}

// A child animation (a weapon in a hand) flickers and fades with the body it hangs on.
void HologramAlphaAndCentre(const Tavik_Animation* instance, float givenAlpha, float& alpha, Tavik_Vector_3& centre) {
    // A child takes its alpha and centre from the parent and ignores givenAlpha, so the flicker
    // stretches weapon and body about the same point. Only the direct parent is asked.
    if (instance->m_pxParent != nullptr) {
        alpha = instance->m_pxParent->GetAlpha();
        centre = instance->m_pxParent->m_xBoundingSphereCentre;
        return;
    }
    alpha = givenAlpha;
    const Tavik_Hierarchy_Skin* const skin = instance->GetSkin();
    // The skin's box is in rest-pose space, so its centre is moved by as much as bone 0 has moved
    // from its rest position. With bone 0 at rest at (0, 1, 0) and now at (5, 1, 0), the centre
    // shifts by (5, 0, 0). The bone position comes from the hierarchy system's shared pose, not
    // from the instance, so that pose must be this instance's when the draw is called.
    centre = skin->m_xBB.GetCentre();
    if (skin->m_iNumBones > 0 && skin->m_pxRestPos != nullptr) {
        centre = centre + (Tavik_Hierarchy_System::GetWorldspaceBonePos(0) - skin->m_pxRestPos[0]);
    }
}

// The flicker's stretch as the model matrix of a skin whose vertices are in world space already.
void LoadSkinFlicker(const Tavik_Vector_3& centre) {
    // When no flicker is on, nothing is loaded here and the skin draws with the position matrix
    // already in place.
    float flicker[3][4];
    if (KX_Special_Skin_Renderer::GetFlickerMatrix(centre, flicker)) {
        Tavik_GX_MeshSupport::LoadModelMatrix(flicker);
    }
}

// A rigid part's bone matrix, stretched by the flicker when one is on.
void LoadPartMatrix(int32_t bone, const Tavik_Vector_3& centre) {
    float boneMatrix[3][4];
    Tavik_GX_MeshSupport::ComposeMatrix34(Tavik_Hierarchy_System::GetWorldspaceBoneOri(bone),
                                          Tavik_Hierarchy_System::GetWorldspaceBonePos(bone), boneMatrix);
    float flicker[3][4];
    if (KX_Special_Skin_Renderer::GetFlickerMatrix(centre, flicker)) {
        float stretched[3][4];
        // The bone matrix applies first and the flicker second, since the flicker stretches about
        // a centre in world space. Swapping the two would stretch each part about a point in its
        // own bone's space. The product goes to a third array, so neither input is overwritten.
        gfx::Concat34(flicker, boneMatrix, stretched);
        Tavik_GX_MeshSupport::LoadModelMatrix(stretched);
    } else {
        Tavik_GX_MeshSupport::LoadModelMatrix(boneMatrix);
    }
}

void CountTriangles(uint32_t counter, uint32_t triangles) { Tavik_Render::AddTrianglesRendered(counter, triangles); }

// Both hologram draws call this before they look for a mesh or ask whether the hardware is ready,
// so a draw is recorded even when nothing reaches the screen. The alpha recorded is the one after
// any parent's has replaced the given one.
void RecordHologram(Tavik_GX_RecordedDraw::Kind kind, const Tavik_Animation* instance, uint32_t mask, float alpha,
                    int32_t textureOverride) {
    Tavik_GX_RecordedDraw draw;
    draw.m_eKind = kind;
    draw.m_uSkinHash = instance->GetSkin() != nullptr ? instance->GetSkin()->m_uNameHash : 0;
    draw.m_uCameraMask = mask;
    draw.m_iTextureOverride = textureOverride;
    draw.m_fAlpha = alpha;
    Tavik_GX_RecordedDraws::Record(draw);
}

}  // namespace

void KX_Special_Skin_Renderer::Platform_RenderDepthOnlySkin(const Tavik_Animation* /*instance*/, float /*alpha*/,
                                                            int32_t /*textureOverride*/, uint32_t /*cameraMask*/,
                                                            uint32_t /*flags*/, const Tavik_Vector_3& /*centre*/,
                                                            float /*radius*/, bool /*justCurrentCamera*/) {}

void KX_Special_Skin_Renderer::Platform_RenderDepthOnlyHierarchy(const Tavik_Animation* /*instance*/,
                                                                 uint32_t /*cameraMask*/, uint32_t /*flags*/,
                                                                 const Tavik_Vector_3& /*centre*/, float /*radius*/,
                                                                 bool /*justCurrentCamera*/) {}

void KX_Special_Skin_Renderer::Platform_RenderDestructibleHierarchy(const Tavik_Animation* /*instance*/,
                                                                   uint32_t /*cameraMask*/, uint32_t /*flags*/,
                                                                   const Tavik_Vector_3& /*centre*/, float /*radius*/,
                                                                   bool /*justCurrentCamera*/) {}

void KX_Special_Skin_Renderer::Platform_RenderTranslucentSkin(const Tavik_Animation* instance, float alpha,
                                                              int32_t textureOverride, uint32_t cameraMask,
                                                              uint32_t flags, const Tavik_Vector_3& centre,
                                                              float radius, bool /*justCurrentCamera*/) {
    // The mask goes through as it was given: justCurrentCamera does not narrow it here, unlike in
    // the hologram draws.
    Tavik_Hierarchy_System::Platform_RenderSkin(instance, alpha, textureOverride, cameraMask, flags, centre, radius);
}

void KX_Special_Skin_Renderer::Platform_RenderTranslucentHierarchy(const Tavik_Animation* instance,
                                                                   uint32_t cameraMask, uint32_t flags,
                                                                   const Tavik_Vector_3& centre, float radius,
                                                                   bool /*justCurrentCamera*/) {
    Tavik_Hierarchy_System::Platform_RenderHierarchy(instance, cameraMask, flags, centre, radius);
}

// Draws the whole skin twice: first depth alone for all batches in all chosen cameras, then
// colour. The centre and radius passed in are not used; HologramAlphaAndCentre works out the
// centre for the flicker.
void KX_Special_Skin_Renderer::Platform_RenderHologramSkin(const Tavik_Animation* instance, float givenAlpha,
                                                           int32_t textureOverride, uint32_t cameraMask,
                                                           uint32_t /*flags*/, const Tavik_Vector_3& /*centre*/,
                                                           float /*radius*/, bool justCurrentCamera) {
    if (instance == nullptr || instance->GetSkin() == nullptr) {
        return;
    }
    const uint32_t mask = MaskForDraw(cameraMask, justCurrentCamera);
    float alpha = givenAlpha;
    Tavik_Vector_3 centre;
    HologramAlphaAndCentre(instance, givenAlpha, alpha, centre);
    RecordHologram(Tavik_GX_RecordedDraw::HOLOGRAM_SKIN, instance, mask, alpha, textureOverride);

    Tavik_GX_SmoothSkin* const mesh = Tavik_GX_SmoothSkinRenderer::GetSkin(instance->GetSkin()->m_uNameHash);
    if (mesh == nullptr || mask == 0 || !Tavik_GX::ReadyToDraw()) {
        return;
    }
    Tavik_GX::Set3DProjection(true, false);
    Tavik_Render_States& states = Tavik_Render::CurrentStates;
    if (states.m_eCullMode != TAVIK_CULLMODE_FRONT) {
        states.SetCullMode(TAVIK_CULLMODE_FRONT);
    }
    // A refusal leaves before any draw and also before PostRenderVerts, which is reached only
    // after a BeginRender that succeeded.
    if (!mesh->BeginRender(mask)) {
        return;
    }
    const int32_t cameras = CameraCount();
    // The depth pass must cover every batch before the first colour is added. If each batch did
    // depth and colour together, a far batch drawn early would already have added its colour by
    // the time a nearer one wrote its depth.
    for (const bool depthPass : {true, false}) {
        if (depthPass) {
            Tavik_GX::SetupDepthOnly();
        }
        for (uint32_t batch = 0; batch < mesh->m_uNumMaterials; ++batch) {
            const Tavik_GX_SmoothSkin_Material& material = mesh->m_pxMaterials[batch];
            if (!depthPass) {
                // Set once per batch, ahead of the camera loop, since the material is the same for
                // each view. It is left out of the depth pass, where it would replace the
                // depth-only setup.
                SetupHologramRenderState(material.m_iMaterial, alpha);
            }
            // Counting down makes the lowest camera drawn the last one, and it stays current after
            // the loop. With two cameras the order is 1, then 0.
            for (int32_t camera = cameras - 1; camera >= 0; --camera) {
                if (!UseCamera(camera, mask)) {
                    continue;
                }
                // Loaded again for each camera, after UseCamera has applied that camera's view.
                LoadSkinFlicker(centre);
                if (material.m_xDisplayList.GetData() != nullptr) {
                    gfx::CallDisplayList(material.m_xDisplayList.GetData(), material.m_xDisplayList.GetSize());
                }
                // Counted per pass and per camera: a batch of 100 triangles seen by two cameras
                // adds 400.
                CountTriangles(kSkinTriangleCounter, material.m_uNumTriangles);
            }
        }
    }
    // Whatever draws next expects the plain view as position matrix 0.
    gfx::LoadPositionMatrix(Tavik_GX::s_xViewMatrix, 0);
    Tavik_GX_SmoothSkin_RenderBuffer::PostRenderVerts();
}

// The rigid-part counterpart of the hologram skin. The nesting is turned round: each camera
// finishes its depth pass and its colour pass before the next camera starts, so the material state
// is set again per part and per camera. The alpha is the instance's own unless a parent supplies
// it.
void KX_Special_Skin_Renderer::Platform_RenderHologramHierarchy(const Tavik_Animation* instance, uint32_t cameraMask,
                                                                uint32_t /*flags*/, const Tavik_Vector_3& /*centre*/,
                                                                float /*radius*/, bool justCurrentCamera) {
    if (instance == nullptr || instance->GetSkin() == nullptr) {
        return;
    }
    const uint32_t mask = MaskForDraw(cameraMask, justCurrentCamera);
    float alpha = instance->GetAlpha();
    Tavik_Vector_3 centre;
    HologramAlphaAndCentre(instance, instance->GetAlpha(), alpha, centre);
    RecordHologram(Tavik_GX_RecordedDraw::HOLOGRAM_HIERARCHY, instance, mask, alpha, -1);

    Tavik_GX_Hierarchy* const mesh = Tavik_GX_HierarchyRenderer::GetHierarchy(instance->GetSkin()->m_uNameHash);
    if (mesh == nullptr || mask == 0 || !Tavik_GX::ReadyToDraw()) {
        return;
    }
    // The strips' bones must be bones of the skeleton being drawn.
    const Tavik_Hierarchy_Skin* const skeleton = Tavik_Hierarchy_System::s_pxSkin;
    // Bones count from zero, so a skeleton of 20 bones accepts a highest bone of 19 at most. A
    // higher one would make LoadPartMatrix ask for a bone that the pose does not have.
    if (skeleton == nullptr || mesh->GetMaxBone() >= static_cast<uint32_t>(skeleton->GetNumBones())) {
        return;
    }
    mesh->BeginRender();
    const int32_t cameras = CameraCount();
    for (int32_t camera = cameras - 1; camera >= 0; --camera) {
        if (!UseCamera(camera, mask)) {
            continue;
        }
        for (const bool depthPass : {true, false}) {
            if (depthPass) {
                Tavik_GX::SetupDepthOnly();
            }
            for (uint32_t part = 0; part < mesh->m_uNumStrips; ++part) {
                const Tavik_GX_Hierarchy_Strip& strip = mesh->m_pxStrips[part];
                if (!depthPass) {
                    SetupHologramRenderState(strip.m_iMaterial, alpha);
                }
                // Each part hangs on one bone, so the matrix changes with every part and is needed
                // in both passes; the depth and the colour must fall on the same pixels.
                LoadPartMatrix(strip.m_uBone, centre);
                if (strip.m_pucList != nullptr) {
                    gfx::CallDisplayList(strip.m_pucList, strip.m_uListLength);
                }
                CountTriangles(kHierarchyTriangleCounter, strip.m_uNumTriangles);
            }
        }
        // Replaces the last part's bone matrix by the plain view of the camera just drawn. A
        // skipped camera does not get here, as it loaded no part matrix.
        gfx::LoadPositionMatrix(Tavik_GX::s_xViewMatrix, 0);
    }
    // Leaves stage 1 on swap table 0 for whatever draws next, as the two-stage setup uses that
    // stage.
    gfx::SetTevSwapMode(1, 0, 0);
}

// Sets the full colour-pass state for one material: texture, texture matrix, combiner stages,
// unlit channels and additive blending. The texture has to be chosen first, because the choice of
// stages below depends on how many channels the texture in slot 0 has loaded.
void KX_Special_Skin_Renderer::SetupHologramRenderState(int32_t materialIndex, float alpha) {
    const Tavik_Material* const material = Tavik_Material_System::GetMaterial(materialIndex);
    Tavik_Render_States& states = Tavik_Render::CurrentStates;
    // No material: no texture (-2 would only mark the cached state untextured).
    states.SetTextureIndexOrMark(0, material != nullptr ? material->m_aiTextureIDs[0] : -1);

    gfx::SetNumTexGens(1);
    Tavik_TextureAnimationOutput offset;
    uint8_t textureMatrix = gfx::kTexMtxIdentity;
    if (Tavik_Material_System::GetTextureAnimationState(materialIndex, nullptr, &offset)) {
        // Only a shift of u and v: with an offset of 0.25, a u of 0.5 samples at 0.75. The third
        // row may stay zero because a 2x4 texture matrix has just two rows.
        const float translation[3][4] = {{1.0f, 0.0f, 0.0f, offset.m_fU}, {0.0f, 1.0f, 0.0f, offset.m_fV}, {}};
        gfx::LoadTexMtx(translation, 0, gfx::TexMtxType::Mtx2x4);
        textureMatrix = 0;
    }
    gfx::SetTexCoordGen(0, gfx::TexGenSource::TexCoord0, textureMatrix, gfx::TexMtxType::Mtx2x4);

    // Clamped and truncated; an alpha that is not a number (a fade worked out from a corrupt place) is
    // transparent rather than an undefined conversion.
    gfx::SetTevKColour(kAlphaConstant, gfx::Colour{255, 255, 255, Tavik_UnitToByteTruncated(alpha)});
    // Only the two-stage branch below reads this constant. The one-stage branch takes its alpha
    // from the texture, so there the alpha passed in does not reach the output.
    gfx::SetTevKAlphaSel(0, gfx::KonstSel::K0A);
    gfx::SetTevSwapMode(0, 0, 0);
    if (Tavik_GX_Texture_Management::s_aucTextureChannelsLoaded[0] == 2) {
        // A separate alpha texture: the colour from the texture, the alpha the constant.
        gfx::SetNumTevStages(2);
        gfx::SetTevOrder(0, 0, 0, gfx::kColourChannel0);
        ColourStage(0, C::Zero, C::Zero, C::Zero, C::TexColour);
        AlphaStage(0, A::Zero, A::Zero, A::Zero, A::Konst);
        // Stage 1 samples nothing: it has no coordinate, map or colour channel and hands on the
        // colour and alpha that stage 0 left in Prev.
        gfx::SetTevOrder(1, gfx::kTexCoordNull, gfx::kTexMapNull, gfx::kColourNull);
        gfx::SetTevSwapMode(1, 0, 0);
        ColourStage(1, C::Zero, C::Zero, C::Zero, C::PrevColour);
        AlphaStage(1, A::Zero, A::Zero, A::Zero, A::PrevAlpha);
    } else {
        gfx::SetNumTevStages(1);
        gfx::SetTevOrder(0, 0, 0, gfx::kColourChannel0);
        // The colour is doubled and then clamped: a channel of 0.3 comes out as 0.6, one of 0.7 as
        // 1.0.
        ColourStage(0, C::Zero, C::Zero, C::Zero, C::TexColour, gfx::TevScale::Two);
        AlphaStage(0, A::Zero, A::Zero, A::Zero, A::TexAlpha);
    }

    // Unlit: both channels from registers of opaque white.
    gfx::SetChanAmbColour(4, gfx::Colour{255, 255, 255, 255});
    gfx::SetChanMatColour(4, gfx::Colour{255, 255, 255, 255});
    gfx::SetChanCtrl(4, false, gfx::ColourSource::Register, gfx::ColourSource::Register, 0);

    if (states.m_eTranslucencyMode != TAVIK_TRANSLUCENCY_ADDITIVE) {
        states.SetTranslucencyMode(TAVIK_TRANSLUCENCY_ADDITIVE);
    }
    // Without a position in the hierarchy system, the specular setup gets a default-constructed
    // one instead of reading through a null pointer.
    const Tavik_Vector_3 position =
        Tavik_Hierarchy_System::s_pxPos != nullptr ? *Tavik_Hierarchy_System::s_pxPos : Tavik_Vector_3();
    Tavik_GX::SetUpEntitySpecular(position, materialIndex);
}
