// The console half of the beams: every live beam as a camera-facing strip (or, seen end-on, two small
// squares at its ends) textured with its tile of the shared beam texture and added to the frame.
#include <cmath>

#include "console/graphics.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/fx/Tavik_Beam_System.h"
#include "engine/platform/Tavik_GX.h"
#include "engine/platform/Tavik_GX_ImmediateDraw.h"
#include "engine/platform/Tavik_GX_Texture_Management.h"
#include "engine/render/Tavik_Camera.h"
#include "engine/render/Tavik_Render.h"
#include "engine/render/Tavik_Texture_Management.h"
#include "engine/render/Tavik_TiledTextureManagement.h"

namespace gfx = console::gfx;

namespace {

constexpr uint8_t kBeamVertexFormat = 3;
constexpr const char* kBeamTexture = "beams.tpl";
constexpr uint32_t kBeamTextureGroup = 1;
// Beams are counted with the other effects' triangles.
constexpr uint32_t kBeamTriangleCounter = 9;
// Closer to the beam's own line than this, a beam is drawn end-on.
constexpr float kEndOnLimit = 1.0f - 0.0002f;


uint32_t PackColour(const float colour[4]) {
    uint32_t packed = 0;
    for (int channel = 0; channel < 4; ++channel) {
        const float clamped = colour[channel] < 0.0f ? 0.0f : (colour[channel] > 1.0f ? 1.0f : colour[channel]);
        packed = (packed << 8) | static_cast<uint32_t>(std::lround(clamped * 255.0f));
    }
    return packed;
}

Tavik_Vector_3 Normalised(const Tavik_Vector_3& vector) {
    const float length = std::sqrt(vector.Dot(vector));
    return length > 0.0f ? vector * (1.0f / length) : vector;
}

// The beam texture's index: added and loaded the first time beams are drawn. It is looked up by name each
// time, so a texture system started afresh since (which forgets every index) gets it added again; a file
// that failed to load stays registered and is not looked for again.
int32_t BeamTexture() {
    const int32_t index = Tavik_Texture_Management::GetIndexFromHashID(Tavik_GetHashID_IgnoreExtension(kBeamTexture));
    if (index >= 0) {
        return index;
    }
    const int32_t added = Tavik_Texture_Management::AddTextureWithResetGroup(kBeamTexture, kBeamTextureGroup, nullptr);
    if (added >= 0) {
        Tavik_Texture_Management::LoadTextures();
    }
    return added;
}

void Vertex(const Tavik_Vector_3& position, uint32_t colour, float u, float v) {
    gfx::Position3f(position.x, position.y, position.z);
    gfx::Colour1u32(colour);
    gfx::TexCoord2f(u, v);
}

void DrawBeam(const Tavik_Beam& beam, const Tavik_CameraData& camera) {
    const InternalTiledTextureInfo* const tile =
        Tavik_TiledTextureManagement::GetTileInfo(beam.m_pxTemplate->m_iTileHandle);
    if (tile == nullptr) {
        return;
    }
    const float uMin = tile->m_fLeft;
    const float vMin = tile->m_fTop;
    const float uMax = tile->m_fRight;
    const float vMax = tile->m_fBottom;
    const float uMid = 0.5f * (uMin + uMax);
    const float vMid = 0.5f * (vMin + vMax);
    float nearColour[4];
    float farColour[4];
    beam.CalcCurColours(nearColour, farColour);
    const uint32_t nearPacked = PackColour(nearColour);
    const uint32_t farPacked = PackColour(farColour);
    float nearRadius = 0.0f;
    float farRadius = 0.0f;
    beam.CalcCurRadii(nearRadius, farRadius);
    const Tavik_Vector_3 start = beam.m_xStart;
    const Tavik_Vector_3 far = beam.CalcCurFarPos();
    const Tavik_Vector_3 toEye = Normalised(camera.m_xPosition - start);
    const float alongBeam = std::fabs(toEye.Dot(beam.m_xDirection));
    const Tavik_Vector_3 forward = camera.m_xOrientation.GetColumn(2);
    const Tavik_Vector_3 side =
        alongBeam >= 1.0f ? camera.m_xOrientation.GetColumn(0) : Normalised(beam.m_xDirection.Cross(toEye));
    const Tavik_Vector_3 across = Normalised(forward.Cross(side));
    const Tavik_Vector_3 up = forward.Cross(across);
    if (alongBeam <= kEndOnLimit) {
        gfx::Begin(gfx::Primitive::TriangleStrip, kBeamVertexFormat, 6);
        Vertex(start + across * nearRadius, nearPacked, uMin, vMin);
        Vertex(start - up * nearRadius, nearPacked, uMin, vMid);
        Vertex(start + up * nearRadius, nearPacked, uMid, vMin);
        Vertex(far - up * farRadius, farPacked, uMid, vMax);
        Vertex(far + up * farRadius, farPacked, uMax, vMid);
        Vertex(far - across * farRadius, farPacked, uMax, vMax);
        gfx::End();
    } else {
        // Seen along its length: a small square around each end.
        gfx::Begin(gfx::Primitive::Quads, kBeamVertexFormat, 8);
        Vertex(start - up * nearRadius, nearPacked, uMin, vMid);
        Vertex(start + across * nearRadius, nearPacked, uMin, vMin);
        Vertex(start + up * nearRadius, nearPacked, uMid, vMin);
        Vertex(start - across * nearRadius, nearPacked, uMin, vMin);
        Vertex(far - up * farRadius, farPacked, uMax, vMid);
        Vertex(far + across * farRadius, farPacked, uMax, vMax);
        Vertex(far + up * farRadius, farPacked, uMid, vMax);
        Vertex(far - across * farRadius, farPacked, uMax, vMax);
        gfx::End();
    }
    Tavik_Render::AddTrianglesRendered(kBeamTriangleCounter, 4);
}

}  // namespace

void Tavik_Beam_System::Platform_RenderStart() {
    const int32_t beamTexture = BeamTexture();
    Tavik_Render_States& states = Tavik_Render::CurrentStates;
    states.SetZBufferWriteEnabled(false);
    states.SetTranslucencyMode(TAVIK_TRANSLUCENCY_ADDITIVE);
    states.SetCullMode(TAVIK_CULLMODE_NONE);
    if (beamTexture >= 0) {
        // Bound afresh each pass: other drawing binds maps and swap tables of its own in between, and the
        // alpha map's stage below follows what this bind loaded.
        states.SetTextureIndexOrMark(0, Tavik_Render_States::kTextureIndexUnknown);
        states.SetTextureIndex(0, beamTexture);
    }
    gfx::SetNumChans(1);
    gfx::SetChanCtrl(4, false, gfx::ColourSource::Register, gfx::ColourSource::Vertex, 0, gfx::DiffuseFn::None,
                     gfx::AttnFn::None);
    Tavik_GX_ImmediateDraw::DescribeDirectVertices();
    gfx::SetNumTexGens(1);
    gfx::SetTexCoordGen(0, gfx::TexGenSource::TexCoord0, gfx::kTexMtxIdentity, gfx::TexMtxType::Mtx2x4);
    Tavik_GX_ImmediateDraw::SetOneStageOnMap0();
    Tavik_GX_ImmediateDraw::SetStage0TextureTimesVertexColour(gfx::TevAlphaArg::Zero, gfx::TevAlphaArg::Zero,
                                                              gfx::TevAlphaArg::Zero, gfx::TevAlphaArg::RasAlpha);
    // A texture whose alpha is kept in a map of its own: a second stage takes the colour through and
    // multiplies the vertex alpha by the map's.
    if (beamTexture >= 0 && Tavik_GX_Texture_Management::s_aucTextureChannelsLoaded[0] > 1) {
        gfx::SetNumTevStages(2);
        gfx::SetTevDirect(1);
        gfx::SetTevSwapMode(1, 0, 1);
        gfx::SetTevOrder(1, 0, Tavik_GX_Texture_Management::kAlphaMapOffset, gfx::kColourChannel0);
        gfx::SetTevColourIn(1, gfx::TevColourArg::Zero, gfx::TevColourArg::Zero, gfx::TevColourArg::Zero,
                            gfx::TevColourArg::PrevColour);
        gfx::SetTevAlphaIn(1, gfx::TevAlphaArg::Zero, gfx::TevAlphaArg::TexAlpha, gfx::TevAlphaArg::PrevAlpha,
                           gfx::TevAlphaArg::Zero);
        Tavik_GX_ImmediateDraw::SetAddOps(1);
    }
}

void Tavik_Beam_System::Platform_Render() {
    const uint32_t savedCamera = Tavik_Camera::s_uCameraIndex;
    for (int32_t camera = 0; camera < Tavik_Camera::s_iNumberOfCameras && camera < 4; ++camera) {
        Tavik_Camera::SetCurrentCamera(static_cast<uint32_t>(camera));
        Tavik_GX::SetViewingArea();
        for (uint32_t index = 0; index < s_uNumActiveBeams; ++index) {
            DrawBeam(*s_apxBeamPtrs[index], Tavik_Camera::s_axCameraStorage[camera]);
        }
    }
    Tavik_Camera::SetCurrentCamera(savedCamera);
}

void Tavik_Beam_System::Platform_RenderEnd() { Tavik_Render::CurrentStates.SetZBufferWriteEnabled(true); }
