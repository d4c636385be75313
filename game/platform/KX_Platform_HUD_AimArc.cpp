// The console half of the aim arc: one additive triangle strip in the owner's view, two vertices per
// point of the arc from its far end back to the hand, the texture across the ribbon and along it.
#include "console/graphics.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/platform/Tavik_GX.h"
#include "engine/platform/Tavik_GX_ImmediateDraw.h"
#include "engine/platform/Tavik_GX_Texture_Management.h"
#include "engine/render/Tavik_Camera.h"
#include "engine/render/Tavik_Render.h"
#include "engine/render/Tavik_Texture_Management.h"
#include "game/hud/KX_HUD.h"
#include "game/hud/KX_HUD_AimArc.h"
#include "game/player/KX_ClientActor_Player.h"

namespace gfx = console::gfx;

namespace {

constexpr uint8_t kArcVertexFormat = 3;

}  // namespace

// The colour holds red, green and blue in its low 24 bits; the shift drops anything above them.
// 0x336699 with a point alpha of 0x80 becomes 0x33669980.
void KX_HUD_AimArc::Platform_Render(const Point* points, uint32_t count, const Tavik_Vector_3& side,
                                    uint32_t colour) {
    if (count == 0) {
        return;
    }
    // Without a HUD or an owner the arc is drawn with whichever camera is already current.
    const KX_ClientActor_Player* const owner = m_pxHUD != nullptr ? m_pxHUD->GetOwner() : nullptr;
    if (owner != nullptr && Tavik_Camera::s_uCameraIndex != owner->GetLocalPlayerIndex()) {
        Tavik_Camera::SetCurrentCamera(owner->GetLocalPlayerIndex());
    }
    // Has to follow the camera choice above, since it applies the current camera.
    Tavik_Render::Platform_ApplyCameraSettings();

    Tavik_Render_States& states = Tavik_Render::CurrentStates;
    const int32_t texture = m_aiTextures[m_eType];
    // The index is checked against both ends of the storage table before the table is read.
    const bool textured = texture >= 0 && texture < Tavik_Texture_Management::MAX_TEXTURES &&
                          Tavik_GX_Texture_Management::s_apxTextureStorage[texture] != nullptr;
    if (textured) {
        states.SetTextureIndex(0, texture);
    } else {
        states.SetTextureIndexOrMark(0, Tavik_Render_States::kTextureIndexUnknown);
    }
    states.SetTranslucencyMode(TAVIK_TRANSLUCENCY_ADDITIVE);
    states.SetZBufferEnabled(true);
    // The depth test stays on, so nearer things hide the arc, but the arc writes no depth and
    // cannot hide what is drawn after it.
    states.SetZBufferWriteEnabled(false);
    states.SetCullMode(TAVIK_CULLMODE_NONE);
    states.SetAlphaReference(1);
    states.SetAlphaTest(true);
    Tavik_GX::Set3DProjection(true, false);
    // With lighting off, the vertex colour passes through the channel unchanged.
    gfx::SetChanCtrl(4, false, gfx::ColourSource::Register, gfx::ColourSource::Vertex, 0, gfx::DiffuseFn::None,
                     gfx::AttnFn::None);
    Tavik_GX_ImmediateDraw::DescribeDirectVertices();
    gfx::SetNumChans(1);
    gfx::SetTevOrder(0, 0, 0, gfx::kColourChannel0);
    gfx::SetTexCoordGen(0, gfx::TexGenSource::TexCoord0, gfx::kTexMtxIdentity, gfx::TexMtxType::Mtx2x4);
    gfx::SetNumTexGens(1);
    gfx::SetNumTevStages(1);
    // Without a texture the stage passes the vertex colour alone, so the arc still shows as a
    // plain ribbon.
    gfx::SetTevOp(0, textured ? gfx::TevMode::Modulate : gfx::TevMode::PassColour);

    // The count announced here must equal the vertices sent before End: 10 points make 20. It is
    // held in 16 bits, so at most 32767 points fit.
    gfx::Begin(gfx::Primitive::TriangleStrip, kArcVertexFormat, static_cast<uint16_t>(2 * count));
    // Testing before the decrement lets the unsigned index reach 0 without wrapping: 3 points are
    // visited as 2, 1, 0.
    for (uint32_t index = count; index-- > 0;) {
        const Point& point = points[index];
        // The colour word is RGBA for the vertex: the point's alpha in the low byte.
        const uint32_t vertexColour = (colour << 8) | point.m_ucAlpha;
        const Tavik_Vector_3 left = point.m_xPosition - side;
        const Tavik_Vector_3 right = point.m_xPosition + side;
        gfx::Position3f(left.x, left.y, left.z);
        gfx::Colour1u32(vertexColour);
        gfx::TexCoord2f(0.0f, point.m_fV);
        gfx::Position3f(right.x, right.y, right.z);
        gfx::Colour1u32(vertexColour);
        gfx::TexCoord2f(1.0f, point.m_fV);
    }
    gfx::End();
    // Depth writing is put back on; the other states stay as set here.
    states.SetZBufferWriteEnabled(true);
}
