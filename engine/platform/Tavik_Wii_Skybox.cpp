/*
 * Draws a textured cube around each camera as a distant background. DoRenderSetup resolves the
 * face textures and turns the corners, and Render only reads those results, so setup must run
 * again after a change of texture name or angle. GetFaceTextureSlot serves both stages: it picks
 * the name during setup and, through IsFaceFlipped, the direction of v while drawing, so the
 * borrowing flags must not change between the two. Render puts back the camera, the matrix slot
 * and the depth range when it ends.
 */
#include "engine/platform/Tavik_Wii_Skybox.h"

#include <cmath>

#include "console/graphics.h"
#include "engine/fx/Tavik_Skybox.h"
#include "engine/platform/Tavik_GX.h"
#include "engine/platform/Tavik_GX_ImmediateDraw.h"
#include "engine/platform/Tavik_GX_Texture_Management.h"
#include "engine/render/Tavik_Camera.h"
#include "engine/render/Tavik_Render.h"
#include "engine/render/Tavik_Texture_Management.h"

namespace gfx = console::gfx;

// With -1 everywhere, a Render before the first DoRenderSetup draws no face.
int32_t Tavik_Wii_Skybox::s_aiSkyBoxTextureIndex[kNumFaces] = {-1, -1, -1, -1, -1, -1};
Tavik_Vector_3 Tavik_Wii_Skybox::s_axVertices[kNumCorners];
uint32_t Tavik_Wii_Skybox::s_uFacesDrawn = 0;

namespace {

constexpr uint8_t kSkyVertexFormat = 3;
// Kept apart from slot 0, which Render selects again at its end.
constexpr uint32_t kSkyMatrixSlot = 1;

// y points down: face 0 is below the camera, face 5 above.
const float kCorners[8][3] = {{-1.0f, 1.0f, -1.0f}, {-1.0f, 1.0f, 1.0f},  {1.0f, 1.0f, 1.0f},  {1.0f, 1.0f, -1.0f},
                              {-1.0f, -1.0f, -1.0f}, {-1.0f, -1.0f, 1.0f}, {1.0f, -1.0f, 1.0f}, {1.0f, -1.0f, -1.0f}};
// Each row goes around one face, in step with the u and v tables below. On the four side faces the
// first and last corners are the lower ones, so v = 1 is the bottom of the picture: face 1 runs 0
// (low), 4 (high), 7 (high), 3 (low).
const uint8_t kFaces[6][4] = {{1, 0, 3, 2}, {0, 4, 7, 3}, {2, 6, 5, 1}, {3, 7, 6, 2}, {1, 5, 4, 0}, {4, 5, 6, 7}};
const float kFaceU[4] = {1.0f, 1.0f, 0.0f, 0.0f};
const float kFaceV[4] = {1.0f, 0.0f, 0.0f, 1.0f};

// Takes a colour component on a 0 to 255 scale. Clamping first keeps the cast in range: -5 gives
// 0, 127.6 gives 128 and 300 gives 255.
uint8_t SkyByte(float value) {
    const float unit = value / 255.0f;
    const float clamped = unit < 0.0f ? 0.0f : (unit > 1.0f ? 1.0f : unit);
    return static_cast<uint8_t>(std::lround(clamped * 255.0f));
}

}  // namespace

uint32_t Tavik_Wii_Skybox::GetFaceTextureSlot(uint32_t face) {
    if (face == kBackFace && Tavik_Skybox::s_bBackTextureIsFrontUpsideDown) {
        return kFrontFace;
    }
    if (face == kRightFace && Tavik_Skybox::s_bRightTextureIsLeftUpsideDown) {
        return kLeftFace;
    }
    return face;
}

// A flip is inferred from borrowing alone, so any further borrowing added to GetFaceTextureSlot
// would be drawn upside down as well.
bool Tavik_Wii_Skybox::IsFaceFlipped(uint32_t face) { return GetFaceTextureSlot(face) != face; }

bool Tavik_Wii_Skybox::ShouldDrawFace(uint32_t face) {
    const int32_t texture = face < kNumFaces ? s_aiSkyBoxTextureIndex[face] : -1;
    // The range tests must stay ahead of the storage lookup, because -1 marks a face without a
    // texture.
    return texture > 0 && texture < Tavik_Texture_Management::MAX_TEXTURES &&
           Tavik_GX_Texture_Management::s_apxTextureStorage[texture] != nullptr;
}

void Tavik_Wii_Skybox::DoRenderSetup() {
    for (uint32_t face = 0; face < kNumFaces; ++face) {
        // A borrowing face looks up the lender's name, so both end up with the same picture.
        const Tavik_String& name = Tavik_Skybox::s_axTextureName[GetFaceTextureSlot(face)];
        s_aiSkyBoxTextureIndex[face] =
            name.GetText() == nullptr || name.GetText()[0] == '\0'
                ? -1
                : Tavik_Texture_Management::AddTextureWithResetGroup(
                      name.GetText(), Tavik_Texture_Management::s_uCurResetGroup, nullptr);
    }
    const float angle = Tavik_Skybox::s_fOrientationAroundYAxis;
    const float cosine = std::cos(angle);
    const float sine = std::sin(angle);
    for (uint32_t corner = 0; corner < kNumCorners; ++corner) {
        const float x = kCorners[corner][0];
        const float z = kCorners[corner][2];
        // A quarter turn (cosine 0, sine 1) takes corner 0 from (-1, 1, -1) to (-1, 1, 1), where
        // corner 1 stood; y is left alone.
        s_axVertices[corner] = Tavik_Vector_3(x * cosine + z * sine, kCorners[corner][1], z * cosine - x * sine);
    }
}

void Tavik_Wii_Skybox::Render(bool mirrored) {
    s_uFacesDrawn = 0;
    Tavik_Render_States& states = Tavik_Render::CurrentStates;
    // The camera sits inside the cube and mirroring reverses the winding, so culling either side
    // could remove faces that must be seen.
    states.SetCullMode(TAVIK_CULLMODE_NONE);
    states.SetZBufferEnabled(true);
    // Less-or-equal lets the sky pass where the buffer still holds the farthest depth, and with
    // writes off it leaves no depth of its own behind.
    states.SetZBufferCompareMode(TAVIK_ZBUFFERCMP_LESSEQUAL);
    states.SetZBufferWriteEnabled(false);
    states.SetTranslucencyMode(TAVIK_TRANSLUCENCY_OPAQUE);
    states.SetTextureIndexOrMark(0, Tavik_Render_States::kTextureIndexUnknown);
    // The far end of the depth range: everything drawn later lies in front.
    gfx::SetZScaleOffset(1.0f, 1.0f);
    Tavik_GX_ImmediateDraw::DescribeDirectVertices();
    gfx::SetNumChans(1);
    gfx::SetChanCtrl(4, false, gfx::ColourSource::Register, gfx::ColourSource::Vertex, 0, gfx::DiffuseFn::None,
                     gfx::AttnFn::None);
    gfx::SetNumTexGens(1);
    gfx::SetTexCoordGen(0, gfx::TexGenSource::TexCoord0, gfx::kTexMtxIdentity, gfx::TexMtxType::Mtx2x4);
    Tavik_GX_ImmediateDraw::SetOneStageOnMap0();
    // Modulate multiplies the texel by the vertex colour, which is how the sky's colour tints the
    // picture.
    gfx::SetTevOp(0, gfx::TevMode::Modulate);

    // Packed with red in the top byte and full alpha: 255, 128, 0 becomes 0xFF8000FF.
    const uint32_t colour = (static_cast<uint32_t>(SkyByte(Tavik_Skybox::s_fRed)) << 24) |
                            (static_cast<uint32_t>(SkyByte(Tavik_Skybox::s_fGreen)) << 16) |
                            (static_cast<uint32_t>(SkyByte(Tavik_Skybox::s_fBlue)) << 8) | 0xFFu;
    const uint32_t savedCamera = Tavik_Camera::s_uCameraIndex;
    for (int32_t camera = 0; camera < Tavik_Camera::s_iNumberOfCameras && camera < 4; ++camera) {
        Tavik_Camera::SetCurrentCamera(static_cast<uint32_t>(camera));
        Tavik_GX::SetViewingArea();
        float view[3][4];
        for (int row = 0; row < 3; ++row) {
            for (int column = 0; column < 4; ++column) {
                // Works on a copy, so the changes below do not reach the shared view matrix.
                view[row][column] = Tavik_GX::s_xViewMatrix[row][column];
            }
            // The cube follows the camera.
            view[row][3] = 0.0f;
            if (mirrored) {
                // Negating the y column equals negating every corner's y, so the face below the
                // camera appears above it.
                view[row][1] = -view[row][1];
            }
        }
        gfx::LoadPositionMatrix(view, kSkyMatrixSlot);
        gfx::SetCurrentMatrix(kSkyMatrixSlot);
        for (uint32_t face = 0; face < kNumFaces; ++face) {
            if (!ShouldDrawFace(face)) {
                continue;
            }
            states.SetTextureIndex(0, s_aiSkyBoxTextureIndex[face]);
            const bool flipped = IsFaceFlipped(face);
            // The fan makes two triangles per face, from corners 0, 1, 2 and 0, 2, 3.
            gfx::Begin(gfx::Primitive::TriangleFan, kSkyVertexFormat, 4);
            for (uint32_t corner = 0; corner < 4; ++corner) {
                const Tavik_Vector_3& position = s_axVertices[kFaces[face][corner]];
                gfx::Position3f(position.x, position.y, position.z);
                gfx::Colour1u32(colour);
                gfx::TexCoord2f(kFaceU[corner], flipped ? 1.0f - kFaceV[corner] : kFaceV[corner]);
            }
            gfx::End();
            // Counted per camera: six faces seen by two cameras give 12.
            ++s_uFacesDrawn;
        }
    }
    Tavik_Camera::SetCurrentCamera(savedCamera);
    gfx::SetCurrentMatrix(0);
    // Without this, whatever is drawn next would also land at the far end of the depth range.
    gfx::SetZScaleOffset(1.0f, 0.0f);
}
