// The console half of the coronas: one additive camera-facing quad per corona per camera that sees it,
// the glow texture modulated by the corona's colour times its brightness.
#include <cmath>

#include "console/graphics.h"
#include "engine/fx/Tavik_Corona_System.h"
#include "engine/platform/Tavik_GX.h"
#include "engine/platform/Tavik_GX_ImmediateDraw.h"
#include "engine/platform/Tavik_GX_Texture_Management.h"
#include "engine/render/Tavik_Camera.h"
#include "engine/render/Tavik_Render.h"
#include "engine/render/Tavik_Texture_Management.h"

namespace gfx = console::gfx;

namespace {

constexpr uint8_t kCoronaVertexFormat = 3;
// Coronas are counted with the other effects' triangles.
constexpr uint32_t kCoronaTriangleCounter = 9;

// Expects a value already on the 0 to 255 scale. The clamp keeps each result within one byte,
// since a larger one would spill into the neighbouring channel when shifted: 300 gives 255, -3
// gives 0 and 127.5 rounds to 128.
uint32_t ToByte(float value) {
    const float clamped = value < 0.0f ? 0.0f : (value > 255.0f ? 255.0f : value);
    return static_cast<uint32_t>(std::lround(clamped));
}

}  // namespace

// Sets up the state shared by the whole batch, so it has to run before the first
// Platform_RenderCorona. Depth is tested but not written: nearer geometry hides a corona, while
// overlapping coronas do not cut each other out and simply add up.
void Tavik_Corona_System::Platform_RenderStart() {
    Tavik_Render_States& states = Tavik_Render::CurrentStates;
    states.SetTextureOpMode(0);
    states.SetCullMode(TAVIK_CULLMODE_NONE);
    states.SetZBufferEnabled(true);
    states.SetZBufferWriteEnabled(false);
    states.SetTranslucencyMode(TAVIK_TRANSLUCENCY_ADDITIVE);
    states.SetAlphaTest(false);
    // Other passes bind textures of their own: the first corona binds its texture again.
    states.SetTextureIndexOrMark(0, Tavik_Render_States::kTextureIndexUnknown);
    gfx::SetChanCtrl(4, false, gfx::ColourSource::Register, gfx::ColourSource::Vertex, 0, gfx::DiffuseFn::Clamp,
                     gfx::AttnFn::None);
    Tavik_GX_ImmediateDraw::DescribeDirectVertices();
    gfx::SetTexCoordGen(0, gfx::TexGenSource::TexCoord0, gfx::kTexMtxIdentity, gfx::TexMtxType::Mtx2x4);
    gfx::SetNumTexGens(1);
    gfx::SetNumChans(1);
    Tavik_GX_ImmediateDraw::SetOneStageOnMap0();
    // The alpha arguments multiply texture alpha by vertex alpha; the vertices carry full alpha,
    // so the texture's own comes through.
    Tavik_GX_ImmediateDraw::SetStage0TextureTimesVertexColour(gfx::TevAlphaArg::Zero, gfx::TevAlphaArg::TexAlpha,
                                                              gfx::TevAlphaArg::RasAlpha, gfx::TevAlphaArg::Zero);
}

// A corona whose texture index is out of range or has no stored texture is dropped before any
// state changes. Neighbours in the batch with the same texture share one bind.
void Tavik_Corona_System::Platform_RenderCorona(const Tavik_Corona& corona, uint32_t cameraMask) {
    const int32_t texture = corona.m_iTextureIndex;
    if (texture < 0 || texture >= Tavik_Texture_Management::MAX_TEXTURES ||
        Tavik_GX_Texture_Management::s_apxTextureStorage[texture] == nullptr) {
        return;
    }
    Tavik_Render_States& states = Tavik_Render::CurrentStates;
    if (states.m_aiTextureIndex[0] != texture) {
        states.SetTextureIndex(0, texture);
    }
    // The loop moves the current camera, so the caller's is kept and put back at the end.
    const uint32_t savedCamera = Tavik_Camera::s_uCameraIndex;
    for (uint32_t camera = 0; camera < Tavik_Camera::kNumCameras; ++camera) {
        // One bit per camera: a mask of 5 draws for cameras 0 and 2.
        if ((cameraMask & (1u << camera)) == 0) {
            continue;
        }
        Tavik_Camera::SetCurrentCamera(camera);
        Tavik_GX::SetViewingArea();
        const Tavik_CameraData& data = Tavik_Camera::s_axCameraStorage[camera];
        // The offsets follow the camera's own axes, so the quad lies parallel to the screen. The
        // size is measured from the centre to an edge, which makes the quad twice that wide and
        // high.
        const Tavik_Vector_3 right = data.m_xOrientation.GetColumn(0) * corona.m_fSize;
        const Tavik_Vector_3 up = data.m_xOrientation.GetColumn(1) * corona.m_fSize;
        // Worked out for each camera, so one corona can differ in strength between views.
        const float brightness = corona.CalcBrightness(data);
        // Red goes in the top byte and full alpha in the lowest. Brightness 0.5 with colour 255,
        // 128, 0 packs to 0x804000FF.
        const uint32_t colour = (ToByte(brightness * corona.m_afColour[0]) << 24) |
                                (ToByte(brightness * corona.m_afColour[1]) << 16) |
                                (ToByte(brightness * corona.m_afColour[2]) << 8) | 0xFFu;
        // The corners run round the edge from top left, as the fan needs to split them into two
        // triangles; u and v below follow the same order.
        const Tavik_Vector_3 corners[4] = {corona.m_xPosition - right + up, corona.m_xPosition + right + up,
                                           corona.m_xPosition + right - up, corona.m_xPosition - right - up};
        const float u[4] = {0.0f, 1.0f, 1.0f, 0.0f};
        const float v[4] = {1.0f, 1.0f, 0.0f, 0.0f};
        // The count has to match the vertices sent before End, each as position, colour, then
        // texture coordinate.
        gfx::Begin(gfx::Primitive::TriangleFan, kCoronaVertexFormat, 4);
        for (int corner = 0; corner < 4; ++corner) {
            gfx::Position3f(corners[corner].x, corners[corner].y, corners[corner].z);
            gfx::Colour1u32(colour);
            gfx::TexCoord2f(u[corner], v[corner]);
        }
        gfx::End();
        Tavik_Render::AddTrianglesRendered(kCoronaTriangleCounter, 2);
    }
    Tavik_Camera::SetCurrentCamera(savedCamera);
}

// Depth writing is the one state put back here; the others stay as Platform_RenderStart left them.
void Tavik_Corona_System::Platform_RenderEnd() { Tavik_Render::CurrentStates.SetZBufferWriteEnabled(true); }
