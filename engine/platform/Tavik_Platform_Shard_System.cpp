// The console half of the glass shards: alpha-blended triangles, the effect's colour faded by its fade
// fraction, over its texture when it has one.
#include <cmath>

#include "console/graphics.h"
#include "engine/core/Tavik_Round.h"
#include "engine/fx/Tavik_Shard_System.h"
#include "engine/platform/Tavik_GX_ImmediateDraw.h"
#include "engine/platform/Tavik_GX_Texture_Management.h"
#include "engine/render/Tavik_Camera.h"
#include "engine/render/Tavik_Render.h"
#include "engine/render/Tavik_Texture_Management.h"

namespace gfx = console::gfx;

namespace {

// Draws the triangles of a shard effect as loose, unlit, alpha-blended geometry, once for each
// camera in its mask. Platform_BeginRender sets the state the effects share and must come first;
// Platform_Render then adds what differs per effect, namely its texture, combine mode and faded
// colour. Platform_EndRender turns depth writing back on for what is drawn next.
constexpr uint8_t kShardVertexFormat = 3;

}  // namespace

void Tavik_Shard_System::Platform_BeginRender() {
    Tavik_Render_States& states = Tavik_Render::CurrentStates;
    states.SetTranslucencyMode(TAVIK_TRANSLUCENCY_ALPHA_BLEND);
    states.SetZBufferEnabled(true);
    // Shards are still depth-tested against the scene, but being translucent they must not hide
    // what is drawn behind them later. Platform_EndRender undoes this.
    states.SetZBufferWriteEnabled(false);
    states.SetCullMode(TAVIK_CULLMODE_NONE);
    // Lighting is off and the colour comes from the vertices, so the value passed to Colour1u32
    // reaches the blend unchanged by lights.
    gfx::SetChanCtrl(4, false, gfx::ColourSource::Register, gfx::ColourSource::Vertex, 0, gfx::DiffuseFn::None,
                     gfx::AttnFn::None);
    Tavik_GX_ImmediateDraw::DescribeDirectVertices();
    gfx::SetNumChans(1);
    gfx::SetTevOrder(0, 0, 0, gfx::kColourChannel0);
    gfx::SetTexCoordGen(0, gfx::TexGenSource::TexCoord0, gfx::kTexMtxIdentity, gfx::TexMtxType::Mtx2x4);
    gfx::SetNumTexGens(1);
    gfx::SetNumTevStages(1);
}

void Tavik_Shard_System::Platform_EndRender() { Tavik_Render::CurrentStates.SetZBufferWriteEnabled(true); }

void Tavik_Shard_Effect::Platform_Render(uint32_t cameraMask) {
    Tavik_Render_States& states = Tavik_Render::CurrentStates;
    // The range checks must come before the array lookup, since m_iTexture may be negative or too
    // large.
    const bool textured = m_iTexture >= 0 && m_iTexture < Tavik_Texture_Management::MAX_TEXTURES &&
                          Tavik_GX_Texture_Management::s_apxTextureStorage[m_iTexture] != nullptr;
    if (textured) {
        states.SetTextureIndex(0, m_iTexture);
    } else {
        states.SetTextureIndexOrMark(0, Tavik_Render_States::kTextureIndexUnknown);
    }
    gfx::SetTevOp(0, textured ? gfx::TevMode::Modulate : gfx::TevMode::PassColour);
    // The top byte is the alpha: 0x80 (128) at a fade of 0.25 gives 96.
    const uint32_t alpha = static_cast<uint32_t>(
        Tavik_RoundHalfAwayFromZero(static_cast<float>(m_uColour >> 24) * (1.0f - m_fFade)));
    // Moves alpha from the top byte to the bottom one: 0x80112233 with a faded alpha of 96 becomes
    // 0x11223360.
    const uint32_t colour = ((m_uColour & 0x00FFFFFFu) << 8) | (alpha > 255 ? 255 : alpha);
    const uint32_t savedCamera = Tavik_Camera::s_uCameraIndex;
    for (uint32_t camera = 0; camera < Tavik_Camera::kNumCameras; ++camera) {
        if ((cameraMask & (1u << camera)) == 0) {
            continue;
        }
        Tavik_Camera::SetCurrentCamera(camera);
        Tavik_Render::Platform_ApplyCameraSettings();
        for (int32_t index = 0; index < m_iNumShards; ++index) {
            const Tavik_Shard& shard = *m_apxShards[index];
            gfx::Begin(gfx::Primitive::Triangles, kShardVertexFormat, 3);
            for (int corner = 0; corner < 3; ++corner) {
                gfx::Position3f(shard.m_axCorner[corner].x, shard.m_axCorner[corner].y, shard.m_axCorner[corner].z);
                gfx::Colour1u32(colour);
                gfx::TexCoord2f(shard.m_afU[corner], shard.m_afV[corner]);
            }
            gfx::End();
        }
        // Counted per camera: 10 shards seen by two cameras add 20.
        Tavik_Render::s_iNumTriPassesRendered += m_iNumShards;
    }
    Tavik_Camera::SetCurrentCamera(savedCamera);
}
